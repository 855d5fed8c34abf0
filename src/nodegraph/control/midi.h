#pragma once

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/MidiContext.h"
#include "nodegraph/control/PendingValue.h"
#include "nodegraph/control/pimpl/templated_mode.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/dsp/NoteEvent.h"
#include "nodegraph/mothernode.h"

namespace kobu { class KobuEvent; }

namespace vantra::control
{

/** "control.midi": a modulation source that makes a value from incoming notes (the gate, the
    velocity, the note number, the frequency or a random value, each about 0 ... 1, by its
    Logic) and hands it to its modulation output at the next poll. A value equal to the one
    handed out last is not handed out again: two note-ons in "Gate" mode give 1 once. A reset
    drops a value not yet polled.

    It works only where MIDI reaches it: a Logic that knows its node (the run-time mode,
    midi_logic::dynamic) checks the node's place when the node is prepared, and the prepare
    fails with "Can't find suitable parent node" outside a MIDI context.

    Logic provides getMidiValue (event, double&) -> bool and optionally initialise (owner node)
    and getNode(); midi_logic::gate and its siblings are the fixed modes of compiled networks.
*/
template <typename Logic>
class midi : public mothernode,
             public pimpl::templated_mode
{
public:
    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("midi");
        return id;
    }

    midi()
        : templated_mode (getStaticId(), "midi_logic")
    {
        NodePropertyRegistry::addNodeWithProperty (getStaticId(), "IsProcessingKobuEvent");
        NodePropertyRegistry::addNodeWithProperty (getStaticId(), "TemplateArgumentIsPolyphonic");
    }

    static juce::String getDescription()            { return "Create a modulation signal from MIDI input"; }
    static constexpr bool isProcessingKobuEvent()   { return true; }

    void initialise (void* ownerNode)
    {
        if constexpr (requires (Logic& l, void* n) { l.initialise (n); })
            logic.initialise (ownerNode);
    }

    void prepare (PrepareSpecs)
    {
        if constexpr (requires (Logic& l) { l.getNode(); })
            checkMidiContext (logic.getNode());
    }

    void reset() noexcept                           { output.changed = 0; }

    template <typename PD> void process (PD&) noexcept {}
    template <typename FD> void processFrame (FD&) noexcept {}

    void handleKobuEvent (kobu::KobuEvent& e) noexcept
    {
        double a = 0.0;

        if (! logic.getMidiValue (e, a))
            return;

        const auto c = (float) a;

        if (! (c == output.value))      // also when either is not a number
            output.set (c);
    }

    bool handleModulation (double& v) noexcept      { return output.take (v); }

    Logic& getLogic() noexcept                      { return logic; }

private:
    Logic logic;
    PendingValue output;
};

} // namespace vantra::control
