#pragma once

#include <cstdint>
#include <utility>

/** One side of the disc: a span of the host's timeline cut at one speed.

    Start and end are samples at the rate the side was configured for (the lathe rate). A side
    holds its span and speed only: no block statistics and no placement model.
*/
class DiscSide
{
public:
    DiscSide() = default;

    void configure (int64_t newStart, int64_t newEnd, double newRpm, double newRatio, double newRate);

    /** Re-rates the span to a new rate; a side that never had a rate keeps its span at 0. */
    void setSampleRate (double newRate);

    std::pair<int64_t, int64_t> getRange() const noexcept { return { startSample, endSample }; }
    double getSampleRate() const noexcept { return sampleRate; }
    double getRpm() const noexcept { return rpm; }
    double getRatio() const noexcept { return ratio; }

    /** Called under the side's own lock by its owners; there are no statistics to clear. */
    void clearStatistics() {}

    /** A side has no placement model, so there is nothing to rebuild. */
    void refreshModel() {}

private:
    double sampleRate = 0.0;
    int64_t startSample = 0;
    int64_t endSample = 0;
    double rpm = 33.333333333333336;
    double ratio = 0.5;
};
