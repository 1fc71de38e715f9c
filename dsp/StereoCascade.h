#pragma once

#include "dsp/BiquadCascade.h"
#include "dsp/StereoFrame.h"

/** Second-order sections on stereo frames; both channels share the coefficients. */
using StereoCascade = BiquadCascade<StereoFrame>;
