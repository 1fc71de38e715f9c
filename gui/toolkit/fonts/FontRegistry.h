#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>

/** The process-wide set of the Open Sans typefaces that every text of the GUI is set in,
    made from the embedded font files, never from the system's fonts.

    Built on first use from any thread (the message thread, or the OpenGL thread while the
    microscope paints its overlay); released when the last processor of the process goes,
    when no editor is left to use it. A later use builds a fresh one. The pointer is
    published with release/acquire ordering, so a reader that finds it set also sees every
    slot filled; building and releasing are serialised by the registry lock.
*/
class FontRegistry
{
public:
    enum Slot
    {
        Light,
        LightItalic,
        Regular,
        Italic,
        Semibold,
        SemiboldItalic,
        Bold,
        BoldItalic,
        ExtraBold, // a second typeface object made from the bold data
        ExtraBoldItalic, // likewise from the bold italic data
        numSlots
    };

    ~FontRegistry();

    /** The registry of the process, built when there is none; never null. */
    static FontRegistry& getInstance();

    /** True while the process holds a registry. */
    static bool hasInstance() noexcept;

    /** Deletes the registry of the process, if any. Fonts and typeface pointers handed out
        stay valid: they hold their own references.
    */
    static void releaseInstance();

    static juce::CriticalSection& getLock() noexcept;

    /** Fonts of one weight at a height in pixels (limited to 0.1 .. 10000 as JUCE does);
        the weight is the typeface's, no bold or italic flag is set.
    */
    static juce::Font getRegularFont (float height);
    static juce::Font getSemiboldFont (float height);
    static juce::Font getBoldFont (float height);
    static juce::Font getExtraBoldFont (float height);

    static juce::Typeface::Ptr getRegularTypeface();
    static juce::Typeface::Ptr getSemiboldTypeface();
    static juce::Typeface::Ptr getBoldTypeface();
    static juce::Typeface::Ptr getExtraBoldTypeface();

    juce::Typeface::Ptr getTypeface (Slot slot) const noexcept { return typefaces[(size_t) slot]; }

private:
    FontRegistry();

    static juce::Font makeFont (Slot slot, float height);

    std::array<juce::Typeface::Ptr, numSlots> typefaces;

    static std::atomic<FontRegistry*> instance;

    JUCE_DECLARE_NON_COPYABLE (FontRegistry)
};
