#include "MicroscopeView.h"
#include "gui/inspection/microscope/EncipheredText.h"

#include <cmath>

namespace
{
constexpr double fullTurn = juce::MathConstants<double>::twoPi;

float brightness (juce::Colour c)
{
    return (float) (c.getRed() + c.getGreen() + c.getBlue()) / 3.0f;
}

/** A groove of constant width on a spiral of 0.1 mm pitch, starting at the given radius, at the
    default data rate and speed.
*/
std::vector<GrooveRecord> spiralGroove (double startRadius, double seconds, double width = 6e-5)
{
    const auto rate = 44100.0, revolutionsPerSecond = MicroscopeComponent::defaultRpm / 60.0;
    std::vector<GrooveRecord> records ((size_t) (seconds * rate));

    for (size_t i = 0; i < records.size(); ++i)
    {
        const auto revolutions = (double) i / rate * revolutionsPerSecond;
        const auto radius = startRadius - 1e-4 * revolutions;
        records[i] = { radius - width / 2.0, radius + width / 2.0, revolutions - std::floor (revolutions), radius };
    }

    return records;
}

using MicroscopeRender = MicroscopeView;
} // namespace

TEST_F (MicroscopeRender, AStillViewAsksForNoFrameAndAMoveOnlyUntilItArrives)
{
    microscope.setDiscDiameter (300.0f);
    const auto shown = show();
    EXPECT_FALSE (shown.askedForAnother);
    takeFrames();

    // A frame asked for from outside draws once and asks for nothing more.
    const auto again = frameAfter();
    auto drawn = takeFrames();
    ASSERT_EQ (drawn.size(), 1u);
    EXPECT_FALSE (drawn[0].askedForAnother);
    EXPECT_EQ (again.number, shown.number + 1);

    // A tilt animates over frames, each asking for the next, then the view is still again.
    frameAfter ([this]
                { microscope.setViewAngle (-0.5f); });
    drawn = takeFrames();
    ASSERT_GT (drawn.size(), 2u);

    for (size_t i = 0; i + 1 < drawn.size(); ++i)
        EXPECT_TRUE (drawn[i].askedForAnother) << i;

    EXPECT_FALSE (drawn.back().askedForAnother);
    EXPECT_NEAR (microscope.getCamera().viewAngle.getCurrent(), -0.5f, 1e-4f);
}

TEST_F (MicroscopeRender, LabelRadiusFollowsTheDiscSize)
{
    // The label's mesh ends half a millimetre inside its radius; the label is bright where
    // the lit lacquer is dark.
    struct Case
    {
        int size;
        float diameter, labelRadius;
    };

    const Case cases[] = {
        { 2, 300.0f, 0.05f },
        { 1, 250.0f, 0.045f },
        { 0, 175.0f, 0.045f },
    };

    microscope.setZoom (150.0f);
    show();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.diameter);
        const auto frame = frameAfter ([&]
                                       {
                                           microscope.setDiscSize (c.size);
                                           microscope.setDiscDiameter (c.diameter);
                                           microscope.setCameraRadius (0.0f); // the inner end of the programme
                                           microscope.snapAnimation(); });

        const auto label = frame.at (frame.projectWorld ({ 0.95f * c.labelRadius, 0.0f, 0.0f }));
        const auto lacquer = frame.at (frame.projectWorld ({ c.labelRadius + 0.001f, 0.0f, 0.0f }));
        EXPECT_GT (brightness (label), brightness (lacquer) + 60.0f) << label.toDisplayString (false) << " " << lacquer.toDisplayString (false);
    }
}

TEST_F (MicroscopeRender, TheGrooveAtTheViewTimeLiesUnderTheReticle)
{
    const auto groove = spiralGroove (0.1, 0.5);
    auto away = groove; // the same groove 5 mm further out, out of the view

    for (auto& record : away)
    {
        record.innerWall += 0.005;
        record.outerWall += 0.005;
        record.baseRadius += 0.005;
    }

    microscope.setDiscSize (2);
    microscope.setDiscDiameter (300.0f);
    microscope.setZoom (2000.0f); // 2 mm across: the groove is 60 um, about 10 pixels wide
    microscope.setGrooveData (groove.data(), (int) groove.size(), 0.0);
    show();

    for (const auto seconds : { 0.1, 0.25, 0.4 })
    {
        SCOPED_TRACE (seconds);
        const auto withGroove = frameAfter ([&]
                                            {
                                                microscope.setGrooveData (groove.data(), (int) groove.size(), 0.0);
                                                microscope.refresh (true, true);
                                                microscope.setViewTime (seconds, 0.5);
                                                microscope.snapAnimation(); });
        const auto without = frameAfter ([&]
                                         {
                                             microscope.setGrooveData (away.data(), (int) away.size(), 0.0);
                                             microscope.refresh (true, true); });

        const auto centre = withGroove.centre();
        EXPECT_GT (colourDistance (withGroove.at (centre), without.at (centre)), 20);

        // Across the groove, a sixth of a millimetre to either side, only the lacquer.
        for (const auto dx : { -27, 27 })
            EXPECT_LE (colourDistance (withGroove.at (centre.translated (dx, 0)), without.at (centre.translated (dx, 0))), 2) << dx;
    }
}

TEST_F (MicroscopeRender, WireframeDrawsTheGrooveAsLines)
{
    const auto groove = spiralGroove (0.1, 0.5);
    microscope.setDiscSize (2);
    microscope.setDiscDiameter (300.0f);
    microscope.setZoom (8000.0f); // half a millimetre across: each wall about 17 pixels wide
    microscope.setGrooveData (groove.data(), (int) groove.size(), 0.0);
    microscope.setViewTime (0.25, 0.5);
    microscope.snapAnimation();
    show();

    const auto frameWith = [&] (bool wireframe, const GrooveRecord* records)
    {
        return frameAfter ([&]
                           {
                               microscope.setWireframe (wireframe);
                               microscope.setGrooveData (records, records != nullptr ? (int) groove.size() : 0, 0.0);
                               microscope.refresh (true, true); });
    };

    // The share of the walls' inner pixels, away from their edges, that show what lies under
    // the groove.
    const auto wallsOpen = [&] (bool wireframe)
    {
        const auto drawn = frameWith (wireframe, groove.data());
        const auto under = frameWith (wireframe, nullptr);
        int open = 0, all = 0;

        for (int y = 10; y < height - 10; ++y)
        {
            for (const auto side : { -1, 1 })
            {
                for (int dx = 5; dx <= 15; ++dx, ++all)
                {
                    const juce::Point<int> p (width / 2 + side * dx, y);
                    open += colourDistance (drawn.at (p), under.at (p)) <= 2 ? 1 : 0;
                }
            }
        }

        return (double) open / all;
    };

    EXPECT_LT (wallsOpen (false), 0.02);
    EXPECT_GT (wallsOpen (true), 0.6);
}

TEST_F (MicroscopeRender, WireframeLeavesTheSpindleFilled)
{
    // The spindle, seen from above in a view of the whole 7-inch disc. The main lights, which
    // the wireframe dims, are dark here, so the filled spindle looks the same in both modes.
    microscope.setBounds (0, 0, 640, 480);
    microscope.setLightColours (juce::Colours::black, juce::Colours::black);
    microscope.setDiscSize (0);
    microscope.setDiscDiameter (175.0f);
    microscope.setZoom (22.0f);
    show();

    const auto spindleFrame = [&] (bool wireframe)
    {
        return frameAfter ([&]
                           { microscope.setWireframe (wireframe); });
    };

    const auto filled = spindleFrame (false);
    const auto lines = spindleFrame (true);
    ASSERT_TRUE (microscope.isWholeDiscVisible());
    const auto centre = filled.projectWorld ({ 0.0f, 0.0f, 0.0f });
    const auto edge = filled.projectWorld ({ 0.0025f, 0.0f, 0.0f }).x - centre.x;
    ASSERT_GT (edge, 6);
    int different = 0;

    for (int y = -edge; y <= edge; ++y)
        for (int x = -edge; x <= edge; ++x)
            if (x * x + y * y <= edge * edge)
                different += colourDistance (filled.at (centre.translated (x, y)), lines.at (centre.translated (x, y))) > 2 ? 1 : 0;

    EXPECT_EQ (different, 0);
}

TEST_F (MicroscopeRender, DiscModeColoursTheChosenQuantityAfterASwitchWithTheContextAlive)
{
    // A 12-inch side at 1 mm a revolution with the same values everywhere: excursion 0.1 mm,
    // width 1 mm, velocity 1 m/s, land 0.5 mm.
    std::vector<CoarseRecord> side;
    const auto perRevolution = 60.0 / MicroscopeComponent::defaultRpm * 195.0;

    for (int i = 0; i < (int) (80 * perRevolution); ++i)
        side.push_back ({ 0.14 - 0.001 * i / perRevolution, -1e-4, 1e-4, 1e-3, 1.0, 5e-4 });

    // Each page ramp puts its value in another band; velocity has its own ramp, orange at 1 m/s.
    microscope.setHeatRamp (MicroscopeComponent::excursionHeat, { 0.0f, 2e-5f, 2e-5f, 5e-5f, 0xffff0000, 0xff00ff00, 0xff0000ff });
    microscope.setHeatRamp (MicroscopeComponent::widthHeat, { 2e-3f, 3e-3f, 3e-3f, 4e-3f, 0xffff00ff, 0xff00ff00, 0xff0000ff });
    microscope.setHeatRamp (MicroscopeComponent::landHeat, { 1e-4f, 2e-4f, 8e-4f, 9e-4f, 0xffff0000, 0xff00ffff, 0xff0000ff });

    const auto shaded = [] (juce::uint32 argb)
    {
        const auto channel = [] (juce::uint8 c)
        { return (juce::uint8) juce::roundToInt (255.0 * std::pow (c / 255.0, 1.0 / 2.2)); };
        const juce::Colour colour (argb);
        return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()));
    };

    struct Case
    {
        int mode;
        juce::Colour expected;
    };

    const Case cases[] = {
        { MicroscopeComponent::excursionHeat, juce::Colour (0, 0, 255) },
        { MicroscopeComponent::widthHeat, juce::Colour (255, 0, 255) },
        { MicroscopeComponent::velocityHeat, shaded (MicroscopeComponent::velocityRamp.colour2) },
        { MicroscopeComponent::landHeat, juce::Colour (0, 255, 255) },
    };

    microscope.setDiscSize (2);
    microscope.setDiscDiameter (300.0f);
    microscope.setZoom (10.0f);
    const auto groove = show();
    const juce::Vector3D<float> probes[] = { { 0.1f, 0.0f, 0.0f }, { -0.1f, 0.0f, 0.0f }, { 0.0f, 0.09f, 0.0f } };

    // The page's switch: the view starts afresh in the other mode, on the same context.
    const auto disc = frameAfter ([&]
                                  {
                                      microscope.setGrooveMode (false);
                                      microscope.setSampleRate (195.0);
                                      microscope.setCoarseData (side.data(), (int) side.size());
                                      microscope.resetAnimation();
                                      microscope.snapAnimation();
                                      microscope.refresh (false, true); });
    EXPECT_GT (colourDistance (disc.at (disc.projectWorld (probes[0])), groove.at (groove.projectWorld (probes[0]))), 100);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        const auto frame = frameAfter ([&]
                                       { microscope.setHeatMapMode (c.mode); });

        for (const auto& probe : probes)
        {
            const auto colour = frame.at (frame.projectWorld (probe));
            EXPECT_LE (colourDistance (colour, c.expected), 2) << colour.toDisplayString (false) << " at " << probe.x << ", " << probe.y;
        }
    }
}

TEST_F (MicroscopeRender, ABrokenShaderTextKeepsTheProgramBuiltBeforeIt)
{
    const auto groove = spiralGroove (0.1, 0.5);
    microscope.setDiscSize (2);
    microscope.setDiscDiameter (300.0f);
    microscope.setZoom (2000.0f);
    microscope.setGrooveData (groove.data(), (int) groove.size(), 0.0);
    microscope.setViewTime (0.25, 0.5);
    microscope.snapAnimation();
    const auto shown = show();
    ASSERT_TRUE (shown.allPrograms());

    const auto broken = [] (MicroscopeProgram::Kind kind)
    {
        const auto text = MicroscopeProgram::getShaderText (kind);
        return kind == MicroscopeProgram::Kind::groove ? text.replace ("gl_Position", "gl_Positio") : text;
    };

    // Built again on a living context: the groove program that fails leaves the old one, and
    // the frame is the same to the pixel.
    const auto rebuilt = frameAfter ([&]
                                     { microscope.setShaderTextSource (broken); });
    EXPECT_TRUE (rebuilt.allPrograms());
    int different = 0;

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            different += rebuilt.image.getPixelAt (x, y) != shown.image.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (different, 0);

    // A new context has no program before it: the groove program's draws are left out, the
    // room and the label are still drawn, without a GL error.
    hide();
    const auto without = show();
    using Kind = MicroscopeProgram::Kind;
    EXPECT_EQ (without.programs, (1 << (int) Kind::background) | (1 << (int) Kind::texture) | (1 << (int) Kind::coarseModel));
    EXPECT_NE (without.at (without.centre()), shown.at (shown.centre()));
    EXPECT_NE (without.at (without.centre()), juce::Colour (35, 35, 35));

    // The embedded texts again: everything comes back on the next frame.
    const auto restored = frameAfter ([&]
                                      { microscope.setShaderTextSource (nullptr); });
    EXPECT_TRUE (restored.allPrograms());
    EXPECT_LE (colourDistance (restored.at (restored.centre()), shown.at (shown.centre())), 2);
}

TEST_F (MicroscopeRender, EveryLitDrawTakesTheFourLightPositions)
{
    // What each program holds at the end of a frame is what its last draw used: the groove
    // program's last draw is the spindle, after the groove strip in groove mode and after the
    // disc body in disc mode.
    using Kind = MicroscopeProgram::Kind;
    const Kind programs[] = { Kind::groove, Kind::background, Kind::texture };
    const char* const names[] = { "lightPos", "lightPos2", "lightPos3", "lightPos4" };

    recorder.setFrameHook ([&] (MicroscopeFrame& frame)
                           {
                               for (const auto kind : programs)
                               {
                                   const auto id = microscope.getProgramId (kind);

                                   for (const auto* name : names)
                                   {
                                       GLfloat value[3] = { NAN, NAN, NAN };
                                       const auto location = id != 0 ? juce::gl::glGetUniformLocation (id, name) : -1;

                                       if (location >= 0)
                                           juce::gl::glGetUniformfv (id, location, value);

                                       frame.readings.insert (frame.readings.end(), value, value + 3);
                                   }
                               } });

    struct Case
    {
        const char* draws;
        Kind program;
        bool grooveMode;
    };

    const Case cases[] = {
        { "groove strip, spindle", Kind::groove, true },
        { "disc body, spindle", Kind::groove, false },
        { "room box", Kind::background, true },
        { "label", Kind::texture, true },
    };

    const auto groove = spiralGroove (0.1, 0.5);
    microscope.setDiscSize (2);
    microscope.setDiscDiameter (300.0f);
    microscope.setZoom (2000.0f);
    microscope.setGrooveData (groove.data(), (int) groove.size(), 0.0);
    microscope.setLightAngle (25.0f);
    show();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.draws);
        const auto frame = frameAfter ([&]
                                       {
                                           microscope.setGrooveMode (c.grooveMode);
                                           microscope.snapAnimation(); });
        ASSERT_EQ (frame.readings.size(), 36u);
        const auto* read = frame.readings.data() + 12 * (int) c.program;

        for (int light = 0; light < 4; ++light)
        {
            const auto& expected = frame.camera.lightPositions[light];
            EXPECT_FLOAT_EQ (read[3 * light], expected.x) << names[light];
            EXPECT_FLOAT_EQ (read[3 * light + 1], expected.y) << names[light];
            EXPECT_FLOAT_EQ (read[3 * light + 2], expected.z) << names[light];
        }
    }
}

TEST_F (MicroscopeRender, ComplementaryLightsColourTheWallsAndLeaveTheLabelUnburnt)
{
    // The page's first colour mode: colour A, a warm yellow, from the main light on one side,
    // colour B, a blue, from the other, at the page's first light angle.
    const auto groove = spiralGroove (0.1, 0.5);
    microscope.setLightAngle (50.0f);
    microscope.setDiscSize (2);
    microscope.setDiscDiameter (300.0f);
    microscope.setZoom (8000.0f); // half a millimetre across: each wall about 17 pixels wide
    microscope.setGrooveData (groove.data(), (int) groove.size(), 0.0);
    microscope.setViewTime (0.25, 0.5);
    microscope.snapAnimation();
    const auto close = show();

    const auto warmth = [] (juce::Colour c)
    { return (int) c.getRed() - (int) c.getBlue(); };
    int warmest = -255, coolest = 255;

    for (int y = 20; y < height - 20; y += 10)
    {
        for (int dx = -15; dx <= 15; ++dx)
        {
            const auto w = warmth (close.at ({ width / 2 + dx, y }));
            warmest = juce::jmax (warmest, w);
            coolest = juce::jmin (coolest, w);
        }
    }

    EXPECT_GT (warmest, 15) << "no wall in colour A";
    EXPECT_LT (coolest, -15) << "no wall in colour B";

    // The whole disc: the label, lit from above, keeps its print.
    const auto whole = frameAfter ([this]
                                   {
                                       microscope.setZoom (microscope.fitZoom());
                                       microscope.snapAnimation(); });
    ASSERT_TRUE (microscope.isWholeDiscVisible());

    for (const auto& place : { juce::Vector3D<float> { 0.02f, 0.0f, 0.0f }, { -0.02f, 0.01f, 0.0f }, { 0.0f, -0.03f, 0.0f } })
    {
        const auto c = whole.at (whole.projectWorld (place));
        EXPECT_LT (juce::jmin (c.getRed(), c.getGreen(), c.getBlue()), 235) << c.toDisplayString (false);
    }
}

TEST_F (MicroscopeRender, TheLabelKeepsItsPrintInTheGrooveAndTheDiscViews)
{
    // A 7-inch disc as the page opens it: dolly, seen from above, the camera over the
    // programme and the main lights at the page's first angle, swung over the label.
    microscope.setBounds (0, 0, 640, 480);
    microscope.setDiscSize (0);
    microscope.setDiscDiameter (175.0f);
    microscope.setDollyMode (true);
    microscope.setLightAngle (40.0f);
    microscope.setCameraRadius (0.075f);
    show();

    struct View
    {
        const char* name;
        bool groove;
        float magnification;
    };

    const View views[] = { { "groove view", true, 1.1f }, { "whole disc", true, 0.7f }, { "disc model", false, 1.1f } };

    for (const auto& view : views)
    {
        SCOPED_TRACE (view.name);
        const auto frame = frameAfter ([&]
                                       {
                                           microscope.setGrooveMode (view.groove);
                                           microscope.setZoom (microscope.zoomForMagnification (view.magnification));
                                           microscope.refresh (false, true);
                                           microscope.snapAnimation(); });

        // Along radial lines across the print, from outside the spindle to the label's edge.
        int maroon = 0, cream = 0, warmth = 0, longestWhite = 0;

        for (int degrees = 0; degrees < 360; degrees += 2)
        {
            const auto angle = juce::degreesToRadians ((float) degrees);
            int whiteRun = 0;

            for (float r = 0.008f; r < 0.0435f; r += 0.0001f)
            {
                const auto p = frame.projectDisc ({ r * std::cos (angle), r * std::sin (angle), 0.0f });

                if (! frame.image.getBounds().contains (p))
                    continue;

                const auto c = frame.at (p);
                const int red = c.getRed(), green = c.getGreen(), blue = c.getBlue();
                maroon += red > green + 50 && red > blue + 40 ? 1 : 0;

                if (juce::jmin (red, green, blue) > 120 && red - blue < 45 && std::abs (red - green) < 25)
                {
                    ++cream;
                    warmth += red - blue;
                }

                whiteRun = red == 255 && green == 255 && blue == 255 ? whiteRun + 1 : 0;
                longestWhite = juce::jmax (longestWhite, whiteRun);
            }
        }

        EXPECT_GT (maroon, 500);
        EXPECT_GT (cream, 1000);
        // Cream paper: red above blue by about 20, where a grey label has under 10.
        EXPECT_GE (warmth / juce::jmax (1, cream), 14);
        EXPECT_LT (longestWhite, 3);
    }
}

TEST_F (MicroscopeRender, TheSceneIsMultisampledInItsOwnBufferAndTheWindowsIsPlain)
{
    // Software GL compiles its multisample code when a multisampled window is first made
    // current and first swapped, both under the display lock that the message thread needs.
    std::atomic<int> windowSampleBuffers { -1 }, driverMaximum { -1 };
    recorder.setFrameHook ([&] (MicroscopeFrame&)
                           {
                               GLint buffers = -1, most = -1;
                               juce::gl::glGetIntegerv (juce::gl::GL_SAMPLE_BUFFERS, &buffers);
                               juce::gl::glGetIntegerv (juce::gl::GL_MAX_SAMPLES, &most);
                               windowSampleBuffers = buffers;
                               driverMaximum = most; });

    microscope.setDiscDiameter (300.0f);
    const auto shown = show();
    recorder.setFrameHook (nullptr);

    // Eight samples, or as many as the driver offers below that.
    EXPECT_EQ (windowSampleBuffers.load(), 0);
    ASSERT_GE (driverMaximum.load(), 2);
    EXPECT_EQ (microscope.getSceneSamples(), juce::jmin (8, driverMaximum.load()));

    for (const auto& [offered, taken] : { std::pair { 16, 8 }, { 8, 8 }, { 4, 4 }, { 2, 2 } })
        EXPECT_EQ (MultisampledFrameBuffer::samplesFor (offered), taken) << offered;

    // The resolved scene reached the window: the disc's centre is not the room's clear colour.
    EXPECT_GT (colourDistance (shown.at ({ width / 2, height / 2 }), juce::Colour (35, 35, 35)), 10);
}

TEST_F (MicroscopeRender, TheOverlayLiesOverEachFrameAsItChanges)
{
    // The view composes the overlay itself, over the scene that the scene-only frames show.
    FrameRecorder composed (microscope, true);
    microscope.setDiscSize (2);
    microscope.setDiscDiameter (300.0f);
    microscope.setZoom (2000.0f);
    microscope.setLightAngle (50.0f);
    microscope.setCameraRadius (0.1f); // over the lacquer, which is lit darker than the marks
    microscope.snapAnimation();
    show();

    const auto changed = [&] (const std::function<void()>& change)
    {
        auto frame = composed.frameAfter (change);
        composed.takeFrames();
        return frame;
    };

    const auto ruler = changed ([this]
                                { microscope.setReticleMode (MicroscopeOverlay::ruler); });
    const auto scene = frameAfter();
    const auto none = changed ([this]
                               { microscope.setReticleMode (MicroscopeOverlay::none); });

    // The centre mark: white over the scene with the ruler, only the scene without a reticle.
    const juce::Point<int> mark (width / 2, height / 2 - 20);
    EXPECT_GT (colourDistance (ruler.at (mark), scene.at (mark)), 60);
    EXPECT_LE (colourDistance (none.at (mark), scene.at (mark)), 2);

    // The scale label in inches: its box at the top right is drawn anew.
    const auto imperial = changed ([this]
                                   { microscope.setImperialUnits (true); });
    int different = 0;

    for (int y = 14; y < 34; ++y)
        for (int x = width - 72; x < width - 28; ++x)
            different += colourDistance (imperial.at ({ x, y }), none.at ({ x, y })) > 40 ? 1 : 0;

    EXPECT_GT (different, 10);
}

TEST_F (MicroscopeRender, TheEncipheredMarkLiesOnTheRoomAndInTheOverlay)
{
    // The whole 7-inch disc seen from above, the floor of the room around it.
    FrameRecorder composed (microscope, true);
    microscope.setBounds (0, 0, 640, 480);
    microscope.setDiscSize (0);
    microscope.setDiscDiameter (175.0f);
    microscope.setZoom (10.0f);
    microscope.setReticleMode (MicroscopeOverlay::none);
    show();

    const auto frames = [&] (const juce::String& plain)
    {
        const auto scene = frameAfter ([&]
                                       { microscope.setEncipheredText (plain); });
        const auto whole = composed.frameAfter();
        composed.takeFrames();
        return std::pair { scene, whole };
    };

    const auto [markedScene, markedWhole] = frames (EncipheredText::plainText());
    const auto [bareScene, bareWhole] = frames ({});

    // In the scene: on the room beyond the disc's edge.
    const auto centre = markedScene.projectWorld ({ 0.0f, 0.0f, 0.0f });
    const auto discEdge = markedScene.projectWorld ({ 0.09f, 0.0f, 0.0f }).x - centre.x;
    int onRoom = 0;

    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (juce::Point<int> (x, y).getDistanceFrom (centre) > discEdge)
                onRoom += colourDistance (markedScene.at ({ x, y }), bareScene.at ({ x, y })) > 3 ? 1 : 0;

    EXPECT_GT (onRoom, 50);

    // In the overlay: along the bottom edge, over the scene.
    int inOverlay = 0;

    for (int y = 440; y < 480; ++y)
        for (int x = 200; x < 440; ++x)
            inOverlay += colourDistance (markedWhole.at ({ x, y }), markedScene.at ({ x, y })) > 20 && colourDistance (bareWhole.at ({ x, y }), bareScene.at ({ x, y })) <= 2 ? 1 : 0;

    EXPECT_GT (inOverlay, 50);

    // Enciphered: no word of the name stays as it was.
    const auto mark = EncipheredText::encipher (EncipheredText::plainText());
    EXPECT_EQ (mark.length(), EncipheredText::plainText().length());

    for (const auto& word : juce::StringArray::fromTokens (EncipheredText::plainText(), " ", {}))
        EXPECT_FALSE (mark.contains (word)) << mark;
}
