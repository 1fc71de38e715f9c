#include "GalleryPage.h"
#include "MicroscopePicture.h"
#include "WindowPictures.h"

#include "BinaryData.h"
#include "common/MessageLoop.h"
#include "common/ScriptedPeer.h"
#include "common/TemporaryHome.h"
#include "gui/editor/feed/SyntheticModel.h"
#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"
#include "gui/editor/main/ToneCut.h"
#include "gui/shell/help/DynamicHelpTip.h"
#include "gui/shell/help/HelpSources.h"
#include "gui/shell/overlays/DynamicHelpOverlay.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "processor/GuiDataId.h"
#include "processor/ParameterTable.h"
#include "processor/SideEntry.h"
#include "processor/TimeText.h"

namespace
{
/** The product's editor with its clock stopped, so each picture is the same every time;
    its states are reached through the editor's own ticks and calls.
*/
class GalleryLatheEditor : public QvnCorvantaVmAudioProcessorEditor
{
public:
    GalleryLatheEditor (QvnCorvantaVmAudioProcessor& p, float uiScale)
        : QvnCorvantaVmAudioProcessorEditor (p)
    {
        timerThread.stopThread (clockStopWaitMs);
        setUiScale (uiScale);
        tick();
    }

    /** Past the start-up steps of the base's tick. */
    void tick()
    {
        for (int i = 0; i < 4; ++i)
            timerTick();
    }

    /** A click as a user makes it: the button's own message, delivered, then the frames. */
    void click (juce::Button& button)
    {
        button.triggerClick();
        dispatchPendingMessages();
        tick();
    }

    using QuendrelLabsEditor::paramController;
};

/** What the page shows besides the default lathe page. */
enum class EditorState
{
    lathe,
    syncOff,
    setup,
    latheSettings,
    defects,
    markers,
    microscope,
    discStatistics
};

/** The whole lathe editor on a processor of its own, settings in a home of the page's own. */
class LatheEditorPage : public GalleryPage
{
public:
    LatheEditorPage (float uiScale, EditorState state)
        : GalleryPage (uiScale)
        , editor (processor, uiScale)
    {
        switch (state)
        {
            case EditorState::lathe:
                break;

            case EditorState::syncOff:
                editor.paramController.setParameterFromEditor (hostPlayHeadSyncIndex, 0.0f);
                break;

            case EditorState::setup:
                editor.click (editor.discTimeSetup);
                break;

            case EditorState::latheSettings:
                editor.click (editor.latheModelButton);
                break;

            case EditorState::defects:
                editor.click (editor.defectsEditButton);
                break;

            // A side of twenty minutes with four track marks, their list opened by its button.
            case EditorState::markers:
                editor.paramController.applyChangesWithHistory ({ { SideEntry::keys().begin, TimeText::format (0.0) },
                                                                  { SideEntry::keys().end, TimeText::format (20.0 * 60.0) },
                                                                  { SideEntry::keys().markers, TimeText::formatMarkers ({ 185.5, 372.0, 611.25, 840.0 }) } },
                                                                false);
                editor.tick();
                editor.click (editor.editMarkerButton);
                break;

            // The page opens as a user opens it: on an editor that has shown its first frame.
            case EditorState::microscope:
                editor.tick();
                cutSeconds (3.0);
                editor.tick();
                editor.click (editor.microscopeButton);

                // The capture arrives from the loader's thread, a message later.
                while (editor.isLoadingGrooveCapture())
                    dispatchPendingMessages();

                break;

            case EditorState::discStatistics:
                editor.tick();
                editor.currentModel = makeSyntheticModel (3 * 60 * 195, 65.0e-6, true);
                editor.showPage (2);
                break;
        }

        editor.tick();

        // The inspection page shows its play head's time when told of it, a message later.
        dispatchPendingMessages();
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
    }

    ~LatheEditorPage() override
    {
        WindowPictures::closeMenusAndMessageBoxes();
        removeChildComponent (&editor);
    }

    /** With the inspection page open, its microscope shows its frame as on a display. */
    juce::Image takePicture() override
    {
        if (! editor.inspectionPage.isVisible())
            return GalleryPage::takePicture();

        return MicroscopePicture::takeInPage (*this, editor.inspectionPage.getMicroscope());
    }

protected:
    /** A swelling tone cut into the groove the microscope opens on. */
    void cutSeconds (double seconds)
    {
        constexpr int blockSize = 512;
        processor.prepareToPlay (48000.0, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < (int) (seconds * 48000.0 / blockSize); ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, 0.4f * std::sin (0.02f * (float) (b * blockSize + i)) * std::sin (0.0003f * (float) (b * blockSize + i) + 0.5f * (float) c));

            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (buffer, midi);
        }
    }

    TemporaryHome home; // first: the processor reads its settings from it
    QvnCorvantaVmAudioProcessor processor;
    GalleryLatheEditor editor;
};

template <EditorState state>
class StatePage : public LatheEditorPage
{
public:
    explicit StatePage (float uiScale)
        : LatheEditorPage (uiScale, state)
    {
    }
};

/** The lathe page while a cut runs: meters with values, the output LED lit, a marker three
    seconds ahead and the breaker warning above the temperature box; or, with a side of one
    second, setup mode forced and the end time in red. */
class LiveEditorPage : public LatheEditorPage
{
public:
    LiveEditorPage (float uiScale, bool shortSide)
        : LatheEditorPage (uiScale, EditorState::lathe)
    {
        auto& params = editor.paramController;
        const auto end = shortSide ? 1.0 : 60.0;
        processor.prepareToPlay (48000.0, 512);
        params.applyChangesWithHistory ({ { SideEntry::keys().begin, TimeText::format (0.0) }, { SideEntry::keys().end, TimeText::format (end) }, { SideEntry::keys().markers, "0:00:10.000" } }, false);
        params.markChanged (discSpeedRPMIndex);
        processor.dispatchAllParameterChanges();
        peer.values[(int) GuiDataId::coarseModel] = cutToneForModel (processor);

        const auto pair = [] (double a, double b)
        { return juce::var (juce::Array<juce::var> { a, b }); };
        auto& values = peer.values;
        values[(int) GuiDataId::hostPosition] = juce::Array<juce::var> { shortSide ? 0.5 : 6.6, true, 1 };
        values[(int) GuiDataId::cutPeakLevels] = pair (0.7, 0.5);
        values[(int) GuiDataId::cutVuLevels] = pair (0.3, 0.25);
        values[(int) GuiDataId::outputPeakLevels] = pair (1.2, 0.9);
        values[(int) GuiDataId::phaseCorrelation] = 0.6;
        values[(int) GuiDataId::stereoWidthLevels] = pair (0.6, 0.3);
        values[(int) GuiDataId::grooveVelocityRange] = pair (0.15, 0.32);
        values[(int) GuiDataId::headCurrents] = pair (0.4, 0.35);
        values[(int) GuiDataId::grooveWidth] = -31.0e-6; // the envelope: a groove 62 um wide
        values[(int) GuiDataId::groovePitch] = 110.0e-6;
        values[(int) GuiDataId::headTemperature] = 72.0;
        values[(int) GuiDataId::captureSeconds] = 4.2;
        values[(int) GuiDataId::breakerTripped] = ! shortSide;

        processor.setPeerChannel (&peer);
        editor.getRefreshClock().setTimeSource ([this]
                                                { return now; });

        // Each tick a display tick, so that every text shows its value.
        for (int i = 0; i < 12; ++i)
        {
            now += RefreshClock::displayIntervalMs;
            editor.timerTick();
        }

        // The warning is a window of its own: the picture holds it where it shows.
        if (editor.warningBubble.isOnDesktop())
        {
            const auto bounds = getLocalArea (nullptr, editor.warningBubble.getScreenBounds());
            editor.warningBubble.removeFromDesktop();
            addAndMakeVisible (editor.warningBubble);
            editor.warningBubble.setBounds (bounds);
        }
    }

    ~LiveEditorPage() override
    {
        removeChildComponent (&editor.warningBubble);
        processor.setPeerChannel (nullptr);
    }

private:
    ScriptedPeer peer;
    juce::uint32 now = 100000;
};

template <bool shortSide>
class LivePage : public LiveEditorPage
{
public:
    explicit LivePage (float uiScale)
        : LiveEditorPage (uiScale, shortSide)
    {
    }
};

/** Help switched on over the lathe page: every region outlined and named, with the bubble the
    hover help shows beside the cutting level knob.
*/
class LatheEditorHelpPage : public LatheEditorPage
{
public:
    explicit LatheEditorHelpPage (float uiScale)
        : LatheEditorPage (uiScale, EditorState::lathe)
        , help (processor.getName())
    {
        editor.registerHelpRegions (help);
        outlines.setBounds (getLocalBounds());
        outlines.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (outlines); // under the bubble

        HelpSources sources;
        sources.loadResources (BinaryData::getNamedResource);

        for (const auto& shown : help.getRegions())
        {
            if (shown.key != "latheGainSlider")
                continue;

            showHelpTip (tip, sources, shown.key, shown.side, shown.area);
        }
    }

private:
    /** Each region outlined, its key at its top left. */
    struct Outlines : juce::Component
    {
        Outlines (const DynamicHelpOverlay& helpToShow, float scaleToUse)
            : help (helpToShow)
            , scale (scaleToUse)
        {
        }

        void paint (juce::Graphics& g) override
        {
            const auto scaled = [this] (float n)
            { return (int) (n * scale); };
            g.setFont (FontRegistry::getRegularFont (10.0f * scale));

            for (const auto& region : help.getRegions())
            {
                g.setColour (juce::Colour (0xffffa500));
                g.drawRect (region.area, juce::jmax (1, scaled (1.0f)));
                g.setColour (juce::Colours::white);
                g.drawText (region.key, region.area.getX() + scaled (2.0f), region.area.getY() + scaled (1.0f), juce::jmax (region.area.getWidth(), scaled (140.0f)), scaled (12.0f), juce::Justification::topLeft, true);
            }
        }

        const DynamicHelpOverlay& help;
        const float scale;
    };

    DynamicHelpOverlay help;
    Outlines outlines { help, scale };
    DynamicHelpTip tip;
};
} // namespace

std::vector<GalleryEntry> getLatheEditorGalleryEntries()
{
    return { makeGalleryEntry<StatePage<EditorState::lathe>> ("lathe-editor"),
             makeGalleryEntry<StatePage<EditorState::syncOff>> ("lathe-editor-sync-off"),
             makeGalleryEntry<StatePage<EditorState::setup>> ("lathe-editor-setup"),
             makeGalleryEntry<StatePage<EditorState::latheSettings>> ("lathe-editor-lathe-settings"),
             makeGalleryEntry<StatePage<EditorState::defects>> ("lathe-editor-defects"),
             makeGalleryEntry<StatePage<EditorState::markers>> ("lathe-editor-markers"),
             makeGalleryEntry<StatePage<EditorState::microscope>> ("lathe-editor-microscope"),
             makeGalleryEntry<StatePage<EditorState::discStatistics>> ("lathe-editor-disc-statistics"),
             makeGalleryEntry<LivePage<false>> ("lathe-editor-live"),
             makeGalleryEntry<LivePage<true>> ("lathe-editor-live-short-side"),
             makeGalleryEntry<LatheEditorHelpPage> ("lathe-editor-help") };
}
