#include "../main/EditorRig.h"
#include "common/MessageLoop.h"
#include "common/Watchdog.h"
#include "framework/presets/StateCode.h"
#include "framework/state/StateChunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>

namespace
{
/** A state of the processor with its root element edited as a hostile host might hand it. */
juce::MemoryBlock editedHostState (QvnCorvantaVmAudioProcessor& processor, const std::function<void (juce::XmlElement&)>& edit)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    auto root = StateChunk::read (state.getData(), (int) state.getSize());
    edit (*root);
    juce::MemoryBlock chunk;
    StateChunk::write (*root, chunk);
    return chunk;
}

void restoreHostState (QvnCorvantaVmAudioProcessor& processor, const juce::MemoryBlock& chunk)
{
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
}

juce::String manyMarkerText (int count)
{
    MarkerSet markers;

    for (int i = 0; i < count; ++i)
        markers.insert (i * 0.5);

    return TimeText::formatMarkers (markers);
}

/** How late the message loop answers: a thread posts a call every 50 ms, and the call notes
    how long it waited. The test decides by how many calls came back, never by the clock;
    the lateness is a figure, checked only against a bound that a frozen loop breaks.
*/
class LatenessProbe
{
public:
    LatenessProbe()
        : thread ([this]
                  { run(); })
    {
    }

    ~LatenessProbe()
    {
        stop();
    }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();

        dispatchPendingMessages(); // the calls still posted, while their state lives
    }

    int answered() const noexcept { return state->answered.load(); }
    double worstMs() const noexcept { return state->worstMs.load(); }

private:
    struct State
    {
        std::atomic<int> answered { 0 };
        std::atomic<double> worstMs { 0.0 };
    };

    void run()
    {
        while (running)
        {
            const auto posted = juce::Time::getMillisecondCounterHiRes();
            juce::MessageManager::callAsync ([posted, s = state]
                                             {
                                                 const auto late = juce::Time::getMillisecondCounterHiRes() - posted;
                                                 s->worstMs = std::max (s->worstMs.load(), late);
                                                 ++s->answered; });
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
    }

    std::shared_ptr<State> state = std::make_shared<State>();
    std::atomic<bool> running { true };
    std::thread thread;
};

/** A processor whose editor shows in a window of its own, ticking as its clock would. */
struct WindowedEditor
{
    WindowedEditor()
    {
        rig.setLiveSpan (0.0, 600.0);
        editor.ticks = true;
        editor.setTopLeftPosition (40, 40);
        editor.addToDesktop (0);
        editor.setVisible (true);
        dispatchPendingMessages();
    }

    ~WindowedEditor()
    {
        editor.setVisible (false);
        editor.removeFromDesktop();
        rig.close();
    }

    /** Ticks and runs the message loop until the probe has had `calls` more answers. */
    void runLoop (LatenessProbe& probe, int calls)
    {
        const auto target = probe.answered() + calls;

        while (probe.answered() < target)
        {
            editor.timerTick();
            dispatchPendingMessages();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    /** Paints the editor as its window would. */
    void paint() { editor.createComponentSnapshot (editor.getLocalBounds()); }

    EditorRig rig;
    ProbeEditor& editor = rig.open();
};
} // namespace

// The name's field takes 150 characters: a state's 3,000,000 would crash its painting.
TEST (EditorHostileState, AHugeProjectNameOpensEveryPageCutToTheFieldsLimit)
{
    const Watchdog watchdog;
    WindowedEditor shown;
    auto& editor = shown.editor;
    restoreHostState (shown.rig.processor, editedHostState (shown.rig.processor, [] (juce::XmlElement& root)
                                                            { root.getChildByName ("param")->setAttribute ("projectName", juce::String::repeatedString ("Name ", 600000)); }));

    for (const auto page : { 1, 2, 0, 2 })
    {
        SCOPED_TRACE (page);
        editor.showPage (page);
        editor.timerTick();
        dispatchPendingMessages();
        shown.paint();

        const auto text = editor.inspectionPage.getProjectNameEditor().getText();
        EXPECT_EQ (text.length(), QvnCorvantaVmAudioProcessor::maxProjectNameLength);
        EXPECT_TRUE (text.startsWith ("Name Name "));
    }
}

// 10,000 markers keep the first 99 and say so, and the loop keeps answering: no row per
// marker, no caret timer per row, no parse per frame.
TEST (EditorHostileState, TenThousandMarkersAreCutWithANoteAndTheLoopKeepsAnswering)
{
    const Watchdog watchdog;
    const auto text = manyMarkerText (10000);

    struct Case
    {
        const char* what;
        std::function<void (EditorRig&)> bring;
    };

    const Case cases[] = {
        { "a share code", [&] (EditorRig& rig)
          {
              const auto tag = StateCode::tagForProductName (rig.processor.getProductInfo().name);
              rig.params.applyChangesWithHistory ({ { SideEntry::keys().markers, text } }, true);
              const auto code = StateCode::make (rig.params, tag);
              rig.params.applyChangesWithHistory ({ { SideEntry::keys().markers, {} } }, true);
              ASSERT_EQ (StateCode::paste (rig.params, code, tag), StateCode::PasteResult::applied);
          } },
        { "a state with sides off", [&] (EditorRig& rig)
          { restoreHostState (rig.processor, editedHostState (rig.processor, [&] (juce::XmlElement& root)
                                                              {
                                                                  ASSERT_TRUE (root.hasAttribute (SideEntry::keys().markers));
                                                                  root.setAttribute (SideEntry::keys().markers, text);
                                                                  root.getChildByName ("param")->setAttribute ("side_count", 0); })); } },
        { "a state with sides on", [&] (EditorRig& rig)
          {
              rig.layOutSides ({ { 0.0, 600.0 }, { 601.0, 1200.0 } });
              restoreHostState (rig.processor, editedHostState (rig.processor, [&] (juce::XmlElement& root)
                                                                { root.getChildByName ("param")->getChildByName ("disc_sides")->getChildElement (0)->setAttribute ("markers", text); }));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        WindowedEditor shown;
        auto& editor = shown.editor;
        LatenessProbe probe;
        shown.runLoop (probe, 2);

        c.bring (shown.rig);
        shown.runLoop (probe, 10);
        editor.markerPanel.setVisible (true);
        shown.runLoop (probe, 4);
        shown.paint();
        probe.stop();

        auto& list = editor.markerPanel.getContent();
        EXPECT_EQ (list.getNumRows(), TimeText::maxMarkers);
        EXPECT_EQ (editor.editMarkerButton.getButtonText(), "Track Marks (99)");
        EXPECT_TRUE (editor.markerNote.contains ("10000 track marks")) << editor.markerNote;
        EXPECT_TRUE (editor.markerNote.contains ("the 9901 after them were left out")) << editor.markerNote;
        EXPECT_FALSE (editor.markerNotePending) << "the note showed";

        for (int i = 0; i < list.getNumRows(); ++i)
            ASSERT_FALSE (list.getRow (i).getTimeField().isCaretVisible()) << i;

        // A frozen loop answers after seconds; a working one within a frame or two, even here.
        EXPECT_LT (probe.worstMs(), 5000.0);
        std::cout << c.what << ": " << probe.answered() << " calls answered, the latest after " << probe.worstMs() << " ms" << std::endl;
    }
}

// The note on track marks left out points at the marker controls, never at a meter. While
// none shows (host sync off) it waits, and shows once they do.
TEST (EditorHostileState, TheMarkerNotePointsAtTheMarkerControls)
{
    const Watchdog watchdog;
    WindowedEditor shown;
    auto& editor = shown.editor;
    auto& params = shown.rig.params;
    LatenessProbe probe;

    params.setParameterFromEditor (hostPlayHeadSyncIndex, 0.0f);
    shown.runLoop (probe, 2);
    params.applyChangesWithHistory ({ { SideEntry::keys().markers, manyMarkerText (150) } }, true);
    shown.runLoop (probe, 4);
    EXPECT_TRUE (editor.markerNotePending);
    EXPECT_FALSE (editor.warningBubble.isVisible());

    params.setParameterFromEditor (hostPlayHeadSyncIndex, 1.0f);
    shown.runLoop (probe, 4);
    probe.stop();
    EXPECT_FALSE (editor.markerNotePending);
    ASSERT_TRUE (editor.warningBubble.isVisible());
    ASSERT_TRUE (editor.editMarkerButton.isShowing());

    // Above the marker button, its arrow at the button's middle; far from the meters.
    const auto bubble = editor.warningBubble.getScreenBounds();
    const auto button = editor.editMarkerButton.getScreenBounds();
    EXPECT_NEAR (bubble.getBottom(), button.getY(), 8) << bubble.toString() << " " << button.toString();
    EXPECT_TRUE (bubble.getHorizontalRange().contains (button.getCentreX())) << bubble.toString() << " " << button.toString();
    EXPECT_FALSE (bubble.expanded (20).intersects (editor.latheMeterBoxTemp.getScreenBounds()));

    editor.warningBubble.setVisible (false);
}

// A state that cannot be read changes nothing, and the editor says so: no silent reset.
TEST (EditorHostileState, AnUnreadableStateIsNotedAndChangesNothing)
{
    const Watchdog watchdog;
    WindowedEditor shown;
    auto& editor = shown.editor;
    LatenessProbe probe;
    shown.runLoop (probe, 2);

    shown.rig.processor.setData ((int) GuiControlId::setProjectName, "Kept");
    const auto good = editedHostState (shown.rig.processor, [] (juce::XmlElement&) {});
    auto broken = good;
    static_cast<char*> (broken.getData())[12] = '<'; // inside the root's tag name
    restoreHostState (shown.rig.processor, broken);
    shown.runLoop (probe, 4);
    probe.stop();

    EXPECT_EQ (shown.rig.processor.getProjectName(), "Kept");
    EXPECT_TRUE (editor.markerNote.contains ("could not be read")) << editor.markerNote;
    EXPECT_TRUE (editor.markerNote.contains ("stays as it was")) << editor.markerNote;
    EXPECT_FALSE (editor.markerNotePending) << "the note showed";
}
