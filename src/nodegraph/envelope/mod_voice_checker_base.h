#pragma once

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/dsp/NoteEvent.h"
#include "nodegraph/modulation/SignalSource.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <cmath>

namespace vantra::envelope
{

/** The common part of the modulator gates: a runtime target of one kind of modulation source
    (Kind, Hash) that sends 1 when a note starts a voice and 0 once the source reports that the
    modulator in the chosen slot ("Index") has finished that voice.

    At a note-on the gate asks the slot for the voice's record (polyphonic in the 256-voice
    type) and keeps its table of voice states and the voice's index in it (the low 8 bits of
    the event id; 0 in the one-voice type). Each block or frame then reads that state; while it
    is 3 every block sends 0 again. A slot that gives no table (empty, out of range, no source)
    leaves the voice at 1. Note-offs change nothing.

    The output value is one for the whole node: each voice writes it while it is rendered.
*/
template <int NV, int Hash, int Kind>
class mod_voice_checker_base : public mothernode,
                               public polyphonic_base,
                               public modulation::signal_target
{
public:
    static constexpr int numSlots = modulation::SignalSource::numSlots;

    explicit mod_voice_checker_base (const juce::Identifier& nodeId)
        : polyphonic_base (nodeId, true),
          signal_target (Kind, Hash)
    {
        NodePropertyRegistry::addNodeWithProperty (nodeId, "IsFixRuntimeTarget");
    }

    ~mod_voice_checker_base() override
    {
        disconnectFromSource();
    }

    static constexpr bool isPolyphonic()            { return NV > 1; }
    static constexpr bool isProcessingKobuEvent()   { return true; }

    /** The runtime target the node's wrapper hands connection messages to. */
    kobu::runtime_target::target_base* getRuntimeTarget() noexcept { return this; }

    void onValue (const modulation::SignalSource& s) override   { source = s; }

    void prepare (PrepareSpecs specs)               { voices.prepare (specs); }
    void reset() noexcept                           {}

    void handleKobuEvent (kobu::KobuEvent& e) noexcept
    {
        if (! NoteEvent::isNoteOn (e))
            return;

        auto& v = voices.get();
        v.states = source.read (slotIndex, &e, NV > 1).voiceStates;
        v.stateIndex = NV > 1 ? (int) (NoteEvent::getEventId (e) & 0xff) : 0;
        output.set (1.0f);
    }

    template <typename PD>
    void process (PD&) noexcept                     { checkVoiceEnd(); }

    template <typename FD>
    void processFrame (FD&) noexcept                { checkVoiceEnd(); }

    bool handleModulation (double& v) noexcept      { return output.handleModulation (v); }

    /** "Index": the slot, rounded to the nearest (ties to even); below 0 none (-1), above 64
        none (64).
    */
    void setIndex (double v) noexcept
    {
        const double r = std::nearbyint (v);
        slotIndex = r < 0.0 ? -1 : (r > 64.0 ? 64 : (int) r);
    }

    int getSlotIndex() const noexcept               { return slotIndex; }

    template <int P>
    void setParameter (double v) noexcept
    {
        static_assert (P == 0, "a modulator gate has one parameter");
        setIndex (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<mod_voice_checker_base> b (*this, list);
        b.template add<0> ("Index", 0.0f, 16.0f, 1.0f, 1.0f, 1.0f);
    }

private:
    struct VoiceRecord
    {
        const uint8_t* states = nullptr;
        int stateIndex = 0;
    };

    void checkVoiceEnd() noexcept
    {
        const auto& v = voices.get();

        if (v.states != nullptr && v.states[v.stateIndex] == modulation::SlotValue::voiceFinished)
            output.set (0.0f);
    }

    modulation::PendingModulationValue output;
    PolyData<VoiceRecord, NV> voices;
    modulation::SignalSource source;
    int slotIndex = 0;
};

} // namespace vantra::envelope
