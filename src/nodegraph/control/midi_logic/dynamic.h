#pragma once

#include "nodegraph/NodeProperty.h"
#include "nodegraph/control/PendingValue.h"
#include "nodegraph/control/midi_logic/modes.h"

#include <atomic>

namespace vantra
{
class NodeBase;
}

namespace vantra::midi_logic
{

/** The run-time mode of the MIDI node: "Gate", "Velocity", "NoteNumber", "Frequency" or
    "Random", chosen by the node property "Mode" (compared exactly; an unlisted text keeps the
    mode). It also keeps the last value it made, with a changed flag, for the node's meter.

    Threads: events arrive on the audio thread; the mode changes where the property changes
    (one word written whole). The meter reads and clears the last value on the message thread
    without a lock: that value serves display only.
*/
class dynamic
{
public:
    /** The node's editor (meter, mode box and drag handle); defined on the interface side. */
    class editor;

    dynamic();
    ~dynamic();

    /** The five mode names in index order. */
    static const juce::StringArray& getModeNames();

    /** The value of the current mode for the event; false when the mode ignores it. */
    bool getMidiValue (const kobu::KobuEvent& e, double& v) noexcept;

    /** Remembers the node, binds "Mode" to it and applies its current text at once. */
    void initialise (void* ownerNode);

    /** The property callback: picks the mode named by the value's text ("Value" only). */
    void setMode (juce::Identifier id, juce::var newValue);

    int getModeIndex() const noexcept               { return mode.load (std::memory_order_relaxed); }
    NodeBase* getNode() const noexcept              { return node; }

    /** What the meter shows: the last value made, flagged when it changed. */
    control::PendingValue lastValue;

    NodePropertyT<juce::String> modeProperty { "Mode", "Gate" };

private:
    NodeBase* node = nullptr;
    std::atomic<int> mode { 0 };

    gate gateMode;
    velocity velocityMode;
    notenumber noteNumberMode;
    frequency frequencyMode;
    random randomMode;

    JUCE_DECLARE_WEAK_REFERENCEABLE (dynamic)
    JUCE_DECLARE_NON_COPYABLE (dynamic)
};

} // namespace vantra::midi_logic
