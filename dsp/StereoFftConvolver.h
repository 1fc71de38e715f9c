#pragma once

#include "dsp/BasicFftConvolver.h"
#include "dsp/StereoFrame.h"

/** Two channels of FFT block convolution with one transform over both (see BasicFftConvolver). */
class StereoFftConvolver : public BasicFftConvolver<StereoFrame>
{
};
