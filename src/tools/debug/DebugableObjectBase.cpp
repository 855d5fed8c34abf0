/*
 * Clears the weak references when an object dies and answers null for child and member entries;
 * the bodies stand here because the returned counted pointer needs the complete
 * DebugInformationBase.
 */
#include "tools/debug/DebugableObjectBase.h"

#include "tools/debug/DebugInformationBase.h"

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

juce::ReferenceCountedObjectPtr<DebugInformationBase> DebugableObjectBase::getMemberDescription (const juce::Identifier&) const
{
    return nullptr;
}

} // namespace kobu
