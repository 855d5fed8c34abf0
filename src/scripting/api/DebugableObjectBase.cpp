#include "scripting/api/DebugableObjectBase.h"

namespace kobu
{

DebugableObjectBase::~DebugableObjectBase()
{
    masterReference.clear();
}

} // namespace kobu
