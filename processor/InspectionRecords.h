#pragma once

// The engine's records that the inspection page and its microscope show. The GUI reads engine
// types only through the processor's headers.
#include "dsp/disc/ExtremaTracker.h"
#include "dsp/disc/GrooveRecord.h"
