# A host may destroy its window before it tells JUCE 7.0.5's VST3 editor view that it has gone
# (removed()), or release the view while it is attached. The editor's window has then gone with
# the host's before JUCE deletes the editor, and the deletion asks the server about it
# (X_GetProperty, from Component::isShowing): with Xlib's default error handler, which a plain
# host keeps, that BadWindow ends the host. So while the view deletes its editor, errors of the
# plug-in's own display connection are dropped, as the VST2 wrapper's deletion does
# (gui/toolkit/components/DisplayErrorFilter.h).
#
# A mend of qvn_mend_juce_wrapper (cmake/JuceWrapperMend.cmake).

set(qvn_mend "VST3 editor window mend")
set(qvn_mend_advice "check whether deleting the editor still asks the server about a window the "
    "host destroyed, then adapt or drop cmake/Vst3EditorWindowMend.cmake.")

set(qvn_locked_delete "        struct MessageManagerLockedDeleter
        {
            template <typename ObjectType>
            void operator() (ObjectType* object) const noexcept
            {
                const MessageManagerLock mmLock;
                delete object;
            }
        };")
set(qvn_locked_trapped_delete "        struct MessageManagerLockedDeleter
        {
            template <typename ObjectType>
            void operator() (ObjectType* object) const noexcept
            {
                const MessageManagerLock mmLock;
               #if JUCE_LINUX || JUCE_BSD
                const DisplayErrorFilter editorWindowErrors;
               #endif
                delete object;
            }
        };")

set(qvn_message_thread_included "#include \"../utility/juce_LinuxMessageThread.h\"")
set(qvn_filter_included "${qvn_message_thread_included}
#include \"gui/toolkit/components/DisplayErrorFilter.h\"")

set(qvn_mend_texts qvn_locked_delete qvn_locked_trapped_delete qvn_message_thread_included qvn_filter_included)
