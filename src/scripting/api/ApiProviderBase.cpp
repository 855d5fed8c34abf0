#include "scripting/api/ApiProviderBase.h"

namespace kobu
{

DebugableObjectBase* ApiProviderBase::findObjectByName (const juce::String& token) const
{
    if (token.isEmpty())
        return nullptr;

    const juce::Identifier id (token);

    for (int i = 0; i < getDebugEntryCount(); ++i)
    {
        auto entry = getDebugEntry (i);

        if (entry == nullptr)
            continue;

        if (auto* o = entry->getObject())
            if (o->getObjectName() == id || o->getInstanceName() == id)
                return o;
    }

    return nullptr;
}

} // namespace kobu
