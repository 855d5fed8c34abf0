#pragma once

#include "nodegraph/NodeProperty.h"
#include "nodegraph/interpreted/ModulationSourceNode.h"
#include "nodegraph/parameter/dynamic_base_holder.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

namespace vantra::routing
{

/** "global_cable": a control node on the global cable named by "Connection". Its "Value"
    sends into the cable (clamped to 0 ... 1 there); values that arrive on the cable from
    elsewhere (scripts, other cable nodes, OSC) leave the node through its modulation output.
    The node's own "Value" does not drive its own output. No audio.

    Threads: connection changes on the message thread under the connection lock's write side;
    values may arrive on any thread (the audio thread, the OSC receiver, the script thread).
*/
class GlobalCableNode : public ModulationSourceNode,
                        public GlobalRoutingManager::CableTargetBase
{
public:
    GlobalCableNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~GlobalCableNode() override;

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree);

    void process (ProcessData&) override                        {}
    void processMonoFrame (span<1>&) override                   {}
    void processStereoFrame (span<2>&) override                 {}
    void reset() override                                       {}
    void prepare (PrepareSpecs specs) override;

    void* getObjectPtr() override                               { return this; }
    bool isNormalisedModulation() const override                { return true; }
    parameter::dynamic_base_holder* getParameterHolder() override { return &output; }

    /** The graph shows the node in a box of 256 x 234 (its editor and its value knob). */
    juce::Point<int> getEditorAreaSize() const override         { return { 256, 234 }; }

    /** "<network id>.<node id> (Node)". */
    juce::String getTargetId() const override;

    /** A value from the cable: it goes out through the modulation output. */
    void sendValue (double v) override;

    /** The cable symbol (CableTargetIcons::cable()). */
    juce::Path getTargetIcon() const override;

    template <int P>
    void setParameter (double v);

    GlobalRoutingManager::Cable* getCurrentCable() const noexcept { return currentCable.get(); }
    GlobalRoutingManager* getManager() const noexcept           { return manager.get(); }
    kobu::ReadWriteSpinLock& getConnectionLock() noexcept       { return connectionLock; }

    /** The node's editor in the graph (defined with the editors). */
    class Editor;
    float getLastValue() const noexcept                         { return lastValue.load(); }

private:
    void connectionChanged (const juce::var& newId);

    kobu::ReadWriteSpinLock connectionLock;
    GlobalRoutingManager::Cable::Ptr currentCable;
    GlobalRoutingManager::Ptr manager;
    NodePropertyT<juce::String> connection { "Connection", juce::String() };
    parameter::dynamic_base_holder output;
    std::atomic<float> lastValue { 0.0f };
};

} // namespace vantra::routing
