#include "nodegraph/ui/VantraExtraComponentBase.h"

#include "nodegraph/ParameterSourceObject.h"

namespace vantra
{

ParameterSourceObject* VantraExtraComponentBase::findParameterSource (const juce::Component& c)
{
    for (auto* p = c.getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (auto* source = dynamic_cast<ParameterSourceObject*> (p))
            return source;

    return nullptr;
}

juce::Colour VantraExtraComponentBase::getNodeColour (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
    {
        if (p->isColourSpecified (nodeColourId))
        {
            const auto colour = p->findColour (nodeColourId);
            return colour.getARGB() < 0x01000000u ? juce::Colour (defaultNodeColour) : colour;
        }
    }

    return juce::Colour (defaultNodeColour);
}

} // namespace vantra
