/*
 * Measures audio data in the mode chosen by the node's property and keeps the data's object, so
 * that a later mode change can have it announce its content again. Until getValue has stored an
 * object, a mode change only switches the index.
 */
#include "nodegraph/control/file_analysers/dynamic.h"

#include "nodegraph/NodeBase.h"
#include "nodegraph/control/MidiContext.h"

namespace vantra::file_analysers
{

dynamic::dynamic() = default;

dynamic::~dynamic()
{
    // Weak references to this analyser turn null before its members are destroyed.
    masterReference.clear();
}

const juce::StringArray& dynamic::getModeNames()
{
    static const juce::StringArray names { "Peak", "Pitch", "Length" };
    return names;
}

double dynamic::getValue (const brel::ExternalData& d)
{
    lastData = d;
    lastObject = d.obj;

    switch (getModeIndex())
    {
        case 0:  lastValue = peak::getValue (d); break;
        case 1:  lastValue = pitch::getValue (d); break;
        case 2:  lastValue = milliseconds::getValue (d); break;
        default: break;
    }

    return lastValue;
}

void dynamic::initialise (void* ownerNode)
{
    node = getOwnerNode (ownerNode);
    mode.initialise (static_cast<ObjectWithValueTree*> (ownerNode));
    mode.setCallback ([this] (juce::Identifier id, juce::var v) { setMode (id, v); }, true);
}

void dynamic::setMode (juce::Identifier, juce::var newValue)
{
    // Stored before the event is sent, so the analysis that follows already sees the new mode.
    modeIndex.store (getModeNames().indexOf (newValue.toString(), false), std::memory_order_relaxed);

    if (lastObject != nullptr)
        lastObject->sendEvent (kobu::ComplexDataUIUpdaterBase::EventType::ContentChange, 90,
                               juce::sendNotificationAsync, false);
}

} // namespace vantra::file_analysers
