#pragma once

// The disc model as the editor's refresh reads it: block positions for the turntable and the
// read-outs. The GUI reads engine types only through the processor's headers.
#include "dsp/disc/CoarseBlock.h"
#include "dsp/disc/CoarsePlacementModel.h"
