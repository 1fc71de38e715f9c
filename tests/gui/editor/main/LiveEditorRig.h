#pragma once

#include "EditorRig.h"
#include "common/ScriptedPeer.h"

/** The product editor on a processor whose channel answers from a ScriptedPeer, ticked by
    hand on a clock the test sets. A disc model of a cut minute is made before the peer
    takes over, for the values that need one.
*/
struct LiveEditorRig : EditorRig
{
    LiveEditorRig()
    {
        setLiveSpan (0.0, 60.0);
        play (40);

        {
            const juce::ScopedLock lock (processor.getEngineLock());
            processor.getEngine().refreshSideModels (processor.getEngine().getLathe().getActiveSideIndex());
        }

        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            model = processor.getData ((int) GuiDataId::coarseModel);
        }

        open().tickByHand();
        processor.setPeerChannel (&peer);
        editor->getRefreshClock().setTimeSource ([this]
                                                 { return now; });
    }

    ~LiveEditorRig()
    {
        close();
        processor.setPeerChannel (nullptr);
    }

    void set (GuiDataId id, const juce::var& value) { peer.values[(int) id] = value; }
    void clear (GuiDataId id) { peer.values.erase ((int) id); }

    /** One frame: the clock moves on, then the tick runs. */
    void tick (juce::uint32 ms = 10)
    {
        now += ms;
        editor->timerTick();
    }

    /** Two frames: the values scripted now are asked for, then shown on a display tick. */
    void show()
    {
        tick();
        tick (RefreshClock::displayIntervalMs);
    }

    static juce::var position (double seconds, bool playing, bool valid = true)
    {
        return juce::Array<juce::var> { seconds, playing, valid ? 1 : 0 };
    }

    static juce::var pair (double a, double b) { return juce::Array<juce::var> { a, b }; }

    ScriptedPeer peer;
    juce::var model;
    juce::uint32 now = 100000;
};
