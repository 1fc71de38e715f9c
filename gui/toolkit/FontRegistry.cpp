/*
 * Creates, hands out and deletes one heap-allocated registry through a plain pointer, which is
 * read and written under a single re-entrant lock.
 */
#include "gui/toolkit/FontRegistry.h"

namespace
{
FontRegistry* sharedRegistry = nullptr;
}

FontRegistry::FontRegistry() = default;

FontRegistry::~FontRegistry()
{
    const juce::ScopedLock sl (getLock());

    if (sharedRegistry == this)
        sharedRegistry = nullptr;

    for (auto& typeface : typefaces)
        typeface = nullptr;
}

FontRegistry& FontRegistry::getShared()
{
    const juce::ScopedLock sl (getLock());

    if (sharedRegistry == nullptr)
        sharedRegistry = std::make_unique<FontRegistry>().release();

    return *sharedRegistry;
}

bool FontRegistry::hasShared()
{
    const juce::ScopedLock sl (getLock());
    return sharedRegistry != nullptr;
}

void FontRegistry::releaseShared()
{
    const juce::ScopedLock sl (getLock());
    // The pointer is cleared first. The registry then dies before the lock is let go, and its
    // destructor takes the same lock again, which juce::CriticalSection allows.
    std::unique_ptr<FontRegistry> released (std::exchange (sharedRegistry, nullptr));
}

juce::CriticalSection& FontRegistry::getLock()
{
    static juce::CriticalSection lock;
    return lock;
}
