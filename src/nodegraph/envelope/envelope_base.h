#pragma once

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/ObjectWithValueTree.h"
#include "nodegraph/control/pimpl/parameter_node_base.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/dsp/NoteEvent.h"

#include <algorithm>
#include <cmath>

namespace vantra::envelope::pimpl
{

/** The common part of the envelope nodes (attack/release, AHDSR, flexible AHDSR): their two
    control outputs, the key tracking of the one-voice envelopes and the rule by which the
    outputs are sent.

    - output 0, "CV": the envelope's value;
    - output 1, "Gate": 1.0 while the envelope is active, 0.0 otherwise.

    ParameterType is the output list: parameter::dynamic_list in a network that runs from its
    description (initialise() fixes it at two outputs), a fixed list of two connections in a
    compiled one. The output names are stored per node type in the node property registry,
    where the envelope displays read them.

    After every block or frame a node calls updateOutputs(): while the envelope is active the
    CV output gets its value (0.0 in place of a value that is zero, subnormal, infinite or not
    a number); when the active flag changed the gate is sent, then CV 0.0. So the block in
    which an envelope starts sends CV value, Gate 1.0, CV 0.0, and an inactive envelope sends
    nothing.

    Threads: sends and key tracking run on the audio thread and never allocate or lock
    (beyond the read side of the output list's spin lock); the registry is written only by the
    constructor.
*/
template <typename ParameterType>
class envelope_base : public control::pimpl::parameter_node_base<ParameterType>,
                      public polyphonic_base
{
public:
    /** What a key event does to the gate of a one-voice envelope. */
    enum class KeyChange
    {
        None,
        GateOn,
        GateOff
    };

    static constexpr int cvOutput = 0;
    static constexpr int gateOutput = 1;
    static constexpr int numOutputs = 2;

    /** The controller number of the sustain pedal. */
    static constexpr int sustainController = 64;

    explicit envelope_base (const juce::Identifier& id)
        : control::pimpl::parameter_node_base<ParameterType> (id),
          polyphonic_base (id, true),
          nodeId (id)
    {
        NodePropertyRegistry::setOutputNames (nodeId, getOutputNames());
    }

    ~envelope_base() override
    {
        masterReference.clear();
    }

    /** "CV", "Gate". */
    static juce::StringArray getOutputNames()              { return { "CV", "Gate" }; }

    /** Binds a run-time output list to the node (an ObjectWithValueTree) and gives it
        exactly two outputs, through the node's undo manager.
    */
    virtual void initialise (void* node)
    {
        if constexpr (requires (ParameterType& o, ObjectWithValueTree* t) { o.initialise (t); })
        {
            auto* n = static_cast<ObjectWithValueTree*> (node);
            auto& list = this->p;

            list.initialise (n);
            list.getNumParametersProperty().storeValue (numOutputs, n != nullptr ? n->getUndoManager() : nullptr);
            list.numParametersChanged ("NumParameters", numOutputs);
        }
        else
        {
            juce::ignoreUnused (node);
        }
    }

    //==============================================================================
    /** A value fit for sending: zero, subnormal, infinite and NaN values become 0. */
    static double sanitise (double v) noexcept
    {
        return std::fpclassify (v) == FP_NORMAL ? v : 0.0;
    }

    /** The output rule, after a block or frame (see the class description). */
    void updateOutputs (bool wasActive, bool isActive, float value) noexcept
    {
        if (isActive)
            send<cvOutput> (sanitise ((double) value));

        if (wasActive != isActive)
            sendGate (isActive);
    }

    /** Sends 1.0 (on) or 0.0 through the gate output, then 0.0 through the CV output. */
    void sendGate (bool on) noexcept
    {
        send<gateOutput> (on ? 1.0 : 0.0);
        send<cvOutput> (0.0);
    }

    /** The key tracking of the one-voice envelopes: held notes, the sustain pedal with its
        deferred note-offs, and all-notes-off. With retriggerEveryNote every note-on turns the
        gate on, else only the first of overlapping notes. Other event types change nothing.
    */
    KeyChange handleKeyEvent (const kobu::KobuEvent& e, bool retriggerEveryNote) noexcept
    {
        if (NoteEvent::isNoteOn (e))
        {
            const bool first = numHeldNotes == 0;
            ++numHeldNotes;
            return (first || retriggerEveryNote) ? KeyChange::GateOn : KeyChange::None;
        }

        if (NoteEvent::isNoteOff (e))
        {
            if (sustainPedalDown)
            {
                ++numPendingReleases;
                return KeyChange::None;
            }

            numHeldNotes = std::max (numHeldNotes, 1) - 1;
            return numHeldNotes == 0 ? KeyChange::GateOff : KeyChange::None;
        }

        if (NoteEvent::isController (e))
        {
            if (NoteEvent::getControllerNumber (e) != sustainController)
                return KeyChange::None;

            const bool wasDown = sustainPedalDown;
            sustainPedalDown = NoteEvent::getControllerValue (e) >= 65;

            if (wasDown && ! sustainPedalDown)
            {
                const int remaining = numHeldNotes - numPendingReleases;
                numHeldNotes = std::max (0, remaining);
                numPendingReleases = 0;
                return remaining <= 0 ? KeyChange::GateOff : KeyChange::None;
            }

            return KeyChange::None;
        }

        if (NoteEvent::isAllNotesOff (e))
        {
            numHeldNotes = 0;
            numPendingReleases = 0;
            return KeyChange::GateOff;
        }

        return KeyChange::None;
    }

    /** The gate events of an envelope with NV voices, given to setGate (1.0 open, 0.0 close):
        one voice through the key tracking, each of 256 voices at its own note-on and note-off
        (other events do nothing).
    */
    template <int NV, typename SetGate>
    void handleGateEvent (const kobu::KobuEvent& e, bool retriggerEveryNote, SetGate&& setGate) noexcept
    {
        if constexpr (NV == 1)
        {
            const auto change = handleKeyEvent (e, retriggerEveryNote);

            if (change != KeyChange::None)
                setGate (change == KeyChange::GateOn ? 1.0 : 0.0);
        }
        else
        {
            if (NoteEvent::isNoteOn (e))
                setGate (1.0);
            else if (NoteEvent::isNoteOff (e))
                setGate (0.0);
        }
    }

    /** The node's modulation output never fires: the signals leave through CV and Gate. */
    bool handleModulation (double&) noexcept               { return false; }

    //==============================================================================
    const juce::Identifier& getNodeId() const noexcept     { return nodeId; }
    int getNumHeldNotes() const noexcept                   { return numHeldNotes; }
    int getNumPendingReleases() const noexcept             { return numPendingReleases; }
    bool isSustainPedalDown() const noexcept               { return sustainPedalDown; }

    /** The value last sent through an output (0 when none was, or for a fixed list). */
    double getLastOutputValue (int index) const noexcept
    {
        if constexpr (requires (const ParameterType& o) { o.getLastValue (0); })
            return this->p.getLastValue (index);
        else
            return lastSent[(size_t) juce::jlimit (0, numOutputs - 1, index)];
    }

protected:
    /** Forgets held notes and pending releases (on reset). */
    void clearHeldNotes() noexcept
    {
        numHeldNotes = 0;
        numPendingReleases = 0;
    }

    juce::Identifier nodeId;
    bool sustainPedalDown = false;
    int numHeldNotes = 0;
    int numPendingReleases = 0;

private:
    template <int I>
    void send (double v) noexcept
    {
        lastSent[(size_t) I] = v;
        this->p.template call<I> (v);
    }

    double lastSent[numOutputs] {};

    JUCE_DECLARE_WEAK_REFERENCEABLE (envelope_base)
    JUCE_DECLARE_NON_COPYABLE (envelope_base)
};

} // namespace vantra::envelope::pimpl
