#pragma once

#include "dsp/core/StereoBlock.h"
#include "dsp/lathe/CuttingLathe.h"

#include <cmath>
#include <functional>
#include <memory>

/** A lathe on its own at a lathe rate, cutting a 20-minute side of a 12" disc at 33 1/3 RPM
    ("Normal", metric) in variable or fixed pitch, with the processor's excursion scale (a 1 kHz
    sine at -6 dBFS is cut at 7 cm/s). feed runs the programme in blocks of 32 frames. */
struct LatheRig
{
    static constexpr double normalFixedPitch = 0.001 / 7.0;

    LatheRig (double latheRate, bool variablePitch, bool freeRunning = false)
        : rate (latheRate)
        , lathe (std::make_unique<CuttingLathe>())
    {
        lathe->setExcursionScale ({ std::pow (10.0, -6.0 / 20.0), 0.07, 1.0, 1.0 });
        lathe->setFixedPitch (variablePitch ? 0.0 : normalFixedPitch);
        lathe->setFreeRunning (freeRunning);
        lathe->reserve (rate);
        lathe->prepare (rate, Quality::precise, 1234);
        lathe->setActiveSideRange (0, (int64_t) (20.0 * 60.0 * rate), 33.333333333333336, 0.5, rate);
        lathe->reset();
    }

    /** A "Deep" groove in metric units: wider at rest, with more land. */
    static SideCutParameters deepMetric()
    {
        SideCutParameters cut;
        cut.restWidth = 75e-6;
        cut.land = 25e-6;
        return cut;
    }

    /** Cuts the side with other parameters (the lathe's pitch mode stays) from a reset. */
    void setCut (SideCutParameters cut)
    {
        cut.fixedPitch = lathe->getFixedPitch();
        lathe->getSide (0).setCutParameters (cut);
        lathe->reset();
    }

    /** Runs seconds of programme; returns what came out. */
    std::vector<StereoFrame> feed (const std::function<StereoFrame (int64_t)>& programme, double seconds, bool playing = true)
    {
        const auto frames = (int64_t) std::llround (seconds * rate);
        std::vector<StereoFrame> output ((size_t) frames);

        for (int64_t start = 0; start < frames; start += 32)
        {
            StereoBlock block;
            block.count = (int) std::min<int64_t> (32, frames - start);

            for (int i = 0; i < block.count; ++i)
                block.frames[i] = programme (position + i);

            lathe->process (block, position, playing);
            std::copy (block.frames, block.frames + block.count, output.begin() + start);

            if (playing)
                position += block.count;
        }

        return output;
    }

    std::vector<StereoFrame> feedSilence (double seconds)
    {
        return feed ([] (int64_t)
                     { return StereoFrame {}; },
                     seconds);
    }

    /** A sine at a level in dBFS, on both channels or (antiphase) with the right inverted. */
    std::function<StereoFrame (int64_t)> sine (double frequencyHz, double dbfs, bool antiphase = false) const
    {
        const double amplitude = std::pow (10.0, dbfs / 20.0), w = 2.0 * M_PI * frequencyHz / rate;
        return [=] (int64_t i)
        {
            const double x = amplitude * std::sin (w * (double) i);
            return StereoFrame { x, antiphase ? -x : x };
        };
    }

    double rate;
    std::unique_ptr<CuttingLathe> lathe;
    int64_t position = 0;
};
