#include "DiscSideRig.h"
#include "common/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// What the editor follows a loaded state by. The count of installed states moves once the
// sides are in place, never for a refused state; the side models count as current only once
// the held-back analysis is installed and a round of the refresh thread has ended after it,
// and then they are built from the whole state. Decided by order: the analysis waits at a
// gate, and the test waits for the models without a time limit of its own.
TEST (LoadedStateModels, AreCurrentOnceBuiltFromTheWholeState)
{
    const Watchdog watchdog;
    DiscSideRig rig;
    auto& processor = rig.processor;
    rig.setLiveSpan (0.0, 20.0);

    for (int b = 0; b < 200; ++b)
    {
        rig.process (1, 0.3f);
        rig.playHead.seconds = rig.playHead.seconds.load() + DiscSideRig::blockSize / DiscSideRig::sampleRate;
    }

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto installed = processor.getInstalledStateCount();
    EXPECT_TRUE (processor.areSideModelsCurrent());

    const char refused[] = "not a state";
    processor.setStateInformation (refused, (int) sizeof (refused));
    EXPECT_EQ (processor.getInstalledStateCount(), installed);
    EXPECT_TRUE (processor.areSideModelsCurrent());

    std::atomic<bool> open { false };
    processor.setAnalysisGate ([&open]
                               {
                                   while (! open.load())
                                       std::this_thread::yield(); });

    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (processor.getInstalledStateCount(), installed + 1);
    ASSERT_TRUE (processor.isAnalysisPending());
    EXPECT_FALSE (processor.areSideModelsCurrent());

    open = true;

    while (! processor.areSideModelsCurrent())
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    processor.setAnalysisGate ({});
    auto& side = processor.getEngine().getLathe().getSide (0);
    const auto published = side.acquireModel();
    ASSERT_NE (published, nullptr);

    CoarsePlacementModel whole;
    side.buildModelInto (whole);
    const auto excursion = [] (const CoarsePlacementModel& model)
    { return model.getExtremes()[GrooveExtremes::excursion].getBest().value; };

    EXPECT_GT (excursion (whole), 0.0);
    EXPECT_EQ (excursion (*published), excursion (whole));
    EXPECT_EQ (published->getFinalRadius(), whole.getFinalRadius());
}
