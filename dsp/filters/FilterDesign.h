#pragma once

#include "dsp/filters/Biquad.h"
#include "dsp/filters/FirstOrderSection.h"

/*  Direct digital designs. Frequencies are normalised (fn = Hz / sample rate). At or above
    fn = 0.5 each design falls back to a fixed section, as noted per function; callers rely on
    these fallbacks (a cutoff above half the lathe rate gives an identity low pass).
    All designs return sections with cleared state.
*/

/** Second-order low pass (the bilinear transform of 1 / (s^2 + s/Q + 1)); identity at 0.5+. */
MonoBiquad lowPass2 (double fn, double q) noexcept;

/** Second-order high pass; silent at 0.5+. */
MonoBiquad highPass2 (double fn, double q) noexcept;

/** Shelving sections with linear gain g; the low shelf becomes the constant g at 0.5+, the
    high shelf the identity. */
MonoBiquad lowShelf (double fn, double q, double gain) noexcept;
MonoBiquad highShelf (double fn, double q, double gain) noexcept;

/** Peaking section of linear gain g at fn; silent at 0.5+. */
MonoBiquad peakFilter (double fn, double q, double gain) noexcept;

/** The bilinear transform of the Bessel low pass 3 / (s^2 + 3 s + 3); identity at 0.5+. */
MonoBiquad besselLowPass2 (double fn) noexcept;

/** First-order low pass with its -3 dB point at fn; identity at 0.5+, silent at or below 0. */
MonoFirstOrderSection onePoleLowPass (double fn) noexcept;

/** 1 - onePoleLowPass (fn); silent at 0.5+. */
MonoFirstOrderSection firstOrderHighPass (double fn) noexcept;

/** The one-pole low pass with the cut-off of an N-frame moving average; identity from N = 1. */
MonoFirstOrderSection movingAverageLowPass (double frames) noexcept;

/** The one-pole low pass whose step response reaches 99 % after the settling time. */
MonoFirstOrderSection settlingLowPass (double settlingSeconds, double sampleRate) noexcept;
