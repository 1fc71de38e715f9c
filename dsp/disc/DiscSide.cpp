#include "dsp/disc/DiscSide.h"

#include <cmath>

void DiscSide::configure (int64_t newStart, int64_t newEnd, double newRpm, double newRatio, double newRate)
{
    startSample = newStart;
    endSample = newEnd;
    rpm = newRpm;
    ratio = newRatio;
    sampleRate = newRate;
}

void DiscSide::setSampleRate (double newRate)
{
    if (sampleRate > 0.0)
    {
        const auto rerate = [this, newRate] (int64_t sample)
        { return (int64_t) std::floor ((double) sample / sampleRate * newRate); };

        startSample = rerate (startSample);
        endSample = rerate (endSample);
    }

    configure (startSample, endSample, rpm, ratio, newRate);
}
