#pragma once

// The interface lives with the base utilities, so that the node graph, which the rest of the
// engine includes, can implement it too.
#include "update/ObjectWithJSONConverter.h"
