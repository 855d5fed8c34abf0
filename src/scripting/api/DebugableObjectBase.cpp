/*
 * Ends the weak references to a dying debuggable object and gives the childless default for child
 * look-ups.
 */
#include "scripting/api/DebugableObjectBase.h"

#include "scripting/api/DebugInformationBase.h"

namespace kobu
{

DebugableObjectBase::~DebugableObjectBase()
{
    masterReference.clear();
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> DebugableObjectBase::getChildElement (int)
{
    return nullptr;
}

} // namespace kobu
