# JUCE 7.0.5's VST2 wrapper, told by the host to close the editor (effEditClose) while a
# component is modal (one of the editor's dialogs: the settings, a file chooser, a message box),
# ends the modal state and leaves the editor to be deleted later, by its timer or the next
# effEditOpen or effClose. It returns with the editor's window still inside the host's window.
# The host then destroys its window, and the editor's goes with it; the late deletion asks the
# server about a window that no longer exists (X_GetProperty, from Component::isShowing), and
# with Xlib's default error handler, which a plain host keeps, that BadWindow ends the host.
# Meanwhile the dialog stays on the screen. JUCE waits for the modal loop that the dialog may be
# running further up the stack; this build compiles modal loops out, so there is none to wait
# for: the editor goes at once, while the host's window still holds it.
#
# A host may also destroy its window before effEditClose (or go to effClose without it). The
# editor's window has then gone before JUCE deletes the editor, dialog or not, and the deletion
# meets it gone all the same. So while the wrapper deletes the editor, errors of the plug-in's
# own display connection are dropped, and the server has answered every request sent before the
# previous handler is back; errors of any other connection reach that handler as before.
#
# The wrapper is copied and mended at configure time (cmake/JuceWrapperCopy.cmake), as for the
# VST3 mends: when a text is not found once (another JUCE), configuring fails.

include("${CMAKE_CURRENT_LIST_DIR}/JuceWrapperCopy.cmake")

qvn_read_juce_wrapper("VST/juce_VST_Wrapper.cpp" qvn_vst2_text qvn_vst2_source)
# The wrapper's lines end in CR LF; the copy's end in LF, as the texts here do.
string(REPLACE "\r\n" "\n" qvn_vst2_text "${qvn_vst2_text}")

set(qvn_close_later "        deleteEditor (true);

        return 0;
    }

    pointer_sized_int handleGetData (VstOpCodeArguments args)")
set(qvn_close_now "        deleteEditor (JUCE_MODAL_LOOPS_PERMITTED != 0);

        return 0;
    }

    pointer_sized_int handleGetData (VstOpCodeArguments args)")

set(qvn_delete_untrapped "            if (editorComp != nullptr)
            {
                if (auto* modalComponent = Component::getCurrentlyModalComponent())")
set(qvn_delete_trapped "            if (editorComp != nullptr)
            {
               #if JUCE_LINUX || JUCE_BSD
                const EditorWindowErrorTrap editorWindowErrorTrap;
               #endif

                if (auto* modalComponent = Component::getCurrentlyModalComponent())")

set(qvn_delete_declared "    void deleteEditor (bool canDeleteLaterIfModal)")
set(qvn_trap_declared "   #if JUCE_LINUX || JUCE_BSD
    struct EditorWindowErrorTrap
    {
        EditorWindowErrorTrap()
        {
            if (auto* windowSystem = XWindowSystem::getInstanceWithoutCreating())
                if (auto* display = windowSystem->getDisplay())
                {
                    trappedDisplay = display;
                    previousHandler = X11Symbols::getInstance()->xSetErrorHandler (dropTrappedErrors);
                }
        }

        ~EditorWindowErrorTrap()
        {
            auto* display = trappedDisplay.load();

            if (display == nullptr)
                return;

            {
                XWindowSystemUtilities::ScopedXLock xLock;
                X11Symbols::getInstance()->xSync (display, False);
            }

            X11Symbols::getInstance()->xSetErrorHandler (previousHandler.load());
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

${qvn_delete_declared}")

qvn_expect_once_in_wrapper("${qvn_vst2_text}" "${qvn_vst2_source}" "VST2 editor close mend"
    TEXTS qvn_close_later qvn_delete_untrapped qvn_delete_declared
    ADVICE "check whether effEditClose still leaves the editor for later while a component is "
    "modal, and whether deleting the editor still fails on a window the host destroyed, then "
    "adapt or drop cmake/Vst2EditorCloseMend.cmake.")

string(REPLACE "${qvn_close_later}" "${qvn_close_now}" qvn_vst2_text "${qvn_vst2_text}")
string(REPLACE "${qvn_delete_untrapped}" "${qvn_delete_trapped}" qvn_vst2_text "${qvn_vst2_text}")
string(REPLACE "${qvn_delete_declared}" "${qvn_trap_declared}" qvn_vst2_text "${qvn_vst2_text}")

qvn_use_juce_wrapper_copy(juce_audio_plugin_client_VST juce_audio_plugin_client_VST2.cpp
    "${qvn_vst2_source}" "${CMAKE_BINARY_DIR}/juce_vst2_wrapper/juce_VST_Wrapper.cpp"
    "${qvn_vst2_text}")
