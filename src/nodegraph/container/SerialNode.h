#pragma once

#include "nodegraph/NodeProperty.h"
#include "nodegraph/container/NodeContainer.h"

namespace vantra
{

/** The base of the containers that run their children one after the other on the same
    signal: the chain and the containers built on it.

    It adds the node property "IsVertical" (true: the editor lays the children out top to
    bottom) and the serial processor, through which the container reaches its child list.
*/
class SerialNode : public NodeBase,
                   public NodeContainer
{
public:
    /** Runs a container's children in order, in place, on the same block, frame or event. */
    struct DynamicSerialProcessor
    {
        /** Stores the node's container part (null when the node is no container). */
        void initialise (ObjectWithValueTree* node)     { container = dynamic_cast<NodeContainer*> (node); }

        void process (ProcessData& data) noexcept
        {
            for (auto& n : container->getNodeList())
                if (auto* child = n.get())
                    child->process (data);
        }

        template <size_t C>
        void processFrame (std::array<float, C>& frame) noexcept
        {
            for (auto& n : container->getNodeList())
                if (auto* child = n.get())
                    child->processFrame (frame.data(), (int) C);
        }

        void processFrame (float* frame, int numChannels) noexcept
        {
            for (auto& n : container->getNodeList())
                if (auto* child = n.get())
                    child->processFrame (frame, numChannels);
        }

        void handleKobuEvent (kobu::KobuEvent& e) noexcept
        {
            for (auto& n : container->getNodeList())
                if (auto* child = n.get())
                    child->handleKobuEvent (e);
        }

        void reset() noexcept
        {
            for (auto& n : container->getNodeList())
                if (auto* child = n.get())
                    child->reset();
        }

        NodeContainer* container = nullptr;
    };

    SerialNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~SerialNode() override;

    bool forEach (const std::function<bool (juce::WeakReference<NodeBase>)>& f) override;
    juce::Array<parameter::Definition> createInternalParameterList() const override { return {}; }
    juce::var addModulationConnection (const juce::var& source, Parameter* target) override;
    bool isProcessingKobuEvent() const override             { return anyChildProcessesEvents(); }

    NodePropertyT<bool>& getIsVerticalProperty() noexcept   { return isVertical; }

protected:
    NodePropertyT<bool> isVertical { "IsVertical", true };
};

} // namespace vantra
