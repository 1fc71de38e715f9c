/*
 * Runs a table of cut settings through the functions that give land, groove width and pitch, and
 * compares the doubles exactly, with no tolerance.
 */
#include "processor/CutSettings.h"

#include <gtest/gtest.h>

TEST (CutSettings, ChooseWholeAndHalfMilsInImperial)
{
    struct Case
    {
        CutSettings settings;
        double land, width, linesPerMm;
        bool fixed;
    };

    // A mil is 2.54e-5 m, so { 0, 1, true } expects half a mil of land and a 2 mil groove.
    const Case cases[] = {
        { { 1, 0, true }, 2.54e-5, 7.62e-5, 6.0, false },
        { { 1, 1, true }, 2.54e-5, 7.62e-5, 6.0, true },
        { { 0, 1, true }, 1.27e-5, 5.08e-5, 7.0, true },
        { { 1, 0, false }, 2.5e-5, 7.5e-5, 6.0, false },
        { { 0, 0, false }, 1.25e-5, 6.5e-5, 7.0, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (cutLandMetres (c.settings), c.land);
        EXPECT_EQ (cutGrooveWidthMetres (c.settings), c.width);
        EXPECT_EQ (fixedPitchLinesPerMm (c.settings), c.linesPerMm);
        EXPECT_EQ (isFixedPitch (c.settings), c.fixed);
    }
}
