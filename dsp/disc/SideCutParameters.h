#pragma once

/** How a disc side is cut: the programme band, the speed, the groove's widths and land, the
    pitch, and the scale from programme to excursion. Lengths in metres, pitches in metres
    per revolution. The defaults are a 12-inch side at 33 1/3 RPM with a normal metric
    groove, before the processor has set anything. */
struct SideCutParameters
{
    double outerRadius = 0.1463; // outer programme radius
    double innerRadius = 0.0532; // inner programme radius
    double rpm = 100.0 / 3.0;
    double restWidth = 65.0e-6; // w0: the groove at rest
    double minimumWidth = 55.0e-6; // wmin
    double land = 12.5e-6; // between neighbouring grooves
    double markerPitch = 0.0005; // the wide pitch between tracks
    double markerLengthSeconds = 1.0;
    double fixedPitch = 0.0; // 0 selects variable pitch
    double landReduction = 0.0;
    double ratio = 0.5; // of a revolution that depth and pitch look ahead
    double latheGain = 1.0; // factor
    double latheWidth = 1.0; // factor
    double excursionScale = 1.1140846016432676e-5; // metres per unit of programme
    double midFactor = 1.0;
    double sideFactor = 1.0;

    bool isFixedPitch() const noexcept { return fixedPitch != 0.0; }

    bool operator== (const SideCutParameters& o) const noexcept
    {
        return outerRadius == o.outerRadius && innerRadius == o.innerRadius && rpm == o.rpm && restWidth == o.restWidth
               && minimumWidth == o.minimumWidth && land == o.land && markerPitch == o.markerPitch
               && markerLengthSeconds == o.markerLengthSeconds && fixedPitch == o.fixedPitch && landReduction == o.landReduction
               && ratio == o.ratio && latheGain == o.latheGain && latheWidth == o.latheWidth && excursionScale == o.excursionScale
               && midFactor == o.midFactor && sideFactor == o.sideFactor;
    }

    bool operator!= (const SideCutParameters& o) const noexcept { return ! operator== (o); }
};

/** What the placement model needs of a side, read together under the side's lock. */
struct SideLayout
{
    SideCutParameters cut;
    bool cutParametersSet = false; // nothing is placed until the processor has set them
    double rpm = 100.0 / 3.0; // the side's speed
    double ratio = 0.5; // the side's look-ahead ratio
};
