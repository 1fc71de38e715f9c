/*
 * Checks the light control's colour modes, its change messages and where it draws its two lights.
 * Modes are set directly and read back as a pair of colours, A and B. The drawing tests paint the
 * button into a recording canvas and recognise the lamps and halos by colour and width, relying on
 * B being drawn before A. Change messages arrive through the message loop, so it has to be run
 * before they are counted.
 */
#include <gtest/gtest.h>

#include "common/MessageLoop.h"
#include "common/RecordingGraphicsContext.h"
#include "gui/inspection/illustrations/LightIllustration.h"

#include <cmath>
#include <vector>

namespace
{
struct ChangeCount : juce::ChangeListener
{
    // Who sent the message doesn't matter, as each test listens to a single light.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

/** The centres of the lights' lamps (the 6-unit discs), B first as they are drawn. */
std::vector<juce::Point<float>> lampCentres (LightIllustration& light)
{
    RecordingCanvas canvas (light.getWidth(), light.getHeight());
    light.paintButton (canvas.g, false, false);

    // The colours are asked from the light itself, so the search works in every mode. When both
    // lights share a colour, only the drawing order tells them apart. Halos fail both tests, being
    // wider and fainter.
    const auto [a, b] = light.getLightColours();
    std::vector<juce::Point<float>> centres;

    for (const auto& fill : canvas.context.fills)
        if (fill.kind == RecordingGraphicsContext::Fill::path && (fill.getColour() == a || fill.getColour() == b)
            && std::abs (fill.getBounds().getWidth() - 6.0f * light.scale) < 0.01f)
            centres.push_back (fill.getBounds().getCentre());

    return centres;
}

/** Whether anything was stroked in the outline colour with a visible extent. */
bool drawsOutline (LightIllustration& light)
{
    RecordingCanvas canvas (light.getWidth(), light.getHeight());
    light.paintButton (canvas.g, false, false);

    // Empty bounds don't count, so an arc shrunk to nothing reads as not drawn.
    for (const auto& fill : canvas.context.fills)
        if (fill.getColour() == juce::Colour (0xff404040) && ! fill.getBounds().isEmpty())
            return true;

    return false;
}

void expectNear (juce::Point<float> actual, juce::Point<float> expected)
{
    EXPECT_NEAR (actual.x, expected.x, 0.01f);
    EXPECT_NEAR (actual.y, expected.y, 0.01f);
}
} // namespace

TEST (LightIllustration, ModesAreClampedAndBroadcastOnlyWhenAsked)
{
    struct Case
    {
        int requested, mode;
        juce::uint32 colourA, colourB;
    };

    // Requests outside 0 to 2 go to the nearer end: -1 becomes 0 and 7 becomes 2. Mode 0 gives the
    // lights different colours, the other two give both the same one.
    const Case cases[] = {
        { -1, 0, 0xfffbe8c2, 0xff6db0f1 },
        { 0, 0, 0xfffbe8c2, 0xff6db0f1 },
        { 1, 1, 0xfffbe8c2, 0xfffbe8c2 },
        { 2, 2, 0xff6db0f1, 0xff6db0f1 },
        { 7, 2, 0xff6db0f1, 0xff6db0f1 },
    };

    LightIllustration light;
    ChangeCount changes;
    light.addChangeListener (&changes);
    EXPECT_EQ (light.getColourMode(), 0);
    EXPECT_EQ (light.getLightAngle(), -2.0f);

    for (const auto& c : cases)
    {
        light.setColourMode (c.requested, false);
        EXPECT_EQ (light.getColourMode(), c.mode) << c.requested;
        EXPECT_EQ (light.getLightColours().first.getARGB(), c.colourA);
        EXPECT_EQ (light.getLightColours().second.getARGB(), c.colourB);
    }

    // JUCE delivers change messages later, from the message loop. Without running it first, a
    // count of 0 would prove nothing, since a message could still be waiting.
    dispatchPendingMessages();
    EXPECT_EQ (changes.count, 0);

    // The loop above ended in mode 2, so this is a real change as well as a request to broadcast.
    light.setColourMode (1, true);
    dispatchPendingMessages();
    EXPECT_EQ (changes.count, 1);

    EXPECT_EQ (light.getColourModeItem (0).getModeName(), "Complementary Colors");
    EXPECT_EQ (light.getColourModeItem (1).getModeName(), "Yellow");
    EXPECT_EQ (light.getColourModeItem (2).getModeName(), "Blue");
    // The listener is declared after the light and so destroyed before it; removing it keeps the
    // light from holding a dangling pointer.
    light.removeChangeListener (&changes);
}

// The angle is measured from twelve o'clock, with A going left and B right by r x sin, and both
// standing r x cos above the centre. For 56 x 40 at scale 1, r is 20 and the centre (28, 32); 30
// degrees then gives 10 to each side and 17.32 up.
TEST (LightIllustration, LightsStandOnTheHalfCircleAtTheLightAngle)
{
    struct Case
    {
        float scale;
        int width, height;
        float angle;
        bool arc;
        juce::Point<float> a, b;
    };

    // Centre (8 s + r, 8 s + max (H - 16 s, 0)), r = max (W - 16 s, 0) / 2.
    const Case cases[] = {
        { 1.0f, 56, 40, 0.0f, true, { 28.0f, 12.0f }, { 28.0f, 12.0f } }, // both at twelve
        { 1.0f, 56, 40, 90.0f, true, { 8.0f, 32.0f }, { 48.0f, 32.0f } },
        { 1.0f, 56, 40, 30.0f, true, { 28.0f - 10.0f, 32.0f - 20.0f * std::sqrt (3.0f) / 2.0f }, { 28.0f + 10.0f, 32.0f - 20.0f * std::sqrt (3.0f) / 2.0f } },
        { 1.5f, 84, 60, 90.0f, true, { 12.0f, 48.0f }, { 72.0f, 48.0f } },
        { 1.0f, 12, 10, 45.0f, false, { 8.0f, 8.0f }, { 8.0f, 8.0f } }, // narrower than 16: no arc, lights at its centre
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + " at " + juce::String (c.angle));
        LightIllustration light;
        light.scale = c.scale;
        light.setSize (c.width, c.height);
        light.setLightAngle (c.angle);
        light.setColourMode (0, false);

        const auto centres = lampCentres (light);
        ASSERT_EQ (centres.size(), 2u);
        // B is painted first, so the centres come in the reverse order of the colour pair.
        expectNear (centres[0], c.b);
        expectNear (centres[1], c.a);
        EXPECT_EQ (drawsOutline (light), c.arc);
    }
}

TEST (LightIllustration, EachLightHasAFaintHaloAndTheSubjectSitsAtTheCentre)
{
    LightIllustration light;
    light.setSize (56, 40);
    // At 90 degrees the lights are at (8, 32) and (48, 32), far enough apart for their 14-unit
    // halos not to overlap, and both halos fit inside 56 x 40.
    light.setLightAngle (90.0f);

    RecordingCanvas canvas (56, 40);
    light.paintButton (canvas.g, false, false);

    std::vector<juce::Colour> discColours;

    // At scale 1 the halo is 14 wide and the lamp 6, so width alone picks the four discs, in
    // drawing order.
    for (const auto& fill : canvas.context.fills)
        if (std::abs (fill.getBounds().getWidth() - 14.0f) < 0.01f || std::abs (fill.getBounds().getWidth() - 6.0f) < 0.01f)
            discColours.push_back (fill.getColour());

    // B's halo and lamp, then A's; the halo at 0.3 of the colour's alpha (255 x 0.3f, just above 76.5 -> 77).
    const std::vector<juce::Colour> expected { juce::Colour (0x4d6db0f1), juce::Colour (0xff6db0f1), juce::Colour (0x4dfbe8c2), juce::Colour (0xfffbe8c2) };
    EXPECT_EQ (discColours, expected);

    ASSERT_FALSE (canvas.context.glyphs.empty());
    EXPECT_EQ (canvas.context.glyphs.back().colour, juce::Colour (0xffa0a0a0));
    // The origin is the glyph's left end, so it's expected to the left of the centre at 28:
    // anywhere from 12 to 28 passes.
    EXPECT_NEAR (canvas.context.glyphs.back().origin.x, 28.0f - 8.0f, 8.0f);
}
