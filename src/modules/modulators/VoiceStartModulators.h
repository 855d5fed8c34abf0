#pragma once

// The built-in voice-start modulators, one header each.

#include "modules/modulators/ArrayModulator.h"
#include "modules/modulators/ConstantModulator.h"
#include "modules/modulators/EventDataModulator.h"
#include "modules/modulators/KeyModulator.h"
#include "modules/modulators/ModulatorTableTexts.h"
#include "modules/modulators/RandomModulator.h"
#include "modules/modulators/VelocityModulator.h"
