#pragma once

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/dsp/NoteEvent.h"
#include "nodegraph/core/PolyData.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/parameter/DefinitionBuilder.h"
#include "nodegraph/routing/GlobalRoutingNodeBase.h"

#include <cmath>

namespace vantra::routing
{

/** "global_receive": adds the audio of the signal slot named by "Connection", times its
    "Value", to its own audio. It reads only while the slot's specs agree with its own (the
    slot's block at least as long, the same channels and rate); a network with shorter blocks
    reads the slot's block piece by piece (offsets 0, 128, 256, 384, 0 ... for blocks of 128
    on a slot of 512).

    The 256-voice form keeps gain and read offset per voice; a note-on moves the voice's offset
    to the event's position, so that a voice that starts inside a block reads from there.
*/
template <int NV>
class GlobalReceiveNode : public GlobalRoutingNodeBase
{
public:
    GlobalReceiveNode (DspNetwork* network, juce::ValueTree nodeTree)
        : GlobalRoutingNodeBase (network, nodeTree)
    {
        NodePropertyRegistry::addNodeWithProperty ("global_receive", "UncompileableNode");
        gain.forEach ([] (float& g) { g = 1.0f; });
        initConnection();

        juce::Array<parameter::Definition> list;
        createParameters (list);
        NodeBase::createParameters (list);
    }

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree)
    {
        return new GlobalReceiveNode (network, nodeTree);
    }

    static juce::String getDescription()                        { return "Send the signal anywhere in KOBU!"; }
    juce::String getNodeDescription() const override            { return getDescription(); }
    bool isPolyphonic() const override                          { return NV > 1; }
    bool isProcessingKobuEvent() const override                 { return NV > 1; }

    double getGainValue() const override                        { return const_cast<PolyData<float, NV>&> (gain)[0]; }
    bool isSource() const override                              { return false; }

    /** The read offset of a voice (for tests and the editor). */
    int getReadOffset (int voice = 0) noexcept                  { return offset[voice]; }

    template <int P>
    void setParameter (double v) noexcept
    {
        const auto g = std::isfinite (v) ? (float) v : 0.0f;
        gain.forEach ([g] (float& slot) { slot = g; });
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<GlobalReceiveNode> b (*this, list);
        b.template add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
    }

    void prepare (PrepareSpecs specs) override
    {
        GlobalRoutingNodeBase::prepare (specs);
        gain.prepare (specs);
        offset.prepare (specs);
        reset();
    }

    void reset() override
    {
        offset.forEach ([] (int& o) { o = 0; });
    }

    void process (ProcessData& data) override
    {
        kobu::ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (connectionLock);

        if (! sl.isLocked() || currentSlot == nullptr || isBypassed())
            return;

        auto& o = offset.get();
        o = currentSlot->mixInto (data, o, gain.get(), lastSpecs);
    }

    void handleKobuEvent (kobu::KobuEvent& e) override
    {
        if constexpr (NV > 1)
        {
            if (! NoteEvent::isNoteOn (e))
                return;

            double ratio = 1.0;

            if (auto* n = getRootNetwork(); n != nullptr && n->getCurrentSpecs().sampleRate > 0.0 && lastSpecs.sampleRate > 0.0)
                ratio = lastSpecs.sampleRate / n->getCurrentSpecs().sampleRate;

            offset.get() = (int) std::lround ((double) NoteEvent::getTimestamp (e) * ratio);
        }
        else
        {
            juce::ignoreUnused (e);
        }
    }

private:
    juce::String connectTo (GlobalRoutingManager::Signal& slot) override
    {
        return slot.connectReceiveNode (this, lastSpecs);
    }

    void disconnectFrom (GlobalRoutingManager::Signal& slot) override
    {
        slot.disconnectReceiveNode (this);
    }

    PolyData<float, NV> gain;
    PolyData<int, NV> offset;
};

} // namespace vantra::routing
