#pragma once

// The built-in envelope modulators, one header each.

#include "modules/modulators/AhdsrEnvelope.h"
#include "modules/modulators/EventDataEnvelope.h"
#include "modules/modulators/FlexAhdsrEnvelope.h"
#include "modules/modulators/MPEModulator.h"
#include "modules/modulators/MatrixModulator.h"
#include "modules/modulators/SimpleEnvelope.h"
#include "modules/modulators/TableEnvelope.h"
#include "modules/modulators/VantraVoiceKiller.h"
