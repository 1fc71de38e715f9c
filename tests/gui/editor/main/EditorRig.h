#pragma once

#include "common/MessageLoop.h"
#include "common/Watchdog.h"
#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"
#include "processor/DiscSideRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

/** The product editor with its clock stopped, noting which of its children reach it instead
    of acting on what they tell it.
*/
struct ProbeEditor : QvnCorvantaVmAudioProcessorEditor
{
    explicit ProbeEditor (QvnCorvantaVmAudioProcessor& p)
        : QvnCorvantaVmAudioProcessorEditor (p)
    {
        timerThread.stopThread (clockStopWaitMs);
    }

    void buttonClicked (juce::Button* b) override { heard.push_back (b); }
    void sliderValueChanged (juce::Slider* s) override { heard.push_back (s); }
    void comboBoxChanged (juce::ComboBox* c) override { heard.push_back (c); }
    void meterClicked (GenericMeter* m) override { heard.push_back (m); }
    void levelMeterMenuRequested (LevelMeterComponent* m, const juce::MouseEvent&) override { heard.push_back (m); }
    void legendRightClicked (CVPlotLegend* l, const juce::MouseEvent&) override { heard.push_back (l); }
    void jumpToMarker (int) override { heard.push_back (&markerPanel); }
    void closePage() override { heard.push_back (&inspectionPage); }

    /** A tick posted before the clock stopped is dropped; tests that tick say so. */
    void timerTick() override
    {
        if (ticks)
            QvnCorvantaVmAudioProcessorEditor::timerTick();
    }

    /** Lets the test's own ticks run. A tick the clock posted before it stopped is still on
        its way: it is delivered and dropped first, or it would run among the test's ticks
        once the test waits for a message. */
    void tickByHand()
    {
        dispatchPendingMessages();
        ticks = true;
    }

    bool hasHeard (const juce::Component* c) const { return std::find (heard.begin(), heard.end(), c) != heard.end(); }

    using QuendrelLabsEditor::controls;
    using QuendrelLabsEditor::productPageButton;
    using QuendrelLabsEditor::settingsButton;
    using QuendrelLabsEditor::toolbarLook;

    std::vector<const juce::Component*> heard;
    bool ticks = false;
};

/** Opens the groove microscope and runs the message loop until its capture has arrived. */
inline void showMicroscope (QvnCorvantaVmAudioProcessorEditor& editor)
{
    editor.showPage (1);
    const Watchdog watchdog (std::chrono::seconds (120));

    while (editor.isLoadingGrooveCapture())
    {
        dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

/** Waits until the disc statistics built off the message thread are shown (or dropped). */
inline void awaitDiscStatistics (QvnCorvantaVmAudioProcessorEditor& editor)
{
    const Watchdog watchdog (std::chrono::seconds (120));

    while (editor.isLoadingDiscStatistics())
    {
        dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

/** Opens the disc statistics and waits until they show. */
inline void showDiscStatistics (QvnCorvantaVmAudioProcessorEditor& editor)
{
    editor.showPage (2);
    awaitDiscStatistics (editor);
}

/** A prepared product processor in a home of the test's own, and its editor while one is open. */
class EditorRig : public DiscSideRig
{
public:
    ~EditorRig() { close(); }

    ProbeEditor& open()
    {
        editor = std::make_unique<ProbeEditor> (processor);
        return *editor;
    }

    void close()
    {
        editor.reset();
        dispatchPendingMessages();
    }

    /** Blocks of a playing host, the play head moving on with them. */
    void play (int numBlocks)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            process (1, 0.3f);
            playHead.seconds = playHead.seconds.load() + blockSize / sampleRate;
        }
    }

    /** Seconds of groove the editor's capture holds. */
    double capturedSeconds()
    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        return (double) processor.getData ((int) GuiDataId::captureSeconds);
    }

    /** Whether a second of playing adds to an emptied groove capture. */
    bool captureGrows()
    {
        processor.sendControl ((int) GuiControlId::clearCapture, {});
        play ((int) (sampleRate / blockSize));
        return capturedSeconds() > 0.0;
    }

    void setStoredScale (const juce::String& text) { params.setSetting ("ui_scale", "scale", text); }

    juce::String storedScale()
    {
        juce::String text;
        params.getSetting ("ui_scale", "scale", text);
        return text;
    }

    std::unique_ptr<ProbeEditor> editor;
};

/** A test with an editor open on its rig. */
class OpenEditorTest : public testing::Test
{
protected:
    EditorRig rig;
    ProbeEditor& e = rig.open();
};
