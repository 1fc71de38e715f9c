#pragma once

// Compiled into the mended copies of JUCE's VST2 and VST3 wrappers, where JUCE's X11 classes
// are in scope (cmake/Vst2EditorCloseMend.cmake, cmake/Vst3EditorWindowMend.cmake).
#if JUCE_LINUX || JUCE_BSD

/** While a wrapper deletes the editor, the errors of the plug-in's own display connection are
    dropped: a host may have destroyed its window, and the editor's with it, before. At the end
    the server has answered every request sent before the previous handler is back; errors of
    any other connection reach that handler as before.
*/
struct EditorWindowErrorTrap
{
    EditorWindowErrorTrap()
    {
        if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
        {
            if (auto* display = windowSystem->getDisplay())
            {
                trappedDisplay = display;
                previousHandler = juce::X11Symbols::getInstance()->xSetErrorHandler (dropTrappedErrors);
            }
        }
    }

    ~EditorWindowErrorTrap()
    {
        auto* display = trappedDisplay.load();

        if (display == nullptr)
            return;

        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;
            juce::X11Symbols::getInstance()->xSync (display, False);
        }

        juce::X11Symbols::getInstance()->xSetErrorHandler (previousHandler.load());
        trappedDisplay = nullptr;
    }

    static int dropTrappedErrors (::Display* display, XErrorEvent* event)
    {
        if (display == trappedDisplay.load())
            return 0;

        auto* previous = previousHandler.load();
        return previous != nullptr ? previous (display, event) : 0;
    }

    static inline std::atomic<::Display*> trappedDisplay { nullptr };
    static inline std::atomic<XErrorHandler> previousHandler { nullptr };
};

#endif
