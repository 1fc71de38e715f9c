# On Linux, JUCE 7.0.5's VST2 wrapper stops its own message thread while an editor is open and
# has the host's thread run the messages (its HostDrivenEventLoop, held by the editor's wrapper
# component and by each editor call). A host that ends the plug-in without closing the editor
# first (effClose, as some hosts do when a project closes) has the editor deleted with no editor
# call around it: the wrapper component's hold is then the last, and it ends before the
# component's base removes its window. The message thread starts again there and paints that
# window while the host's thread destroys it (LinuxRepaintManager against
# XWindowSystem::destroyWindow): the host crashes. So the deletion of the editor holds the loop
# itself, until the editor and its window have gone, as effEditClose's own hold does.
#
# A mend of qvn_mend_juce_wrapper (cmake/JuceWrapperMend.cmake).

set(qvn_mend "VST2 message thread mend")
set(qvn_mend_advice "check whether deleting the editor still lets the plug-in's message thread "
    "start before the editor's window has gone, then adapt or drop "
    "cmake/Vst2MessageThreadMend.cmake.")

set(qvn_delete_editor "                editorComp->detachHostWindow();

                if (auto* ed = editorComp->getEditorComp())
                    processor->editorBeingDeleted (ed);

                editorComp = nullptr;")
set(qvn_delete_editor_held "               #if JUCE_LINUX || JUCE_BSD
                const SharedResourcePointer<HostDrivenEventLoop> messageThreadStoppedUntilTheEditorHasGone;
               #endif

${qvn_delete_editor}")

set(qvn_mend_texts qvn_delete_editor qvn_delete_editor_held)
