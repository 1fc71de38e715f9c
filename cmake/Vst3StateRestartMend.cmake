# JUCE 7.0.5's VST3 wrapper ends IEditController::setComponentState by calling the host's
# restartComponent (kParamValuesChanged) at once, inside the host's own state call. A host that
# holds a lock of its own across that call and takes it again in restartComponent waits for
# itself: Ardour 7.3 does so when it loads a preset (VST3PI::load_state holds its process lock),
# and hangs for good (its own session tool as well, which names itself the same way). The values
# are in the controller before the call returns; the host only needs to hear that they changed.
# So in such a host the request is posted instead, and sent from the message thread once the
# host's call has returned (an AsyncUpdater of the controller's, cancelled when the controller
# goes). Other hosts keep the request inside the call: JUCE's own host, for one, reads every
# value again when it hears it, and a late request would undo what the host wrote since.
#
# A mend of qvn_mend_juce_wrapper (cmake/JuceWrapperMend.cmake).

set(qvn_mend "VST3 state restart mend")
set(qvn_mend_advice "check whether setComponentState still calls restartComponent inside the "
    "host's call, then adapt or drop cmake/Vst3StateRestartMend.cmake.")

set(qvn_restart_inside "        if (auto* handler = getComponentHandler())
            handler->restartComponent (Vst::kParamValuesChanged);

        return Vst::EditController::setComponentState (stream);")
set(qvn_restart_posted "        if (auto* handler = getComponentHandler())
        {
            if (StateValuesRestart::holdsLockAcrossStateCalls (hostContext.get()))
                stateValuesRestart.triggerAsyncUpdate();
            else
                handler->restartComponent (Vst::kParamValuesChanged);
        }

        return Vst::EditController::setComponentState (stream);")
set(qvn_restarter_member "    ComponentRestarter componentRestarter { *this };")
set(qvn_restarter_members "${qvn_restarter_member}

    struct StateValuesRestart final : public AsyncUpdater
    {
        explicit StateValuesRestart (JuceVST3EditController& o) : owner (o) {}
        ~StateValuesRestart() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { owner.restartComponentOnMessageThread (Vst::kParamValuesChanged); }

        static bool holdsLockAcrossStateCalls (FUnknown* context)
        {
            VSTComSmartPtr<Vst::IHostApplication> host;
            host.loadFrom (context);
            Vst::String128 name {};
            return host != nullptr && host->getName (name) == kResultOk && toString (name).containsIgnoreCase (\"Ardour\");
        }

        JuceVST3EditController& owner;
    };

    StateValuesRestart stateValuesRestart { *this };")

set(qvn_mend_texts qvn_restart_inside qvn_restart_posted qvn_restarter_member qvn_restarter_members)
