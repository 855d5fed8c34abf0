#pragma once

// The nine subtypes of the filter engine (MultiChannelFilter), in the order the "filters" node
// family lists them.

#include "nodegraph/filters/LadderSubType.h"
#include "nodegraph/filters/LinkwitzRiley.h"
#include "nodegraph/filters/MoogFilterSubType.h"
#include "nodegraph/filters/MultiChannelFilter.h"
#include "nodegraph/filters/PhaseAllpassSubType.h"
#include "nodegraph/filters/RingmodFilterSubType.h"
#include "nodegraph/filters/SimpleOnePoleSubType.h"
#include "nodegraph/filters/StateVariableEqSubType.h"
#include "nodegraph/filters/StateVariableFilterSubType.h"
#include "nodegraph/filters/StaticBiquadSubType.h"
