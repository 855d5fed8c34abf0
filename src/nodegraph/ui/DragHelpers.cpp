/*
 * Packs a connection source's identity into a dynamic object, which the returned var keeps alive
 * by reference counting.
 */
#include "nodegraph/ui/DragHelpers.h"

namespace vantra
{

juce::var DragHelpers::createDescription (const juce::String& id, const juce::String& parameterId, bool automated)
{
    auto* d = new juce::DynamicObject();
    d->setProperty ("Automated", automated);
    d->setProperty ("ID", id);
    d->setProperty ("ParameterId", parameterId);
    return juce::var (d);
}

} // namespace vantra
