#pragma once

// The dispatch system: change notifications from sources to listeners.

#include "ui/update/dispatch/DispatchTypes.h"
#include "ui/update/dispatch/HashedId.h"
#include "ui/update/dispatch/RootObject.h"
#include "ui/update/dispatch/SlotSender.h"
#include "ui/update/dispatch/Source.h"
#include "ui/update/dispatch/Listener.h"
#include "ui/update/dispatch/ProcessorDispatch.h"
#include "ui/update/dispatch/SingleValueSource.h"
