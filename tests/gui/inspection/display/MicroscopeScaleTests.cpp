#include "MicroscopeView.h"
#include "gui/inspection/page/InspectionLayout.h"

#include <vector>

// Named: the folder's sources compile together, and others have helpers of the same names.
namespace microscope_scale
{
/** A host's content scale, which JUCE puts on the editor as a transform, and the editor's own
    scale, which sizes the page and the view.
*/
struct ScaleCase
{
    float hostScale, editorScale;
};

std::string caseName (const testing::TestParamInfo<ScaleCase>& info)
{
    const auto percent = [] (float scale)
    { return std::to_string (juce::roundToInt (scale * 100.0f)); };
    return "Host" + percent (info.param.hostScale) + "Editor" + percent (info.param.editorScale);
}

/** A groove of constant width on a spiral of 0.1 mm pitch from 10 cm inwards. */
std::vector<GrooveRecord> spiralGroove()
{
    const auto rate = 44100.0, revolutionsPerSecond = MicroscopeComponent::defaultRpm / 60.0;
    std::vector<GrooveRecord> records ((size_t) (0.5 * rate));

    for (size_t i = 0; i < records.size(); ++i)
    {
        const auto revolutions = (double) i / rate * revolutionsPerSecond;
        const auto radius = 0.1 - 1e-4 * revolutions;
        records[i] = { radius - 3e-5, radius + 3e-5, revolutions - std::floor (revolutions), radius };
    }

    return records;
}

/** A 12-inch side's model at 1 mm a revolution. */
std::vector<CoarseRecord> discModel()
{
    std::vector<CoarseRecord> side;
    const auto perRevolution = 60.0 / MicroscopeComponent::defaultRpm * 195.0;

    for (int i = 0; i < (int) (80 * perRevolution); ++i)
        side.push_back ({ 0.14 - 0.001 * i / perRevolution, -1e-4, 1e-4, 1e-3, 1.0, 5e-4 });

    return side;
}

/** Whether a small patch near each corner of the picture was drawn: a part of the window that
    no frame reaches stays black, while the view's room is dark grey at the least.
*/
std::vector<std::string> undrawnCorners (const juce::Image& picture)
{
    constexpr int inset = 4, patch = 4;
    const auto right = picture.getWidth() - inset - patch, bottom = picture.getHeight() - inset - patch;
    const std::pair<const char*, juce::Point<int>> corners[] = {
        { "top left", { inset, inset } },
        { "top right", { right, inset } },
        { "bottom left", { inset, bottom } },
        { "bottom right", { right, bottom } },
    };

    std::vector<std::string> undrawn;

    for (const auto& [name, at] : corners)
    {
        auto drawn = false;

        for (int y = at.y; y < at.y + patch; ++y)
            for (int x = at.x; x < at.x + patch; ++x)
                drawn = drawn || colourDistance (picture.getPixelAt (x, y), juce::Colours::black) > 2;

        if (! drawn)
            undrawn.push_back (name);
    }

    return undrawn;
}

/** The microscope, sized as the page sizes it at the editor's scale, in a window whose content
    the host's scale transforms, as JUCE's VST3 wrapper does with the editor.
*/
class MicroscopeScale : public testing::TestWithParam<ScaleCase>
{
protected:
    MicroscopeScale()
    {
        microscope.setModifierSource ([]
                                      { return juce::ModifierKeys(); });
        const LightIllustration lights;
        const auto [main, main2] = lights.getLightColours();
        microscope.setLightColours (main, main2);

        const auto [hostScale, editorScale] = GetParam();
        const auto area = InspectionLayout::compute (editorScale, juce::roundToInt (1096.0f * editorScale), true).microscope;
        microscope.setUiScale (editorScale);
        microscope.setBounds (area.withZeroOrigin());
        content.addAndMakeVisible (microscope);
        content.setBounds (area.withZeroOrigin());
        content.setTransform (juce::AffineTransform::scale (hostScale));
        window.addAndMakeVisible (content);
        window.setSize (juce::roundToInt ((float) area.getWidth() * hostScale) + 1, juce::roundToInt ((float) area.getHeight() * hostScale) + 1);
    }

    ~MicroscopeScale() override
    {
        window.setVisible (false);
        window.removeFromDesktop();
    }

    /** The view's area in the window's physical pixels, found as JUCE finds its context's. */
    juce::Rectangle<int> physicalArea() const
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        const auto displayScale = display != nullptr ? display->scale : 1.0;
        return window.getLocalArea (&microscope, microscope.getLocalBounds()).withZeroOrigin() * displayScale;
    }

    void show()
    {
        const auto before = microscope.getFramesBegun();
        window.addToDesktop (0);
        window.setVisible (true);
        recorder.waitForFrame (before + 1);
        dispatchPendingMessages();
    }

    /** Makes the change and returns the first frame begun once the meshes it asked for are
        built: a frame of the view it leads to, whether that still moves or not. */
    MicroscopeFrame frameAfter (const std::function<void()>& change)
    {
        change();
        EXPECT_TRUE (dispatchUntil ([this]
                                    { return ! microscope.isMeshBuildPending(); }))
            << "the meshes were never built";

        const auto begun = microscope.getFramesBegun();
        microscope.openGLContext.triggerRepaint();
        recorder.waitForFrame (begun + 1);
        return recorder.latestFrame();
    }

    Watchdog watchdog;
    TemporaryHome home;
    const std::vector<GrooveRecord> groove = spiralGroove(); // the view reads them until it goes
    const std::vector<CoarseRecord> model = discModel();
    QvnCorvantaVmAudioProcessor processor;
    juce::Component window, content;
    MicroscopeComponent microscope { processor.getParamController() };
    FrameRecorder recorder { microscope };
};
} // namespace microscope_scale

using microscope_scale::MicroscopeScale;

TEST_P (MicroscopeScale, EveryViewFillsItsAreaAtTheHostsScale)
{
    using namespace microscope_scale;
    const auto area = physicalArea();

    // Each frame is read over the view's whole physical area, whatever the frame drew.
    recorder.setFrameHook ([area] (MicroscopeFrame& frame)
                           { frame.image = FrameReadBack::read (area.getWidth(), area.getHeight()); });

    microscope.setDiscSize (2);
    microscope.setDiscDiameter (300.0f);
    microscope.setZoom (2000.0f);
    microscope.setGrooveData (groove.data(), (int) groove.size(), 0.0);
    microscope.setViewTime (0.25, 0.5);
    microscope.snapAnimation();
    show();

    const std::pair<const char*, std::function<void()>> views[] = {
        { "groove", [this]
          { microscope.snapAnimation(); } },
        { "whole disc", [this]
          {
              microscope.setZoom (microscope.fitZoom());
              microscope.snapAnimation();
          } },
        { "disc model", [&]
          {
              microscope.setGrooveMode (false);
              microscope.setSampleRate (195.0);
              microscope.setCoarseData (model.data(), (int) model.size());
              microscope.resetAnimation();
              microscope.snapAnimation();
              microscope.refresh (false, true);
          } },
    };

    for (const auto& [name, change] : views)
    {
        SCOPED_TRACE (name);
        const auto frame = frameAfter (change);
        ASSERT_EQ (frame.image.getBounds(), area);
        EXPECT_EQ (undrawnCorners (frame.image), std::vector<std::string> {}) << area.toString();
    }
}

INSTANTIATE_TEST_SUITE_P (Scales, MicroscopeScale, testing::Values (microscope_scale::ScaleCase { 1.0f, 1.0f }, microscope_scale::ScaleCase { 1.0f, 1.25f }, microscope_scale::ScaleCase { 1.0f, 1.5f }, microscope_scale::ScaleCase { 1.25f, 1.0f }, microscope_scale::ScaleCase { 1.25f, 1.25f }, microscope_scale::ScaleCase { 1.25f, 1.5f }, microscope_scale::ScaleCase { 1.5f, 1.0f }, microscope_scale::ScaleCase { 1.5f, 1.25f }, microscope_scale::ScaleCase { 1.5f, 1.5f }), microscope_scale::caseName);
