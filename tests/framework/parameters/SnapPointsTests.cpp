/*
 * Checks how a Parameter turns a text spec or its ruler into a list of snap points, and how a
 * position finds its nearest point. Tests apply a spec to a fresh or reused parameter and read the
 * list back from the same object. A comma list gives values as written, while a leading colon
 * gives a start, an end and a step. Nearest lookups work on positions from 0 to 1, but the points
 * themselves are in the parameter's own units.
 */
#include "framework/parameters/DecibelParameter.h"
#include "framework/parameters/DiscreteParameter.h"
#include "framework/parameters/FrequencyParameter.h"
#include "framework/parameters/Parameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
std::unique_ptr<Parameter> plain (double minimum, double maximum, int decimals = 0, const juce::String& labels = {})
{
    return std::make_unique<Parameter> ("Plain", "Plain", "", minimum, maximum, minimum, decimals, labels, 0);
}

std::vector<double> pointsOf (const Parameter& p)
{
    return { p.getSnapPoints().begin(), p.getSnapPoints().end() };
}
} // namespace

TEST (SnapPoints, ListAndRangeSpecsGiveTheirPoints)
{
    struct Case
    {
        std::function<std::unique_ptr<Parameter>()> make;
        const char* spec;
        std::vector<double> points;
    };

    // The inner lambda copies low and high because it runs after the outer one has returned;
    // captured by reference they would dangle.
    auto frequency = [] (double low, double high)
    { return [=]
      { return std::unique_ptr<Parameter> (std::make_unique<FrequencyParameter> ("F", "", low, high, low)); }; };
    auto range = [] (double low, double high)
    { return [=]
      { return plain (low, high); }; };

    // A readable first token brings in the minimum unless it is the minimum itself, and the
    // maximum normally closes the list: "50" on 0 to 100 gives 0, 50, 100. An unreadable first
    // token brings in no minimum. Order and duplicates stay as typed. In a range, a missing or
    // zero step counts as 1, "5S" means five equal steps and so six points, and a bare "S" yields
    // ten points that stop short of the end.
    const Case cases[] = {
        { range (15, 90), "15,30,40,50,60,70,80,90", { 15, 30, 40, 50, 60, 70, 80, 90 } },
        { frequency (40, 500), "40,60,80,120,160,240,320", { 40, 60, 80, 120, 160, 240, 320, 500 } },
        { range (0, 100), "50", { 0, 50, 100 } },
        { range (0, 100), "x,50", { 50, 100 } },
        { range (0, 100), "50,50,10", { 0, 50, 50, 10, 100 } },
        { range (0, 100), "\"1,5\",7", { 7, 100 } }, // a quoted token keeps its quotes and does not read
        { range (0, 100), "", { 100 } },
        { range (-10, 0), "abc", {} },
        { range (0, 100), ":::20", { 0, 20, 40, 60, 80, 100 } },
        { range (0, 100), ":10:30:", { 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30 } },
        { range (0, 100), ":bad:25:0", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25 } },
        { range (0, 100), ":0:100:5S", { 0, 20, 40, 60, 80, 100 } },
        { range (0, 100), ":0:100:S", { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90 } },
        { range (0, 100), ":20:30:2.5L", { 20, 22.5, 25, 27.5, 30 } },
        { range (0, 100), ":50:50:5S", { 50 } },
    };

    for (const auto& c : cases)
    {
        auto p = c.make();
        EXPECT_TRUE (p->applySpec (c.spec)) << c.spec;
        const auto points = pointsOf (*p);
        ASSERT_EQ (points.size(), c.points.size()) << c.spec;

        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_NEAR (points[i], c.points[i], 1e-4) << c.spec << " point " << i;
    }
}

TEST (SnapPoints, RangeStepsFollowTheScale)
{
    FrequencyParameter hz ("F", {}, 10000.0, 35000.0, 10000.0);
    hz.applySpec (":::1000L");
    ASSERT_EQ (hz.getSnapPoints().size(), 26);
    EXPECT_EQ (hz.getSnapPoints()[1], 11000.0);
    EXPECT_EQ (hz.getSnapPoints().getLast(), 35000.0);

    // Without "L" a logarithmic scale takes equal ratios.
    hz.applySpec (":::1000");
    ASSERT_GE (hz.getSnapPoints().size(), 3);
    // A step of 1000 from the start at 10000 is a ratio of 1.1, so the point after 11000 is 12100,
    // not 12000.
    EXPECT_NEAR (hz.getSnapPoints()[1], 11000.0, 0.1);
    EXPECT_NEAR (hz.getSnapPoints()[2], 12100.0, 0.1);

    DecibelParameter dB ("D", {}, "dB", -24.0, 0.0, 0.0);
    dB.applySpec (":::0.5");
    ASSERT_EQ (dB.getSnapPoints().size(), 49);
    EXPECT_NEAR (dB.getSnapPoints()[1], -23.5, 1e-5);
    EXPECT_NEAR (dB.getSnapPoints().getLast(), 0.0, 1e-4);

    // Every point of a choice list reads through the choice texts.
    DiscreteParameter speed ("S", {}, {}, 0, 4, 0, "33 1/3|45|16 2/3|22.5|78");
    speed.applySpec ("45,78");
    // 45 and 78 are choices 1 and 4, counted from 0. The minimum 0 goes in front, and 4 is already
    // the maximum, so nothing is added behind.
    EXPECT_EQ (pointsOf (speed), (std::vector<double> { 0, 1, 4 }));
}

TEST (SnapPoints, HostileRangeSpecsNeitherHangNorPoison)
{
    struct Case
    {
        double minimum, maximum;
        const char* spec;
        bool accepted;
        int maxPoints;
    };

    // Negative, infinite and NaN steps are refused. A tiny step or a huge step count is accepted,
    // but the list stops at maxSnapPoints. Near 1e15 neighbouring doubles lie 0.125 apart, so
    // adding 0.01 gives the same number again and a loop waiting for the end would never finish.
    const Case cases[] = {
        { 0, 100, ":::-5", false, 0 },
        { 0, 100, ":::-3S", false, 0 },
        { 0, 100, ":::-2L", false, 0 },
        { 0, 100, ":::inf", false, 0 },
        { 0, 100, ":::nan", false, 0 },
        { 0, 100, ":::1e999L", false, 0 },
        { 0, 100, ":nan:inf:", true, 101 }, // unreadable ends fall back to the visible range
        { 0, 100, ":::1e-12", true, Parameter::maxSnapPoints },
        { 0, 100, ":::1e-300L", true, Parameter::maxSnapPoints },
        { 0, 100, ":::2000000000S", true, Parameter::maxSnapPoints },
        { 0, 2e15, ":1e15:2e15:0.01L", true, 1 }, // a step below the resolution stops at once
        { 0, 100, ":80:20:5", true, 0 },
    };

    for (const auto& c : cases)
    {
        auto p = plain (c.minimum, c.maximum);
        // A valid list goes in first, so an empty list after a refused spec shows that the old
        // points were cleared.
        p->applySpec ("10,20");
        EXPECT_EQ (p->applySpec (c.spec), c.accepted) << c.spec;
        EXPECT_LE (p->getSnapPoints().size(), c.maxPoints) << c.spec;

        if (! c.accepted)
        {
            EXPECT_TRUE (p->getSnapPoints().isEmpty()) << c.spec;
        }

        for (auto point : p->getSnapPoints())
            ASSERT_TRUE (std::isfinite (point)) << c.spec;
    }

    // A step that no longer moves a logarithmic position ends the series.
    DecibelParameter dB ("D", {}, "dB", -24.0, 0.0, 0.0);
    EXPECT_TRUE (dB.applySpec (":0::0.5"));
    EXPECT_EQ (dB.getSnapPoints().size(), 1);

    auto longList = plain (0, 1e6);
    juce::StringArray tokens;
    for (int i = 0; i < Parameter::maxSnapPoints + 10; ++i)
        tokens.add (juce::String (i));
    // There are ten tokens too many, yet the maximum must still come last within the limit, so it
    // takes a place that a token would have filled.
    longList->applySpec (tokens.joinIntoString (","));
    EXPECT_EQ (longList->getSnapPoints().size(), Parameter::maxSnapPoints);
    EXPECT_EQ (longList->getSnapPoints().getLast(), 1e6);
}

TEST (SnapPoints, RulerStepsFallOnNiceValues)
{
    struct Case
    {
        double count, low, high, maxCount, steps;
    };

    // A count above the limit comes down to one with a round step: 100 steps over 0 to 100 become
    // 50 steps of 2 for a limit of 90, and 10 steps of 10 for a limit of 15. Low counts can go up,
    // as 3 steps over 0 to 1 become 5 steps of 0.2. An empty range or an unusable count gives 1.
    const Case cases[] = {
        { 100, 0, 100, 90, 50 },
        { 100, 0, 100, 15, 10 },
        { 3, 0, 1, 90, 5 },
        { 2, 0, 3, 90, 3 },
        { 7, 0, 70, 90, 7 },
        { 0, 5, 5, 90, 1 },
        { 10, 0, 0, 90, 1 },
        { 0, 0, 10, 90, 1 },
        { HUGE_VAL, 0, 10, 90, 1 }, // halving an infinite count never ends
        { std::nan (""), 0, 10, 90, 1 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (niceStepCount (c.count, c.low, c.high, c.maxCount), c.steps)
            << c.count << " " << c.low << ".." << c.high << " max " << c.maxCount;

    auto p = plain (0, 100);
    EXPECT_FLOAT_EQ (p->getNormalisedRulerStep (false), 0.02f);
    p->setVisibleRange (0, 50, 0, 0);
    // 0.01 of the full 100 is a step of 1, so the result is a fraction of the whole range even
    // when the visible part sets the step.
    EXPECT_FLOAT_EQ (p->getNormalisedRulerStep (true), 0.01f);
    EXPECT_FLOAT_EQ (plain (5, 5)->getNormalisedRulerStep (false), 1.0f);
}

TEST (SnapPoints, RulerPointsAreTheDisplayedValuesReadBack)
{
    auto p = plain (0, 100);
    p->buildSnapPointsFromRuler();
    EXPECT_EQ (pointsOf (*p), (std::vector<double> { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 }));

    auto labelled = plain (0, 10, 0, "Off|Full");
    labelled->buildSnapPointsFromRuler();
    EXPECT_EQ (pointsOf (*labelled), (std::vector<double> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));

    FrequencyParameter hz ("F", {}, 20.0, 20000.0, 20.0);
    hz.buildSnapPointsFromRuler();
    const auto points = pointsOf (hz);
    ASSERT_GE (points.size(), 3u);
    EXPECT_EQ (points.front(), 20.0);
    EXPECT_EQ (points.back(), 20000.0);
    EXPECT_TRUE (std::is_sorted (points.begin(), points.end()));

    auto empty = plain (5, 5);
    empty->buildSnapPointsFromRuler();
    EXPECT_EQ (pointsOf (*empty), (std::vector<double> { 5, 5 }));
}

TEST (SnapPoints, NearestLookupsPreferEarlierCandidates)
{
    auto p = plain (0, 100);

    struct Case
    {
        float x, point;
        int index;
    };

    // With no snap points the ends of the range are the candidates, and the middle goes to the
    // lower one. The index is 0 below the middle and -1 from there up, so an index of 0 does not
    // prove that the list has an element.
    for (const auto& c : { Case { 0.5f, 0.0f, -1 }, Case { 0.6f, 1.0f, -1 }, Case { 0.4f, 0.0f, 0 } })
    {
        EXPECT_EQ (p->nearestSnapPoint (c.x), c.point) << c.x;
        EXPECT_EQ (p->nearestSnapIndex (c.x), c.index) << c.x;
    }

    // The readable first token brings the minimum in as point 0.
    p->applySpec ("25,75,100");
    // 0.5 lies 0.25 away from both middle points and the earlier one wins; 0.12 is nearer to 0
    // than to 0.25 by just 0.01. Quarters are exact in a float, so EXPECT_EQ can compare them.
    const Case cases[] = {
        { 0.5f, 0.25f, 1 },
        { 0.3f, 0.25f, 1 },
        { 0.7f, 0.75f, 2 },
        { 0.1f, 0.0f, 0 },
        { 0.96f, 1.0f, 3 },
        { 0.12f, 0.0f, 0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (p->nearestSnapPoint (c.x), c.point) << c.x;
        EXPECT_EQ (p->nearestSnapIndex (c.x), c.index) << c.x;
    }

    // An end that is no snap point maps to the nearer end of the list.
    p->applySpec (":25:75:50");
    EXPECT_EQ (p->nearestSnapIndex (0.97f), 1);
    EXPECT_EQ (p->nearestSnapIndex (0.02f), 0);
}
