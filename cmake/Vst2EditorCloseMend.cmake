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
# previous handler is back; errors of any other connection reach that handler as before
# (gui/toolkit/components/DisplayErrorFilter.h).
#
# A mend of qvn_mend_juce_wrapper (cmake/JuceWrapperMend.cmake).

set(qvn_mend "VST2 editor close mend")
set(qvn_mend_advice "check whether effEditClose still leaves the editor for later while a "
    "component is modal, and whether deleting the editor still fails on a window the host "
    "destroyed, then adapt or drop cmake/Vst2EditorCloseMend.cmake.")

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
                const DisplayErrorFilter editorWindowErrors;
               #endif

                if (auto* modalComponent = Component::getCurrentlyModalComponent())")

set(qvn_message_thread_included "#include \"../utility/juce_LinuxMessageThread.h\"")
set(qvn_filter_included "${qvn_message_thread_included}
#include \"gui/toolkit/components/DisplayErrorFilter.h\"")

set(qvn_mend_texts qvn_close_later qvn_close_now qvn_delete_untrapped qvn_delete_trapped
    qvn_message_thread_included qvn_filter_included)
