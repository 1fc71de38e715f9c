#pragma once

/** One coarse block (1/195 s) of a side's disc model, as the microscope and the disc
    statistics read it. Metres, and metres per second for the velocity.
*/
struct CoarseRecord
{
    static constexpr double noLand = -1.0;

    double centreRadius = 0.0;
    double innerExcursion = 0.0; // of the wall towards the centre
    double outerExcursion = 0.0;
    double width = 0.0;
    double velocity = 0.0;
    double land = noLand; // to the neighbouring groove; noLand where there is none
};
