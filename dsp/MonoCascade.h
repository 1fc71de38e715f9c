#pragma once

#include "dsp/BiquadCascade.h"

/** Second-order sections on one channel of doubles. */
using MonoCascade = BiquadCascade<double>;
