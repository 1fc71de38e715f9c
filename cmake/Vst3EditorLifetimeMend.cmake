# JUCE 7.0.5's VST3 editor view refers to the plug-in's processor without keeping it alive: the
# component and the controller share it, and once both are gone, it goes. A host that terminates
# and releases the plug-in while the editor's view is still attached (some hosts do so when a
# project closes) and releases the view after has the processor deleted under the open editor,
# which then paints, and at last deletes itself, against freed memory: the host's heap is
# corrupted and the next load crashes. So the view holds the processor as long as it lives,
# and lets go of it only after the editor has gone.
#
# A mend of qvn_mend_juce_wrapper (cmake/JuceWrapperMend.cmake).

set(qvn_mend "VST3 editor lifetime mend")
set(qvn_mend_advice "check whether the editor's view still refers to the processor without a "
    "reference of its own, then adapt or drop cmake/Vst3EditorLifetimeMend.cmake.")

set(qvn_view_made "        JuceVST3Editor (JuceVST3EditController& ec, JuceAudioProcessor& p)
            : EditorView (&ec, nullptr),
              owner (&ec),
              pluginInstance (*p.get())")
set(qvn_view_made_holding "        JuceVST3Editor (JuceVST3EditController& ec, JuceAudioProcessor& p)
            : EditorView (&ec, nullptr),
              owner (&ec),
              processorHeldUntilTheEditorHasGone (&p),
              pluginInstance (*p.get())")

set(qvn_view_members "        VSTComSmartPtr<JuceVST3EditController> owner;
        AudioProcessor& pluginInstance;")
set(qvn_view_members_holding "        VSTComSmartPtr<JuceVST3EditController> owner;
        // Declared before the editor's component, so that it goes after the editor.
        VSTComSmartPtr<JuceAudioProcessor> processorHeldUntilTheEditorHasGone;
        AudioProcessor& pluginInstance;")

set(qvn_mend_texts qvn_view_made qvn_view_made_holding qvn_view_members qvn_view_members_holding)
