#pragma once

/** One lathe-rate frame of the cut groove, radii in metres. */
struct GrooveRecord
{
    double innerWall = 0.0; // the wall towards the centre
    double outerWall = 0.0; // the wall towards the edge
    double phase = 0.0; // of the revolution, 0 <= phase < 1
    double baseRadius = 0.0; // the unmodulated groove's centre line
};
