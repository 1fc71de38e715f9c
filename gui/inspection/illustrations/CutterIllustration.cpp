#include "gui/inspection/illustrations/CutterIllustration.h"

#include "gui/toolkit/fonts/FontRegistry.h"

namespace
{
constexpr juce::uint32 partColour = 0xffbbbbbb;
constexpr juce::uint32 lacquerColour = 0xff444444;
constexpr juce::uint32 leadColour = 0xffffffff;
constexpr juce::uint32 amplifierColour = 0xff444444;
constexpr juce::uint32 textColour = 0xffb0b0b0;
constexpr juce::uint32 holderColour = 0xffc0c0c0;
constexpr juce::uint32 traceColour = 0xff292929;
constexpr juce::uint32 tipColour = 0xffeeeeee;

// The stylus tip's point, in units; the trace grows about it.
constexpr float tipX = 194.0f;
constexpr float tipTop = 165.0f;

//==============================================================================
// The drawings, each in a frame of its own; they are scaled to fit their rectangles.

/** A clamp screw at the left of the head: a slotted head on a threaded shank. */
juce::Path makeClamp()
{
    juce::Path p;
    p.addRoundedRectangle (0.0f, 0.0f, 13.0f, 9.0f, 2.0f);
    p.addRectangle (3.5f, 9.0f, 6.0f, 37.0f);

    for (int i = 0; i < 8; ++i)
        p.addRectangle (2.5f, 12.0f + 4.0f * (float) i, 8.0f, 1.5f);

    return p;
}

/** The lacquer: a band whose top edge holds the cut groove under the stylus. */
juce::Path makeLacquer()
{
    juce::Path p;
    p.startNewSubPath (0.0f, 2.0f);
    p.lineTo (186.0f, 2.0f);
    p.lineTo (194.0f, 9.0f);
    p.lineTo (202.0f, 2.0f);
    p.lineTo (382.0f, 2.0f);
    p.lineTo (382.0f, 38.0f);
    p.lineTo (0.0f, 38.0f);
    p.closeSubPath();
    p.addRectangle (0.0f, 0.0f, 382.0f, 0.5f); // the surface line
    return p;
}

/** A drive coil seen from the front: a ring of windings round a square pole piece, set at
    45 degrees as the two coils of a stereo head are.
*/
juce::Path makeCoil (bool leftHand)
{
    juce::Path windings;

    for (int i = 0; i < 7; ++i)
        windings.addRoundedRectangle (8.0f + 4.0f * (float) i, 4.0f, 2.5f, 32.0f, 1.0f);

    juce::Path p;
    p.addRectangle (0.0f, 14.0f, 8.0f, 12.0f); // the pole piece
    p.addPath (windings);
    p.addRectangle (36.0f, 12.0f, 4.0f, 16.0f); // the armature link
    p.applyTransform (juce::AffineTransform::rotation ((leftHand ? 1.0f : -1.0f) * juce::MathConstants<float>::pi / 4.0f, 20.0f, 20.0f));
    return p;
}

/** The leads from an amplifier down to its coil: two wires with a bend. */
juce::Path makeLeads (bool bendRight)
{
    const auto side = bendRight ? 1.0f : -1.0f;
    const auto x0 = bendRight ? 6.0f : 25.0f;

    juce::Path centre;
    centre.startNewSubPath (x0, 0.0f);
    centre.lineTo (x0, 60.0f);
    centre.lineTo (x0 + side * 19.0f, 80.0f);
    centre.lineTo (x0 + side * 19.0f, 104.0f);

    juce::Path p;

    for (const auto shift : { -3.0f, 3.0f })
    {
        juce::Path wire;
        juce::PathStrokeType (1.6f).createStrokedPath (wire, centre.createPathWithRoundedCorners (6.0f), juce::AffineTransform::translation (shift, 0.0f));
        p.addPath (wire);
    }

    p.setUsingNonZeroWinding (true);
    return p;
}

/** The tip: a downward triangle with its point at (194, 186), in units. */
juce::Path makeTip()
{
    juce::Path p;
    p.startNewSubPath (194.0f, 165.0f);
    p.lineTo (215.0f, 165.0f);
    p.lineTo (194.0f, 186.0f);
    p.lineTo (173.0f, 165.0f);
    p.closeSubPath();
    return p;
}

void fillFitted (juce::Graphics& g, const juce::Path& shape, juce::Rectangle<float> area, juce::uint32 colour)
{
    g.setColour (juce::Colour (colour));
    g.fillPath (shape, shape.getTransformToScaleToFit (area, true));
}
} // namespace

CutterIllustration::CutterIllustration()
{
    setOpaque (false);
}

juce::Rectangle<float> CutterIllustration::getTraceArea() const noexcept
{
    return { tipX * scale - (float) r (50.0f), (float) r (187.0f), (float) r (100.0f), (float) r (60.0f) };
}

void CutterIllustration::setCutterPosition (double newGrooveWidth, double newExcursion)
{
    if (newGrooveWidth == grooveWidth && newExcursion == excursion)
        return;

    grooveWidth = newGrooveWidth;
    excursion = newExcursion;
    // Only the coils, the stylus and the trace move.
    repaint ((int) (90.0f * scale), (int) (36.0f * scale), (int) (210.0f * scale), (int) (188.0f * scale));
}

void CutterIllustration::paint (juce::Graphics& g)
{
    const auto s = scale;
    const auto f = (float) (excursionPixelsPerMetre * s * excursion);
    const auto c = (float) (widthPixelsPerMetre * s * grooveWidth);
    const auto units = [s] (float x, float y, float w, float h)
    { return juce::Rectangle<float> (x * s, y * s, w * s, h * s); };

    static const auto clamp = makeClamp();
    static const auto lacquer = makeLacquer();
    static const auto leftCoil = makeCoil (true);
    static const auto rightCoil = makeCoil (false);
    static const auto leftLeads = makeLeads (true);
    static const auto rightLeads = makeLeads (false);

    fillFitted (g, clamp, units (19.0f, 159.0f, 13.0f, 46.0f), partColour);
    fillFitted (g, leftCoil, units (108.0f, 82.0f, 80.0f, 80.0f).translated (f + c, f + c), partColour);
    fillFitted (g, rightCoil, units (200.0f, 82.0f, 80.0f, 80.0f).translated (f - c, -f + c), partColour);
    fillFitted (g, lacquer, units (0.0f, 185.5f, 382.0f, 38.0f), lacquerColour);
    fillFitted (g, leftLeads, units (126.0f, 26.0f, 31.0f, 104.0f), leadColour);
    fillFitted (g, rightLeads, units (231.0f, 26.0f, 31.0f, 104.0f), leadColour);

    g.setColour (juce::Colour (amplifierColour));
    g.drawRect (r (49.0f), r (23.0f), r (80.0f), r (28.0f), r (4.0f));
    g.drawRect (r (260.0f), r (23.0f), r (80.0f), r (28.0f), r (4.0f));

    g.setColour (juce::Colour (textColour));
    g.setFont (FontRegistry::getBoldFont (15.5f * s));
    g.drawSingleLineText ("LACQUER", r (318.0f), r (205.0f));
    g.drawSingleLineText ("AMP. R", r (63.0f), r (41.0f));
    g.drawSingleLineText ("AMP. L", r (285.0f), r (41.0f));

    g.setFont (FontRegistry::getBoldFont (18.0f * s));
    const auto centred = juce::Justification::horizontallyCentred;
    g.drawSingleLineText ("+", r (119.0f), r (35.0f), centred);
    g.drawSingleLineText ("-", r (119.0f), r (48.0f), centred);
    g.drawSingleLineText ("-", r (270.0f), r (35.0f), centred);
    g.drawSingleLineText ("+", r (270.0f), r (48.0f), centred);

    g.setColour (juce::Colour (holderColour));
    g.fillRoundedRectangle (units (173.0f, 138.0f, 42.0f, 28.0f).translated (f, c), 16.0f * s);
    g.fillRect (units (173.0f, 153.0f, 42.0f, 13.0f).translated (f, c));

    static const auto tip = makeTip();
    const auto scaledTip = juce::AffineTransform::scale (s);
    const auto area = getTraceArea();

    if (traceImage.isValid())
    {
        // Nothing is erased: every paint adds the tip where it stands now.
        juce::Graphics trace (traceImage);
        trace.setColour (juce::Colour (traceColour));
        trace.fillPath (tip, scaledTip.scaled (1.1f, 1.1f, tipX * s, tipTop * s).translated (f - area.getX(), c - area.getY()));
        g.drawImage (traceImage, area);
    }

    g.setColour (juce::Colour (tipColour));
    g.fillPath (tip, scaledTip.translated (f, c));
}

void CutterIllustration::resized()
{
    ScalableComp::resized();
    traceImage = juce::Image (juce::Image::ARGB, juce::jmax (1, r (100.0f)), juce::jmax (1, r (60.0f)), true);
}

void CutterIllustration::mouseDown (const juce::MouseEvent& event)
{
    if (event.getPosition().y <= getHeight() / 2 || ! traceImage.isValid())
        return;

    traceImage.clear (traceImage.getBounds());
    repaint ((int) (tipX * scale - (float) r (50.0f)), r (186.0f), r (100.0f), r (60.0f));
}
