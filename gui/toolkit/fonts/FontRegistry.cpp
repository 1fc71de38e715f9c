/*
 * Builds the GUI's typefaces from embedded font data and serves them through one process-wide
 * object made on demand. The static getters reach it through getInstance(), which reads an atomic
 * pointer and takes the lock when that is null. The thread that builds the registry also hands
 * releaseInstance() to LastInstanceRelease; a release empties the pointer, so the next getter
 * builds again.
 */
#include "gui/toolkit/fonts/FontRegistry.h"

#include "BinaryData.h"
#include "framework/LastInstanceRelease.h"

std::atomic<FontRegistry*> FontRegistry::instance { nullptr };

namespace
{
juce::Typeface::Ptr makeTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}
} // namespace

FontRegistry::FontRegistry()
{
    typefaces[ExtraBold] = makeTypeface (BinaryData::opensansboldwebfont_ttf, BinaryData::opensansboldwebfont_ttfSize);
    typefaces[ExtraBoldItalic] = makeTypeface (BinaryData::opensansbolditalicwebfont_ttf, BinaryData::opensansbolditalicwebfont_ttfSize);
    typefaces[Bold] = makeTypeface (BinaryData::opensansboldwebfont_ttf, BinaryData::opensansboldwebfont_ttfSize);
    typefaces[BoldItalic] = makeTypeface (BinaryData::opensansbolditalicwebfont_ttf, BinaryData::opensansbolditalicwebfont_ttfSize);
    typefaces[Semibold] = makeTypeface (BinaryData::opensanssemiboldwebfont_ttf, BinaryData::opensanssemiboldwebfont_ttfSize);
    typefaces[SemiboldItalic] = makeTypeface (BinaryData::opensanssemibolditalicwebfont_ttf, BinaryData::opensanssemibolditalicwebfont_ttfSize);
    typefaces[Regular] = makeTypeface (BinaryData::opensansregularwebfont_ttf, BinaryData::opensansregularwebfont_ttfSize);
    typefaces[Italic] = makeTypeface (BinaryData::opensansitalicwebfont_ttf, BinaryData::opensansitalicwebfont_ttfSize);
    typefaces[Light] = makeTypeface (BinaryData::opensanslightwebfont_ttf, BinaryData::opensanslightwebfont_ttfSize);
    typefaces[LightItalic] = makeTypeface (BinaryData::opensanslightitalicwebfont_ttf, BinaryData::opensanslightitalicwebfont_ttfSize);
}

FontRegistry::~FontRegistry()
{
    // compare_exchange_strong needs a variable to compare with. It clears the pointer if it still
    // names this object; after releaseInstance() it is null already and stays so.
    auto* self = this;
    instance.compare_exchange_strong (self, nullptr, std::memory_order_acq_rel);

    // The decrement comes before the test, so the slots empty from the last, 9, down to 0.
    for (auto slot = (int) numSlots; --slot >= 0;)
        typefaces[(size_t) slot] = nullptr;
}

FontRegistry& FontRegistry::getInstance()
{
    if (auto* registry = instance.load (std::memory_order_acquire))
        return *registry;

    const juce::ScopedLock sl (getLock());

    // Nothing the constructor calls asks for the registry, so no call can find it half built.
    if (auto* registry = instance.load (std::memory_order_relaxed))
        return *registry;

    // The private constructor is out of reach for std::make_unique. Until release() the unique_ptr
    // owns the object: should add() throw, it is deleted and the destructor takes the published
    // pointer back.
    auto built = std::unique_ptr<FontRegistry> (new FontRegistry());
    instance.store (built.get(), std::memory_order_release);
    LastInstanceRelease::add (&FontRegistry::releaseInstance);
    return *built.release();
}

bool FontRegistry::hasInstance() noexcept
{
    return instance.load (std::memory_order_acquire) != nullptr;
}

void FontRegistry::releaseInstance()
{
    const juce::ScopedLock sl (getLock());
    // The pointer is emptied first, then the object dies as the function returns. Locals go in
    // reverse order, so the deletion still happens under the lock; a null pointer deletes nothing.
    std::unique_ptr<FontRegistry> released (instance.exchange (nullptr, std::memory_order_acq_rel));
}

juce::CriticalSection& FontRegistry::getLock() noexcept
{
    // A local static is made on the first call, so the lock does not depend on the order in which
    // static objects are initialised.
    static juce::CriticalSection lock;
    return lock;
}

juce::Font FontRegistry::makeFont (Slot slot, float height)
{
    return juce::Font (getInstance().getTypeface (slot)).withHeight (height);
}

juce::Font FontRegistry::getRegularFont (float height) { return makeFont (Regular, height); }
juce::Font FontRegistry::getSemiboldFont (float height) { return makeFont (Semibold, height); }
juce::Font FontRegistry::getBoldFont (float height) { return makeFont (Bold, height); }
juce::Font FontRegistry::getExtraBoldFont (float height) { return makeFont (ExtraBold, height); }

juce::Typeface::Ptr FontRegistry::getRegularTypeface() { return getInstance().getTypeface (Regular); }
juce::Typeface::Ptr FontRegistry::getSemiboldTypeface() { return getInstance().getTypeface (Semibold); }
juce::Typeface::Ptr FontRegistry::getBoldTypeface() { return getInstance().getTypeface (Bold); }
juce::Typeface::Ptr FontRegistry::getExtraBoldTypeface() { return getInstance().getTypeface (ExtraBold); }
