/*
 * Drives a microscope view through its public setters and mouse handlers, then compares its
 * getters, camera targets and painted overlay with numbers worked out in the tests. Each test gets
 * a fresh fixture holding a temporary home, a processor and a view of 548 by 479 pixels, so
 * nothing carries over between tests. Within a test, state does carry over: the cases of a table
 * run on one view, and some expectations depend on the case before. Record data goes in through
 * the groove and coarse setters, and the groove mode decides which of the two the read-outs and
 * the camera follow. The test of the mesh builds also coordinates with a second thread through a
 * mutex and a condition variable.
 */
#include <gtest/gtest.h>

#include "common/MessageLoop.h"
#include "common/MouseEvents.h"
#include "common/TemporaryHome.h"
#include "common/Watchdog.h"
#include "gui/inspection/microscope/EncipheredText.h"
#include "gui/inspection/microscope/GlDriverPreload.h"
#include "gui/inspection/microscope/MicroscopeComponent.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
// Pi / 2 rounded to float and then widened, about 4.4e-8 above the double value. The rotation
// checks compare as doubles, so a pi / 2 in double precision would fail them.
constexpr double quarterTurn = 1.5707963705062866;

/** Pixels per millimetre of the display the tests run on, as the system reports it. */
float displayPixelsPerMm()
{
    // The density is in logical pixels, hence the division by the scale: 96 dpi gives 3.78 pixels
    // per mm at scale 1 and 1.89 at scale 2. Without a primary display, 96 dpi at scale 1 is
    // assumed.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display == nullptr ? 96.0f / 25.4f : (float) (display->dpi / 25.4 / display->scale);
}

/** The microscope where the page puts it at scale 1, on the product processor's controller. */
struct Microscope : ::testing::Test
{
    Microscope()
    {
        // The expected values below are worked out from this size: the width of 548 sets the
        // pixels per millimetre, the height of 479 the seconds in view.
        microscope.setBounds (7, 6, 548, 479);
    }

    // Replaces the view's source of modifier keys, so that no real keyboard state is needed. The
    // flag is captured by value because the function is called after this one has returned.
    void holdCtrl (bool held)
    {
        microscope.setModifierSource ([held]
                                      { return juce::ModifierKeys (held ? juce::ModifierKeys::ctrlModifier : 0); });
    }

    /** Ten groove records inside a 12-inch disc's programme, each with its own radius and phase. */
    std::vector<GrooveRecord> grooveFixture() const
    {
        std::vector<GrooveRecord> records;

        // Each record is inner wall, outer wall, phase in turns and base radius, in metres. Record
        // 6 has its base at 0.106, walls 30 um to either side and a phase of 0.05 + 0.54 = 0.59.
        // The phases stay below one turn, and the distinct values show which record the camera
        // took.
        for (int i = 0; i < 10; ++i)
            records.push_back ({ 0.1 + i * 0.001 - 3e-5, 0.1 + i * 0.001 + 3e-5, 0.05 + 0.09 * i, 0.1 + i * 0.001 });

        return records;
    }

    // The order of these members matters: the home exists before the processor is made, and the
    // processor before the view that takes its controller. Destruction runs the other way, so the
    // view goes first.
    TemporaryHome home;
    QvnCorvantaVmAudioProcessor processor;
    MicroscopeComponent microscope { processor.getParamController() };
};

// Writes its name and the event into a log that several listeners share, which makes the order of
// the calls between them visible. The log is held by reference and must outlive the listener.
struct MicroscopeListenerLog : MicroscopeComponent::Listener
{
    MicroscopeListenerLog (std::vector<juce::String>& l, juce::String n)
        : log (l)
        , name (std::move (n))
    {
    }

    void microscopeMouseDown (const juce::MouseEvent&) override { log.push_back (name + " down"); }
    void microscopeMouseDrag (const juce::MouseEvent&) override { log.push_back (name + " drag"); }

    std::vector<juce::String>& log;
    juce::String name;
};
} // namespace

TEST_F (Microscope, ConstructionState)
{
    EXPECT_TRUE (microscope.isGrooveMode());
    EXPECT_FALSE (microscope.isWireframe());
    EXPECT_EQ (microscope.getHeatMapMode(), 0);
    EXPECT_EQ (microscope.getReticleMode(), 1);
    EXPECT_FALSE (microscope.isImperialUnits());
    EXPECT_FALSE (microscope.isDollyMode());
    EXPECT_EQ (microscope.getZoom(), 32.0f);
    EXPECT_EQ (microscope.getRpm(), 100.0 / 3.0);
    EXPECT_EQ (microscope.getSampleRate(), 44100.0);
    EXPECT_EQ (microscope.getDiscRadius(), 0.0f);
    EXPECT_TRUE (microscope.isOpaque());

    const auto width = microscope.getHeatRamp (MicroscopeComponent::widthHeat);
    EXPECT_EQ (width.low1, 2e-5f);
    EXPECT_EQ (width.high2, 1.5e-4f);
    EXPECT_EQ (width.colour2, 0xff8bb9e7u);
    // Velocity keeps its fixed ramp whatever is set for it.
    microscope.setHeatRamp (MicroscopeComponent::velocityHeat, width);
    // The ramp passed in has a high2 of 1.5e-4, so reading 0.4 shows that the call was ignored
    // rather than stored.
    EXPECT_EQ (microscope.getHeatRamp (MicroscopeComponent::velocityHeat).high2, 0.4f);
}

TEST_F (Microscope, ZoomStaysInItsRangeAndAChangeRefreshesTheView)
{
    struct Case
    {
        float requested, expected;
    };

    // The range is 10 to 16384, and the order of the rows matters. NaN leaves the zoom alone, so
    // its row expects the 16384 of the row before, while infinity is clamped to that same value.
    const Case cases[] = {
        { 700.0f, 700.0f },
        { 5.0f, 10.0f },
        { 20000.0f, 16384.0f },
        { std::numeric_limits<float>::quiet_NaN(), 16384.0f }, // ignored
        { std::numeric_limits<float>::infinity(), 16384.0f },
        { 32.0f, 32.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        microscope.setZoom (c.requested);
        EXPECT_EQ (microscope.getZoom(), c.expected);
        // The scale must follow at once, without a call to refresh: zoom 700 gives 548 * 700 /
        // 4000 = 95.9 pixels per millimetre.
        EXPECT_FLOAT_EQ (microscope.getPixelsPerMm(), 548.0f * c.expected / 4000.0f);
    }
}

TEST_F (Microscope, WheelZoomsInOnlyForAnUpwardTurn)
{
    struct Case
    {
        float deltaX, deltaY;
        float factor;
    };

    // Only a positive deltaY zooms in, from 100 to 120. A deltaY of zero counts as a turn down and
    // gives 83.3, even when deltaX is positive.
    const Case cases[] = {
        { 0.0f, MouseEvents::notchDeltaY, 1.2f },
        { 0.0f, -MouseEvents::notchDeltaY, 1.0f / 1.2f },
        { 0.0f, 0.0f, 1.0f / 1.2f },
        { MouseEvents::notchDeltaY, 0.0f, 1.0f / 1.2f }, // a sideways scroll
    };

    for (const auto& c : cases)
    {
        microscope.setZoom (100.0f);
        auto wheel = MouseEvents::wheel (c.deltaY);
        wheel.deltaX = c.deltaX;
        microscope.mouseWheelMove (MouseEvents::make (microscope, { 10.0f, 10.0f }), wheel);
        EXPECT_FLOAT_EQ (microscope.getZoom(), 100.0f * c.factor) << c.deltaX << ", " << c.deltaY;
    }

    // At the upper end a further turn would ask for 16384 * 1.2 = 19660.8, and the clamp holds the
    // zoom where it is.
    microscope.setZoom (16384.0f);
    microscope.mouseWheelMove (MouseEvents::make (microscope, {}), MouseEvents::wheel (1.0f));
    EXPECT_EQ (microscope.getZoom(), 16384.0f);
}

TEST_F (Microscope, MagnificationIsReckonedOnTheDisplaysDensity)
{
    const auto display = displayPixelsPerMm();
    ASSERT_GT (display, 0.0f);
    microscope.refresh (false, false);
    EXPECT_FLOAT_EQ (microscope.getDisplayPixelsPerMm(), display);
    // Magnification is the view's pixels per millimetre over the display's. At zoom 32 the view
    // has 4.384, which on a display of 3.78 is a magnification of about 1.16.
    EXPECT_FLOAT_EQ (microscope.getMagnification(), 548.0f * 32.0f / 4000.0f / display);

    // The "I" button's zoom gives a true magnification of 203.
    const auto zoom = microscope.zoomForMagnification (203.0f);
    EXPECT_FLOAT_EQ (zoom, display * 4000.0f * 203.0f / 548.0f);
    // The way back to 203 works only while the zoom lies within the range setZoom allows. On a
    // display of 3.78 pixels per millimetre it is about 5600.
    microscope.setZoom (zoom);
    EXPECT_NEAR (microscope.getMagnification(), 203.0f, 0.01f);
}

TEST_F (Microscope, FitZoomShowsTheWholeDiscAtEachScale)
{
    // Without a disc there is nothing to fit: the zoom stays.
    EXPECT_EQ (microscope.fitZoom(), 32.0f);

    microscope.setDiscDiameter (300.0f);

    for (const auto scale : { 1.0f, 1.25f, 1.5f })
    {
        SCOPED_TRACE (scale);
        microscope.setUiScale (scale);
        const auto fit = microscope.fitZoom();
        // The disc's diameter is scaled, rounded to a whole number and given a margin of 2 before
        // the width is divided by it. Scale 1 gives 548 / 302 / 0.15 = 12.1, scale 1.25 gives 548
        // / 377 / 0.15 = 9.69.
        EXPECT_FLOAT_EQ (fit, 548.0f / ((float) (int) (300.0f * scale + 0.5f) + 2.0f) / 0.15f);

        // At scales 1.25 and 1.5 the fit is below 10, so setZoom raises it to 10. That is still
        // under 2 / 0.15 = 13.3, and the whole disc stays visible.
        microscope.setZoom (fit);
        EXPECT_TRUE (microscope.isWholeDiscVisible());
        microscope.setZoom (14.0f); // just past 2 / radius: the rim leaves the view
        EXPECT_FALSE (microscope.isWholeDiscVisible());
    }
}

TEST_F (Microscope, WholeDiscViewAndDiscModeOverrideTargetsButKeepUserValues)
{
    auto& camera = microscope.getCamera();
    microscope.setDiscSize (2);
    microscope.setDiscDiameter (300.0f);
    microscope.setZoom (10.0f);
    ASSERT_TRUE (microscope.isWholeDiscVisible());

    // A setter stores the user's value even while the view overrides it. The target is what the
    // camera heads for, so both are checked: with the whole disc visible, the light goes to 95
    // instead of 30 and the radius to 0 instead of 0.1.
    microscope.setLightAngle (30.0f);
    microscope.setCameraRadius (0.1f);
    EXPECT_EQ (camera.lightAngle.getUserValue(), 30.0);
    EXPECT_EQ (camera.lightAngle.getTarget(), 95.0);
    EXPECT_FLOAT_EQ ((float) camera.cameraRadius.getUserValue(), 0.1f);
    EXPECT_EQ (camera.cameraRadius.getTarget(), 0.0);
    EXPECT_EQ (camera.lightElevation.getTarget(), 1.2);

    // Closer in, the user's values come back as targets.
    microscope.setZoom (700.0f);
    EXPECT_EQ (camera.lightAngle.getTarget(), 30.0);
    EXPECT_FLOAT_EQ ((float) camera.cameraRadius.getTarget(), 0.1f);
    EXPECT_EQ (camera.lightElevation.getTarget(), 0.46);

    // The disc model lights the whole disc whatever the zoom.
    microscope.setGrooveMode (false);
    // The disc model overrides the light but not the camera's radius: at zoom 700 the whole disc
    // is not visible, so the radius target stays at the user's 0.1.
    microscope.refresh (true, false);
    EXPECT_EQ (camera.lightAngle.getTarget(), 95.0);
    EXPECT_FLOAT_EQ ((float) camera.cameraRadius.getTarget(), 0.1f);
}

TEST_F (Microscope, AnglesAndRadiusAreClampedAndCtrlMakesTheCameraJump)
{
    auto& camera = microscope.getCamera();
    microscope.setDiscDiameter (175.0f);
    microscope.setZoom (700.0f);

    struct AngleCase
    {
        float requested, expected;
    };

    // The view angle is limited to -pi / 2 at one end and 0.349 radians, or 20 degrees, at the
    // other. Unlike the whole-disc override, the clamp also applies to the stored user value.
    for (const auto& c : { AngleCase { -0.5f, -0.5f }, AngleCase { -2.0f, -1.5707964f }, AngleCase { 1.0f, 0.34906584f } })
    {
        microscope.setViewAngle (c.requested);
        EXPECT_FLOAT_EQ ((float) camera.viewAngle.getTarget(), c.expected);
        EXPECT_FLOAT_EQ ((float) camera.viewAngle.getUserValue(), c.expected);
    }

    // NaN is ignored, so the target is still the upper limit that the last case above left.
    microscope.setViewAngle (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ ((float) camera.viewAngle.getTarget(), 0.34906584f);

    // A 7-inch disc's programme lies between radii 48.7 and 84.15 mm.
    struct RadiusCase
    {
        float requested, expected;
    };

    for (const auto& c : { RadiusCase { 0.06f, 0.06f }, RadiusCase { 0.01f, 0.0487f }, RadiusCase { 0.2f, 0.08415f } })
    {
        microscope.setCameraRadius (c.requested);
        EXPECT_FLOAT_EQ ((float) camera.cameraRadius.getTarget(), c.expected);
    }

    // Without Ctrl a setter moves only the target, and the current value stays where it was.
    const auto before = camera.cameraRadius.getCurrentValue();
    microscope.setCameraRadius (0.07f);
    EXPECT_EQ (camera.cameraRadius.getCurrentValue(), before);

    holdCtrl (true);
    // The target is already 0.07 from the call above. The current value must jump all the same, so
    // a setter may not return early just because the target is unchanged.
    microscope.setCameraRadius (0.07f);
    microscope.setDiscRotation (1.0);
    EXPECT_FLOAT_EQ ((float) camera.cameraRadius.getCurrentValue(), 0.07f);
    EXPECT_DOUBLE_EQ (camera.discRotation.getCurrentValue(), 1.0 - quarterTurn);
    // Asking clears the answer: the first call reports the jump and the second finds nothing new.
    // A further call to isMoving before these two would make the first check fail.
    EXPECT_TRUE (camera.cameraRadius.isMoving()); // the jump is reported once
    EXPECT_FALSE (camera.cameraRadius.isMoving());
}

TEST_F (Microscope, ViewTimePlacesTheCameraOverTheRecordOfThatTime)
{
    auto& camera = microscope.getCamera();
    microscope.setDiscSize (2);
    microscope.setDiscDiameter (300.0f);
    microscope.setZoom (700.0f);

    // Without records nothing moves.
    microscope.setViewTime (3.0, 6.0);
    EXPECT_EQ (microscope.getViewTime(), 0.0);

    const auto groove = grooveFixture();
    microscope.setGrooveData (groove.data(), (int) groove.size(), 100.0);

    struct Case
    {
        double t, whole;
        int record;
    };

    // With t = 3 of 6 the nearest of the ten records is number 5, and the camera goes to number 6.
    // At the end there is no record further on, so the index stops at 9. A length of zero or less
    // takes record 0 and avoids the division, yet the view time is stored as given.
    const Case grooveCases[] = {
        { 6.0, 6.0, 9 }, // the end takes the last record
        { 0.0, 6.0, 1 }, // one record on from the nearest
        { 3.0, 6.0, 6 },
        { 2.0, 0.0, 0 }, // no length: the first record
        { 2.0, -1.0, 0 },
    };

    for (const auto& c : grooveCases)
    {
        SCOPED_TRACE (juce::String (c.t) + " of " + juce::String (c.whole));
        microscope.setViewTime (c.t, c.whole);
        const auto& record = groove[(size_t) c.record];
        EXPECT_EQ (microscope.getViewTime(), c.t);
        EXPECT_FLOAT_EQ ((float) camera.cameraRadius.getTarget(), (float) record.baseRadius);
        // The phase is narrowed to float before it is multiplied, and the comparison in double
        // precision notices that. Record 6, with phase 0.59, gives -2 pi * 0.59 - pi / 2, about
        // -5.28.
        EXPECT_DOUBLE_EQ (camera.discRotation.getTarget(), -twoPi * (float) record.phase - quarterTurn);
    }

    // The disc model: blocks by time, the disc turned by time at the disc's speed.
    std::vector<CoarseRecord> coarse (20);

    for (size_t i = 0; i < coarse.size(); ++i)
        coarse[i].centreRadius = 0.14 - 0.001 * (double) i;

    microscope.setGrooveMode (false);
    microscope.setRpm (45.0);
    microscope.setCoarseData (coarse.data(), (int) coarse.size());

    // There is no step to the next record here: 4.99 of 10 takes block 9 of the twenty, and the
    // end is held at block 19.
    const Case discCases[] = {
        { 10.0, 10.0, 19 },
        { 4.99, 10.0, 9 },
        { 0.0, 10.0, 0 },
        { 4.0, 0.0, 0 },
    };

    for (const auto& c : discCases)
    {
        SCOPED_TRACE (juce::String (c.t) + " of " + juce::String (c.whole) + " (disc)");
        microscope.setViewTime (c.t, c.whole);
        EXPECT_FLOAT_EQ ((float) camera.cameraRadius.getTarget(), (float) coarse[(size_t) c.record].centreRadius);
        // At 45 RPM a turn takes 60 / 45 = 1.333 seconds, so t = 4 is three full turns. The
        // rotation follows the time alone, which is why the case with no length still turns the
        // disc.
        EXPECT_NEAR (camera.discRotation.getTarget(), -twoPi * c.t / (60.0 / 45.0) - quarterTurn, 1e-12);
    }
}

TEST_F (Microscope, ReadOutsAtARecord)
{
    // Four records a revolution: 60 RPM at 4 records a second.
    microscope.setRpm (60.0);
    microscope.setSampleRate (4.0);

    {
        const auto none = microscope.getGrooveValuesAt (3);
        EXPECT_EQ (none.width, 0.0);
        EXPECT_FALSE (none.hasLand);
        // Both start at 1 so that the check for 0 shows the call writes its result even when it
        // returns false.
        double first = 1.0, last = 1.0;
        EXPECT_FALSE (microscope.getRadialRange (first, last));
        EXPECT_EQ (first, 0.0);
    }

    // Inner and outer wall, phase, centre: the walls step out 10 um a record.
    std::vector<GrooveRecord> groove;

    for (int i = 0; i < 6; ++i)
        groove.push_back ({ 0.1 + 1e-5 * i, 0.10006 + 2e-5 * i, 0.25 * i, 0.10002 + 1e-5 * i });

    microscope.setGrooveData (groove.data(), (int) groove.size(), 0.0);

    struct Case
    {
        int index;
        double width, excursion, velocity;
        bool hasLand;
        double land;
    };

    // Record 3 has walls at 0.10003 and 0.10012. Its width is 9e-5, and its excursion is the
    // middle, 0.100075, less the base radius 0.10005, so 2.5e-5. Velocity is the outer wall's step
    // of 2e-5 times 4 records a second, and 0 at record 0, which has no predecessor. Land is the
    // inner wall four records earlier less this outer wall: at record 4, 0.1 - 0.10014 = -1.4e-4,
    // negative because these grooves overlap.
    const Case cases[] = {
        { 0, 6e-5, 1e-5, 0.0, false, 0.0 },
        { 3, 9e-5, 2.5e-5, 2e-5 * 4.0, false, 0.0 }, // a revolution not yet behind
        { 4, 1e-4, 3e-5, 8e-5, true, 0.1 - (0.10006 + 8e-5) }, // land to the groove a revolution earlier
        { 9, 1.1e-4, 3.5e-5, 8e-5, true, 0.10001 - (0.10006 + 1e-4) }, // clamped to the last
        { -3, 6e-5, 1e-5, 0.0, false, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        const auto values = microscope.getGrooveValuesAt (c.index);
        EXPECT_NEAR (values.width, c.width, 1e-12);
        EXPECT_NEAR (values.excursion, c.excursion, 1e-12);
        EXPECT_NEAR (values.velocity, c.velocity, 1e-9);
        EXPECT_EQ (values.hasLand, c.hasLand);
        EXPECT_NEAR (values.land, c.land, 1e-12);
    }

    double first = 0.0, last = 0.0;
    // The range is given in record order and not sorted: here it runs outwards, while the coarse
    // records below give 0.14 first and 0.13 last.
    ASSERT_TRUE (microscope.getRadialRange (first, last));
    EXPECT_EQ (first, groove.front().baseRadius);
    EXPECT_EQ (last, groove.back().baseRadius);

    // The disc model: the larger excursion of the two walls; a land of -1 is none.
    std::vector<CoarseRecord> coarse { { 0.14, -3e-5, 2e-5, 7e-5, 0.12, 1.5e-5 }, { 0.13, 1e-5, -4e-5, 8e-5, 0.2, CoarseRecord::noLand } };
    microscope.setGrooveMode (false);
    microscope.setCoarseData (coarse.data(), (int) coarse.size());

    // Indices outside the data are clamped as for the groove: -4 reads block 0 and 7 reads block
    // 1. Excursion compares magnitudes, so -3e-5 against 2e-5 reads as 3e-5.
    const auto atStart = microscope.getCoarseValuesAt (-4);
    EXPECT_EQ (atStart.radius, 0.14);
    EXPECT_EQ (atStart.excursion, 3e-5);
    EXPECT_EQ (atStart.velocity, 0.12);
    EXPECT_TRUE (atStart.hasLand);
    EXPECT_EQ (atStart.land, 1.5e-5);

    const auto atEnd = microscope.getCoarseValuesAt (7);
    EXPECT_EQ (atEnd.excursion, 4e-5);
    EXPECT_EQ (atEnd.width, 8e-5);
    EXPECT_FALSE (atEnd.hasLand);

    ASSERT_TRUE (microscope.getRadialRange (first, last));
    EXPECT_EQ (first, 0.14);
    EXPECT_EQ (last, 0.13);
}

TEST_F (Microscope, GrooveMeshStepFollowsTheDetailOrElseTheZoom)
{
    struct ZoomCase
    {
        float zoom;
        int step;
    };

    for (const auto& c : { ZoomCase { 10.0f, 1638 }, ZoomCase { 32.0f, 511 }, ZoomCase { 700.0f, 23 }, ZoomCase { 5000.0f, 1 }, ZoomCase { 16384.0f, 1 } })
    {
        SCOPED_TRACE (c.zoom);
        EXPECT_EQ (MicroscopeComponent::meshStepForZoom (c.zoom), c.step);

        // A detail that is no choice takes the step the last refresh worked out.
        microscope.setMeshDetail (-1);
        microscope.setZoom (c.zoom);
        EXPECT_EQ (microscope.getGrooveMeshStep(), c.step);
    }

    // The zoom is still 16384, whose own step is 1. Detail 0 giving 5 therefore shows that a valid
    // detail takes precedence over the zoom.
    for (int detail = 0; detail < 5; ++detail)
    {
        microscope.setMeshDetail (detail);
        EXPECT_EQ (microscope.getGrooveMeshStep(), 5 - detail);
    }
}

TEST_F (Microscope, SecondsInViewIsTheGrooveAlongTheCentreLine)
{
    microscope.setDiscSize (2);
    microscope.setDiscDiameter (300.0f);
    microscope.setZoom (700.0f);
    holdCtrl (true); // the camera stands where it is sent
    microscope.setCameraRadius (0.1f);
    microscope.refresh (true, false);

    // Close in, the view's height is a chord at the camera's radius: the groove under it is the
    // angle that chord spans.
    const auto viewHeight = 479.0 / (548.0 * 700.0 / 4000.0 * 1000.0) * 3.9;
    const auto expected = 2.0 * std::atan (viewHeight / 2.0 / 0.1) / twoPi * (60.0 / (100.0 / 3.0));
    EXPECT_NEAR (microscope.secondsInView(), expected, expected * 1e-5);

    // Far out, the view reaches past the centre: half a revolution.
    microscope.setZoom (10.0f);
    // A turn at 33 1/3 RPM takes 1.8 seconds, so half of one is 0.9.
    EXPECT_NEAR (microscope.secondsInView(), 0.9, 1e-6);
}

TEST_F (Microscope, AnEmptyViewKeepsTheNumbersOfTheLastOne)
{
    microscope.setDiscDiameter (300.0f);
    microscope.setZoom (700.0f);
    const auto pixels = microscope.getPixelsPerMm();
    const auto magnification = microscope.getMagnification();
    const auto seconds = microscope.secondsInView();

    // Each rectangle lacks one dimension. The second still has its full width, from which a scale
    // could be worked out, but the numbers have to stay as they were for it too.
    for (const auto bounds : { juce::Rectangle<int> (7, 6, 0, 479), juce::Rectangle<int> (7, 6, 548, 0) })
    {
        microscope.setBounds (bounds);
        microscope.setZoom (1000.0f);
        EXPECT_EQ (microscope.getPixelsPerMm(), pixels);
        EXPECT_EQ (microscope.getMagnification(), magnification);
        EXPECT_EQ (microscope.secondsInView(), seconds);
        // The zoom for a magnification is divided by the view's width, so a width of 0 taken at
        // face value would give infinity.
        EXPECT_TRUE (std::isfinite (microscope.zoomForMagnification (203.0f)));
        // Puts the zoom back so that the next rectangle also sees a real change from 700 to 1000.
        microscope.setZoom (700.0f);
    }
}

TEST_F (Microscope, DataSettersIgnoreValuesThatAreNotPositive)
{
    microscope.setDiscDiameter (250.0f);
    // The diameter is given in millimetres and the radius read in metres: 250 becomes 0.125.
    EXPECT_FLOAT_EQ (microscope.getDiscRadius(), 0.125f);
    EXPECT_TRUE (microscope.areStaticMeshesDirty());

    // Infinity is refused as well, although it is positive. NaN and infinity survive the cast to
    // float, so the diameter gets the same four cases.
    for (const auto bad : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        SCOPED_TRACE (bad);
        microscope.setRpm (bad);
        microscope.setSampleRate (bad);
        microscope.setDiscDiameter ((float) bad);
        EXPECT_EQ (microscope.getRpm(), 100.0 / 3.0);
        EXPECT_EQ (microscope.getSampleRate(), 44100.0);
        EXPECT_FLOAT_EQ (microscope.getDiscRadius(), 0.125f);
    }
}

TEST_F (Microscope, PointerEventsReachEveryListenerLastAddedFirst)
{
    std::vector<juce::String> log;
    MicroscopeListenerLog first (log, "first"), second (log, "second");
    microscope.addListener (&first);
    microscope.addListener (&second);
    // Adding a listener twice must neither call it twice nor move it to the front, and a null
    // listener is ignored. The log therefore holds two entries for each event, with the second
    // listener first.
    microscope.addListener (&first);
    microscope.addListener (nullptr);

    microscope.mouseDown (MouseEvents::make (microscope, { 5.0f, 5.0f }));
    microscope.mouseDrag (MouseEvents::make (microscope, { 5.0f, 9.0f }, {}, true));
    EXPECT_EQ (log, (std::vector<juce::String> { "second down", "first down", "second drag", "first drag" }));

    // The listeners are locals and are destroyed before the fixture's view, so they are taken off
    // while they still exist.
    microscope.removeListener (&first);
    microscope.removeListener (&second);
}

TEST_F (Microscope, AViewHasTheGlDriverLoadedOnAThreadOfItsOwn)
{
    // JUCE would load it on the message thread, holding the display lock, when the view is
    // first shown. The fixture's view has started the load.
    ASSERT_TRUE (turnUntil ([] {}, []
                            { return GlDriverPreload::hasFinished(); }));
    EXPECT_GT (GlDriverPreload::getConfigCount(), 0);
    // A default id means that no thread was recorded. It would also differ from this thread's id,
    // so without this check the next one could pass with nothing loaded.
    EXPECT_NE (GlDriverPreload::getLoadingThread(), std::thread::id());
    EXPECT_NE (GlDriverPreload::getLoadingThread(), std::this_thread::get_id());
    EXPECT_TRUE (GlDriverPreload::hasPreparedJucesConnection()) << "JUCE's connection has its first context behind it";
}

TEST_F (Microscope, BothMeshesAreBuiltOnTheBuildersThread)
{
    // The disc model of a side of hours takes long to build: like the groove's, its build
    // leaves the message thread at once and runs on the builder's thread, held here by the gate.
    const Watchdog watchdog;
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    std::vector<std::thread::id> builders;

    // Builds the fixture's own sizing asked for end first.
    while (microscope.isMeshBuildPending())
        std::this_thread::yield();

    // Each build records its thread, wakes the test and then waits until the gate is open. The
    // lock guards both the list and the flag. The function refers to locals of this test, so it is
    // taken out again before they go.
    microscope.setMeshBuildGate ([&]
                                 {
                                     std::unique_lock<std::mutex> lock (mutex);
                                     builders.push_back (std::this_thread::get_id());
                                     changed.notify_all();
                                     changed.wait (lock, [&] { return open; }); });

    std::vector<CoarseRecord> coarse (2000, { 0.14, -3e-5, 2e-5, 7e-5, 0.12, 1.5e-5 });
    const auto groove = grooveFixture();
    microscope.setCoarseData (coarse.data(), (int) coarse.size());
    microscope.setGrooveData (groove.data(), (int) groove.size(), 0.0);

    // Both builds are requested while the gate is shut. The first cannot finish before it opens,
    // so the pending checks do not depend on how fast either thread runs.
    for (const auto groovesShown : { false, true })
    {
        microscope.setGrooveMode (groovesShown);
        microscope.refresh (true, true);
        EXPECT_TRUE (microscope.isMeshBuildPending()) << (groovesShown ? "groove" : "disc");
    }

    {
        std::unique_lock<std::mutex> lock (mutex);
        // Waits until a build has reached the gate before opening it. The condition is tested
        // under the lock, so a build that arrived earlier is not missed.
        changed.wait (lock, [&]
                      { return ! builders.empty(); });
        open = true;
        changed.notify_all();
    }

    while (microscope.isMeshBuildPending())
        std::this_thread::yield();

    microscope.setMeshBuildGate ({});
    // The list is read without the lock because no build is pending any more. Two entries with one
    // id show that both models were built, one after the other, on the same thread.
    ASSERT_EQ (builders.size(), 2u);
    EXPECT_NE (builders[0], std::this_thread::get_id());
    EXPECT_EQ (builders[1], builders[0]);
}

TEST_F (Microscope, EachOverlayRepaintLeavesWhatAWholeRepaintWould)
{
    // The overlay is painted anew only where a repaint reaches; whatever changes in between,
    // it must read as the overlay of the current state painted whole.
    microscope.setDiscSize (2);
    microscope.setDiscDiameter (300.0f);
    microscope.setZoom (2000.0f);
    microscope.repaintOverlay();

    // Returns the number of differing pixels, so 0 means a match. It also leaves the overlay
    // painted whole, which gives the next change a complete image to start from.
    const auto matchesAWholeRepaint = [this]
    {
        // A juce::Image is a handle to shared pixels. Without a real copy the whole repaint would
        // overwrite these pixels too, and the comparison would find no difference whatever had
        // been painted.
        const auto renewed = microscope.getPaintedOverlay().createCopy();
        microscope.setEncipheredText (EncipheredText::plainText()); // paints it whole
        const auto whole = microscope.getPaintedOverlay();
        int different = 0;

        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
                different += renewed.getPixelAt (x, y) != whole.getPixelAt (x, y) ? 1 : 0;

        return different;
    };

    // The changes build on one another, so their order matters: the zoom without a reticle needs
    // the entry before it to have removed the reticle, and the ruler then appears at that new
    // zoom.
    const std::pair<const char*, std::function<void()>> changes[] = {
        { "zoom", [this]
          { microscope.setZoom (20.0f); } },
        { "units", [this]
          { microscope.setImperialUnits (true); } },
        { "hair cross", [this]
          { microscope.setReticleMode (MicroscopeOverlay::hairCross); } },
        { "no reticle", [this]
          { microscope.setReticleMode (MicroscopeOverlay::none); } },
        { "zoom without a reticle", [this]
          { microscope.setZoom (3000.0f); } },
        { "ruler", [this]
          { microscope.setReticleMode (MicroscopeOverlay::ruler); } },
    };

    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE (name);
        // Here a handle is enough, since it is the identity of the pixel data that is compared.
        // Holding it also keeps that data alive, so a new image cannot turn up at the same
        // address.
        const auto before = microscope.getPaintedOverlay();
        change();

        // Painted into the same image: only the strip and the band were renewed.
        EXPECT_EQ (microscope.getPaintedOverlay().getPixelData(), before.getPixelData());
        EXPECT_EQ (matchesAWholeRepaint(), 0);
    }
}
