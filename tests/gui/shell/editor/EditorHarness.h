#pragma once

#include "gui/shell/editor/QuendrelLabsEditor.h"

#include "TestProcessor.h"
#include "common/MessageLoop.h"
#include "common/TemporaryHome.h"
#include "framework/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

/** A small product editor on the test processor: a 600 x 200 body below the toolbar, the scale
    settled at the end of its constructor as a product editor does. It shows what the base keeps
    for its products, and notes what the base hands to its product.
*/
class TestEditor : public QuendrelLabsEditor
{
public:
    static constexpr int bodyWidth = 600, bodyHeight = 200;

    explicit TestEditor (QuendrelLabsAudioProcessor& processorToEdit, bool settleScale = true, int width = bodyWidth)
        : QuendrelLabsEditor (processorToEdit)
    {
        baseWidth = width;
        baseHeight = bodyHeight;

        if (settleScale)
            setUiScale (scale);
    }

    /** The test runs the ticks itself. */
    void stopClock() { timerThread.stopThread (clockStopWaitMs); }

    void updateControlStates() override
    {
        if (onControlStates)
            onControlStates();
    }

    void updateStatusChanged (const juce::String& status) override
    {
        statuses.add (status);
        QuendrelLabsEditor::updateStatusChanged (status);
    }

    void performAction (int id) override
    {
        actions.push_back (id);
        QuendrelLabsEditor::performAction (id);
    }

    std::function<void()> onControlStates;
    juce::StringArray statuses;
    std::vector<int> actions;

    using QuendrelLabsEditor::baseWidth;
    using QuendrelLabsEditor::busyCount;
    using QuendrelLabsEditor::controls;
    using QuendrelLabsEditor::copyAToBButton;
    using QuendrelLabsEditor::copyBToAButton;
    using QuendrelLabsEditor::curtain;
    using QuendrelLabsEditor::defaultLook;
    using QuendrelLabsEditor::extraControls;
    using QuendrelLabsEditor::getSerial;
    using QuendrelLabsEditor::getUpdateServiceAddress;
    using QuendrelLabsEditor::handleSettingsAction;
    using QuendrelLabsEditor::helpButton;
    using QuendrelLabsEditor::nextPresetButton;
    using QuendrelLabsEditor::openSettings;
    using QuendrelLabsEditor::popupCounter;
    using QuendrelLabsEditor::presetBox;
    using QuendrelLabsEditor::presetBoxWidth;
    using QuendrelLabsEditor::previousPresetButton;
    using QuendrelLabsEditor::productPageButton;
    using QuendrelLabsEditor::redoButton;
    using QuendrelLabsEditor::settingsButton;
    using QuendrelLabsEditor::sliderSettingsDirty;
    using QuendrelLabsEditor::stateAButton;
    using QuendrelLabsEditor::stateBButton;
    using QuendrelLabsEditor::timerThread;
    using QuendrelLabsEditor::tooltipWindow;
    using QuendrelLabsEditor::undoButton;
    using QuendrelLabsEditor::updateAvailable;
    using QuendrelLabsEditor::updateRequest;
};

/** Fails the test and ends the process when its scope has not ended within the bound, so that
    a wait that never ends shows as a failure. No outcome rests on it.
*/
class Watchdog
{
public:
    explicit Watchdog (std::chrono::seconds bound = std::chrono::seconds (120))
        : thread ([this, bound]
                  {
                      std::unique_lock<std::mutex> lock (mutex);

                      if (! ended.wait_for (lock, bound, [this] { return scopeEnded; }))
                      {
                          ADD_FAILURE() << "watchdog: the test did not end";
                          std::abort();
                      } })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            scopeEnded = true;
        }

        ended.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable ended;
    bool scopeEnded = false;
    std::thread thread;
};

/** A home of the test's own, the test processor and an editor on it. The processor's format is
    chosen before it is built; the editor goes first, then its messages, then the processor.
*/
class EditorTest : public ::testing::Test
{
protected:
    // Settings that an earlier test could not save were in a home that is gone.
    EditorTest() { SettingsSaveStatus::reset(); }

    ~EditorTest() override
    {
        editor.reset();
        dispatchPendingMessages();
        processor.reset();
    }

    std::unique_ptr<TestProcessor> makeProcessor (juce::AudioProcessor::WrapperType format = juce::AudioProcessor::wrapperType_Undefined)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (format);
        auto made = std::make_unique<TestProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return made;
    }

    TestEditor& open (bool settleScale = true, int width = TestEditor::bodyWidth)
    {
        if (processor == nullptr)
            processor = makeProcessor();

        editor = std::make_unique<TestEditor> (*processor, settleScale, width);
        return *editor;
    }

    /** The editor with its clock stopped: the test runs the ticks. */
    TestEditor& openStill (bool settleScale = true, int width = TestEditor::bodyWidth)
    {
        open (settleScale, width).stopClock();
        return *editor;
    }

    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
            editor->timerTick();
    }

    juce::String setting (const juce::String& section, const juce::String& key)
    {
        juce::String value;
        processor->getParamController().getSetting (section, key, value);
        return value;
    }

    void setSetting (const juce::String& section, const juce::String& key, const juce::String& value)
    {
        processor->getParamController().setSetting (section, key, value);
    }

    /** Sets a global setting as the settings page does: its value, every change flag. */
    void setGlobal (int index, double value)
    {
        auto& parameter = processor->getGlobalSettings().getParameter (index);
        parameter.setNormalisedValue (parameter.valueToNormalised (value), true, Parameter::changeValue);
    }

    TemporaryHome home;
    std::unique_ptr<TestProcessor> processor;
    std::unique_ptr<TestEditor> editor;
};
