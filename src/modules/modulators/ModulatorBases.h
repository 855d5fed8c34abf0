#pragma once

// The common parts of the built-in modulators that keep their attributes as stored values
// (the global modulators and the matrix modulator), one header each.

#include "modules/modulators/BuiltInEnvelope.h"
#include "modules/modulators/BuiltInTimeVariantModulator.h"
#include "modules/modulators/BuiltInVoiceStartModulator.h"
#include "modules/modulators/StoredAttributes.h"
