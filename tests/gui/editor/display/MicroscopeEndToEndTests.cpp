#include "../main/EditorRig.h"
#include "MicroscopeView.h"
#include "gui/inspection/microscope/MeshBuilder.h"
#include "gui/inspection/page/InspectionViewSettings.h"
#include "processor/DiscDimensions.h"

#include <cmath>
#include <memory>

namespace
{
constexpr double fullTurn = juce::MathConstants<double>::twoPi;
constexpr double revolution = 1.8; // seconds, at 33 1/3 RPM

/** The product editor on a window of its own, on a processor that a host plays, the
    microscope's frames read back. The page's view settings are stored before it opens, as a
    user's last visit leaves them: Read on, and a close view.
*/
class MicroscopeEndToEnd : public testing::Test
{
protected:
    MicroscopeEndToEnd()
    {
        editor.ticks = true;
        editor.addToDesktop (0);
        editor.setVisible (true);
        microscope.setModifierSource ([]
                                      { return juce::ModifierKeys(); });
    }

    ~MicroscopeEndToEnd() override
    {
        recorder.reset();
        editor.setVisible (false);
        editor.removeFromDesktop();
        rig.close();
    }

    /** Three seconds of a programme that the host plays from the side's start, the editor
        ticking on its lathe page meanwhile, about every 40 ms. The blocks run faster than real
        time, so the processor's refresh thread, every 200 ms, may not have come round since
        the side's span changed: its refresh runs once more at the end, and the lathe page
        takes the model on its next tick.
    */
    void cut()
    {
        for (int b = 0; b < (int) (3.0 * EditorRig::sampleRate / EditorRig::blockSize); ++b)
        {
            rig.play (1);

            if (b % 4 == 3)
                editor.timerTick();
        }

        {
            const juce::ScopedLock lock (rig.processor.getEngineLock());
            rig.processor.getEngine().refreshSideModels (-1);
        }

        editor.timerTick();
        editor.timerTick();
    }

    /** Moves the host's play head and returns the first still frame after the page followed:
        a block carries the place to the processor, two ticks to the page.
    */
    MicroscopeFrame hostAt (double seconds)
    {
        rig.playHead.seconds = seconds;
        rig.process (1);
        editor.timerTick();
        editor.timerTick();
        dispatchPendingMessages();
        return recorder->frameAfter ([this]
                                     { microscope.snapAnimation(); });
    }

    /** The same view with the shown records let go: bare lacquer where they lay. */
    MicroscopeFrame bareFrame()
    {
        const auto* grooveRecords = microscope.getGrooveRecords();
        const auto grooveCount = microscope.getGrooveRecordCount();
        const auto grooveStart = microscope.getGrooveStartTime();
        const auto* coarseRecords = microscope.getCoarseRecords();
        const auto coarseCount = microscope.getCoarseRecordCount();

        const auto bare = recorder->frameAfter ([this]
                                                {
                                                    microscope.setGrooveData (nullptr, 0, microscope.getGrooveStartTime());
                                                    microscope.setCoarseData (nullptr, 0);
                                                    microscope.refresh (true, true); });
        recorder->frameAfter ([&]
                              {
                                  microscope.setGrooveData (grooveRecords, grooveCount, grooveStart);
                                  microscope.setCoarseData (coarseRecords, coarseCount);
                                  microscope.refresh (true, true); });
        return bare;
    }

    ProbeEditor& openOnStoredView()
    {
        rig.setLiveSpan (0.0, 60.0);

        for (const auto groove : { true, false })
        {
            auto settings = InspectionViewSettings::defaults (groove);
            settings.zoom = 2000.0f; // 2 mm across: a groove is 60 um, about 18 pixels wide
            settings.save (rig.params, groove);
            InspectionViewSettings::writeFlag (rig.params, groove, InspectionViewSettings::readKey (groove), true);
        }

        return rig.open();
    }

    EditorRig rig;
    ProbeEditor& editor = openOnStoredView();
    MicroscopeComponent& microscope = editor.inspectionPage.getMicroscope();
    std::unique_ptr<FrameRecorder> recorder = std::make_unique<FrameRecorder> (microscope);
};

/** The turn of the disc in a frame: its model matrix turns about the disc's axis. */
double discAngle (const MicroscopeFrame& frame)
{
    const auto& m = frame.camera.discModel.mat;
    return std::atan2 ((double) m[1], (double) m[0]);
}

/** An angle's difference folded into -pi..pi. */
double turnBetween (double from, double to)
{
    return std::remainder (to - from, fullTurn);
}
} // namespace

// The capture the processor cut, finished and handed over by the editor's own showPage: with
// Read on, the host's place puts its record under the reticle, the groove drawn there alone.
// A move of the host's play head by a sixth of a revolution turns the disc by a sixth.
TEST_F (MicroscopeEndToEnd, TheCapturedGrooveFollowsTheHostUnderTheReticle)
{
    cut();
    showMicroscope (editor);
    const auto window = editor.shownGrooveWindow;
    ASSERT_GT (window.count, 0);
    ASSERT_GT (window.getEnd() - window.start, 0.5);
    const auto* records = microscope.getGrooveRecords();

    std::vector<MicroscopeFrame> shown;

    for (const auto offset : { 0.1, 0.1 + revolution / 6.0 })
    {
        SCOPED_TRACE (offset);
        const auto frame = hostAt (window.start + offset);
        const auto bare = bareFrame();
        const auto centre = frame.centre();

        const auto& record = records[juce::roundToInt (offset / window.timeBase)];
        const auto angle = fullTurn * (double) (float) record.phase;
        const auto place = frame.projectDisc ({ (float) (-record.baseRadius * std::sin (angle)), (float) (record.baseRadius * std::cos (angle)), 0.0f });
        EXPECT_LE (place.getDistanceFrom (centre), 2) << place.toString();

        // Its walls and floor within half a groove's width of the reticle, ...
        int strongest = 0;

        for (int dx = -8; dx <= 8; ++dx)
            strongest = juce::jmax (strongest, colourDistance (frame.at (centre.translated (dx, 0)), bare.at (centre.translated (dx, 0))));

        EXPECT_GT (strongest, 40);

        // ... and a quarter of a millimetre to either side only the lacquer: the capture is
        // shorter than a revolution, so no other turn of the groove lies beside it.
        for (const auto dx : { -70, 70 })
            EXPECT_LE (colourDistance (frame.at (centre.translated (dx, 0)), bare.at (centre.translated (dx, 0))), 3) << dx;

        shown.push_back (frame);
    }

    EXPECT_NEAR (turnBetween (discAngle (shown[0]), discAngle (shown[1])), -fullTurn / 6.0, 1e-3);
}

// The side's disc model, taken by the editor's lathe page while the programme played: shown
// under the reticle where the host stands, its turns side by side inwards and bare lacquer
// beyond the outermost one, and turning with the host's play head. Its heat colours run from
// a near black, a few steps from the lit lacquer, to bright, by how the values compare with
// the model's extremes: any colour counts, only where it lies is tested.
TEST_F (MicroscopeEndToEnd, TheSidesModelShowsWhereTheHostStandsAndTurnsWithIt)
{
    cut();
    ASSERT_NE (editor.currentModel, nullptr);
    ASSERT_EQ (editor.currentModel->getBlockCount(), 60 * 195);
    showDiscStatistics (editor);
    ASSERT_GT (microscope.getCoarseRecordCount(), 0);

    const auto drawn = [] (const MicroscopeFrame& frame, const MicroscopeFrame& bare, juce::Point<int> p)
    { return colourDistance (frame.at (p), bare.at (p)) > 4; };

    const auto first = hostAt (1.0);
    const auto bare = bareFrame();
    const auto centre = first.centre();
    EXPECT_TRUE (drawn (first, bare, centre));

    // Inwards the turns, lacquer lands between them; outwards, past the first turn, nothing.
    const auto radius = microscope.getCamera().cameraRadius.getCurrent();
    const auto inward = first.projectWorld ({ radius - 3e-4f, 0.0f, 0.0f });
    const auto outward = first.projectWorld ({ radius + 3e-4f, 0.0f, 0.0f });
    ASSERT_GT (std::abs (outward.x - inward.x), 100);
    int turns = 0, all = 0;

    for (auto x = juce::jmin (centre.x, inward.x); x <= juce::jmax (centre.x, inward.x); ++x, ++all)
        turns += drawn (first, bare, { x, centre.y }) ? 1 : 0;

    EXPECT_GT (turns, all * 3 / 5);
    EXPECT_LE (colourDistance (first.at (outward), bare.at (outward)), 2);

    const auto quarter = hostAt (1.0 + revolution / 4.0);
    EXPECT_NEAR (turnBetween (discAngle (first), discAngle (quarter)), -fullTurn / 4.0, 1e-3);
    EXPECT_TRUE (drawn (quarter, bareFrame(), centre));
}

// A 7-inch disc chosen while the host plays, without a seek: the lathe goes on cutting on the
// new disc, and the microscope opens on that groove, its head and its mesh inside the 7-inch
// programme band.
TEST_F (MicroscopeEndToEnd, ADiscSizeChosenWhilePlayingIsTheOneShown)
{
    rig.setText (discDiameterTypeIndex, "12");
    cut();
    rig.setText (discDiameterTypeIndex, "7");
    editor.timerTick();
    cut();
    showMicroscope (editor);

    const auto outer = DiscDimensions::outerDiameterMetres (0) / 2.0;
    const auto inner = DiscDimensions::innerDiameterMetres (0) / 2.0;
    const auto count = microscope.getGrooveRecordCount();
    ASSERT_GT (count, 0);

    const auto head = microscope.getGrooveValuesAt (juce::roundToInt (editor.inspectionPage.getPlayheadTime() * microscope.getSampleRate()));
    EXPECT_LE (head.radius, outer);
    EXPECT_GE (head.radius, inner);

    MeshBuffer<MeshVertex> mesh;
    ASSERT_TRUE (MeshBuilder::buildGroove (mesh, microscope.getGrooveRecords(), count, 1));
    ASSERT_FALSE (mesh.vertices.empty());
    double furthest = 0.0;

    for (const auto& v : mesh.vertices)
        furthest = juce::jmax (furthest, std::hypot ((double) v.x, (double) v.y));

    // The outermost wall lies at most a groove's width beyond its centre line.
    EXPECT_LE (furthest, outer + 2e-4);
    EXPECT_LT (microscope.getDiscRadius(), 0.09f);
}
