/*
 * Hands each event to the mode object that one atomic index selects, and records the result for
 * the meter. The index starts at 0 and changes when setMode finds the property's text in the name
 * list. That list and the switch must keep the same order.
 */
#include "nodegraph/control/midi_logic/dynamic.h"

#include "nodegraph/control/MidiContext.h"

namespace vantra::midi_logic
{

dynamic::dynamic() = default;

dynamic::~dynamic()
{
    // Nulls outstanding weak references before the members are destroyed.
    masterReference.clear();
}

const juce::StringArray& dynamic::getModeNames()
{
    static const juce::StringArray names { "Gate", "Velocity", "NoteNumber", "Frequency", "Random" };
    return names;
}

bool dynamic::getMidiValue (const kobu::KobuEvent& e, double& v) noexcept
{
    bool made = false;

    switch (getModeIndex())
    {
        case 0: made = gateMode.getMidiValue (e, v); break;
        case 1: made = velocityMode.getMidiValue (e, v); break;
        case 2: made = noteNumberMode.getMidiValue (e, v); break;
        case 3: made = frequencyMode.getMidiValue (e, v); break;
        case 4: made = randomMode.getMidiValue (e, v); break;
        default: break;
    }

    if (made)
    {
        const auto c = (float) v;

        if (! (c == lastValue.value))   // also when either is not a number
            lastValue.set (c);
    }

    // Stays true for a repeated value, since the node compares against its own output.
    return made;
}

void dynamic::initialise (void* ownerNode)
{
    node = getOwnerNode (ownerNode);
    modeProperty.initialise (static_cast<ObjectWithValueTree*> (ownerNode));
    modeProperty.setCallback ([this] (juce::Identifier id, juce::var v) { setMode (id, v); }, true);
}

void dynamic::setMode (juce::Identifier id, juce::var newValue)
{
    if (id != juce::Identifier ("Value"))
        return;

    // Case counts: "gate" gives -1 and keeps the current mode.
    const int index = getModeNames().indexOf (newValue.toString(), false);

    if (index != -1)
        mode.store (index, std::memory_order_relaxed);
}

} // namespace vantra::midi_logic
