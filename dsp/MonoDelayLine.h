#pragma once

#include "dsp/BasicDelayLine.h"

/** Delays single doubles: one channel, or a per-frame control value such as a gain. */
class MonoDelayLine : public BasicDelayLine<double>
{
};
