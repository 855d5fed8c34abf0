#pragma once

// The dispatch system: change notifications from sources to listeners.

#include "update/dispatch/DispatchTypes.h"
#include "update/dispatch/HashedId.h"
#include "update/dispatch/RootObject.h"
#include "update/dispatch/SlotSender.h"
#include "update/dispatch/Source.h"
#include "update/dispatch/Listener.h"
#include "update/dispatch/ProcessorDispatch.h"
#include "update/dispatch/SingleValueSource.h"
