/*
 * Reaches a module's interface controls by a run-time cast, which gives null for null too.
 */
#include "core/presets/InterfaceContentHolder.h"

#include "core/modules/Processor.h"

namespace kobu
{

InterfaceContentHolder::~InterfaceContentHolder() = default;

InterfaceContentHolder* InterfaceContentHolder::of (Processor* p)
{
    return dynamic_cast<InterfaceContentHolder*> (p);
}

} // namespace kobu
