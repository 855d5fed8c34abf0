#pragma once

// The built-in time-variant modulators, one header each.

#include "modules/modulators/ControlModulator.h"
#include "modules/modulators/LfoModulator.h"
#include "modules/modulators/MacroModulator.h"
#include "modules/modulators/PitchwheelModulator.h"
