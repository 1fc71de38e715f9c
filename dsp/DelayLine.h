#pragma once

#include "dsp/BasicDelayLine.h"
#include "dsp/StereoFrame.h"

/** Delays stereo frames; keeps parallel paths of the engine in step. */
class DelayLine : public BasicDelayLine<StereoFrame>
{
};
