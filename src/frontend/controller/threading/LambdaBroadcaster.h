#pragma once

// LambdaBroadcaster lives in update/LambdaBroadcaster.h, below the folders that use it. This
// header keeps the old path working for the main controller's header; include the new path
// everywhere else, and delete this header once nothing includes it.
#include "update/LambdaBroadcaster.h"
