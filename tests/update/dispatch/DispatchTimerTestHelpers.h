#pragma once

// A stand-in for the modules that own dispatch sources, for the tests of delivery by the
// pooled updater's tick.

#include "DispatchTestHelpers.h"

namespace kobu::dispatch::timerTests
{

struct TestModule : public SourceOwner {};

} // namespace kobu::dispatch::timerTests
