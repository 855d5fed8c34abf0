#pragma once

#include "nodegraph/NodeProperty.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/wrap/frame_x.h"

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
            const auto timed = container->isTimingChildren();

            for (auto& n : container->getNodeList())
                if (auto* child = n.get())
                    NodeContainer::processChild (*child, data, timed);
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

        /** Runs the block frame by frame (every child on each frame before the next one),
            over frames as wide as the block's channels (1 to 8; a block with more passes
            unprocessed).
        */
        void processAsFrames (ProcessData& data) noexcept
        {
            switch (data.numChannels)
            {
                case 1: processFrames<1> (data); break;
                case 2: processFrames<2> (data); break;
                case 3: processFrames<3> (data); break;
                case 4: processFrames<4> (data); break;
                case 5: processFrames<5> (data); break;
                case 6: processFrames<6> (data); break;
                case 7: processFrames<7> (data); break;
                case 8: processFrames<8> (data); break;
                default: break;
            }
        }

        template <int C>
        void processFrames (ProcessData& data) noexcept
        {
            if (container->isTimingChildren())
            {
                processFramesTimed<C> (data);
                return;
            }

            wrap::forEachFrame<C> (data, [this] (span<C>& frame) { processFrame (frame); });
        }

        /** processFrames() with each child's frames timed: the sum over the block, scaled to
            the block size the child was prepared for, becomes its last processing time.
        */
        template <int C>
        void processFramesTimed (ProcessData& data) noexcept
        {
            auto& list = container->getNodeList();

            for (auto& n : list)
                if (auto* child = n.get())
                    child->setLastProcessingTime (0.0);

            wrap::forEachFrame<C> (data, [&list] (span<C>& frame)
            {
                for (auto& n : list)
                {
                    if (auto* child = n.get())
                    {
                        const auto start = juce::Time::getMillisecondCounterHiRes();
                        child->processFrame (frame.data(), (int) C);
                        child->setLastProcessingTime (child->getLastProcessingTime() + juce::Time::getMillisecondCounterHiRes() - start);
                    }
                }
            });

            if (data.numSamples <= 0)
                return;

            for (auto& n : list)
                if (auto* child = n.get())
                    child->setLastProcessingTime (child->getLastProcessingTime() * juce::jmax (1, child->getCurrentSpecs().blockSize) / data.numSamples);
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
