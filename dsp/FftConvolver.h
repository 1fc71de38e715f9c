#pragma once

#include "dsp/BasicFftConvolver.h"

/** One channel of FFT block convolution (see BasicFftConvolver). */
class FftConvolver : public BasicFftConvolver<double>
{
};
