#pragma once

#include "nodegraph/container/SerialNode.h"

#include <atomic>

namespace vantra
{

/** "container.fix_blockx": runs its children in fixed chunks like the fixed-block containers,
    the chunk size chosen by the text node property "BlockSize" (default "64"), which the
    editor shows as a combo box. A power of two from 8 to 8192 is used as it is (larger powers
    of two are capped at 8192, the largest host block); any other text gives 64, the property
    keeping what was set. A change prepares the children again for the new size, under the
    holder's network lock.

    The chunks are cut bypassed or not; bypassed, the children are prepared for the host block
    size (and so get the whole block when it is shorter than the chunk size). In a per-sample
    context the children get a block size of 1.
*/
class FixedBlockXNode : public SerialNode
{
public:
    static constexpr int maxBlockSize = 8192;

    /** The "BlockSize" property and the chunk size it gives. */
    class DynamicBlockProperty
    {
    public:
        explicit DynamicBlockProperty (FixedBlockXNode& owner);

        /** The property callback: reads the text and applies the chunk size. */
        void updateBlockSize (const juce::Identifier& id, const juce::var& newValue);

        /** The chunk size a text gives (see the class comment of FixedBlockXNode). */
        static int getBlockSizeForText (const juce::String& text) noexcept;

        int getBlockSize() const noexcept                   { return blockSize.load(); }

        NodePropertyT<juce::String>& getProperty() noexcept { return property; }

    private:
        friend class FixedBlockXNode;

        juce::WeakReference<NodeBase> node;
        NodePropertyT<juce::String> property { "BlockSize", "64" };
        std::atomic<int> blockSize { 64 };
        PrepareSpecs lastSpecs;
    };

    FixedBlockXNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~FixedBlockXNode() override;

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree)  { return new FixedBlockXNode (network, std::move (nodeTree)); }

    void process (ProcessData& data) override;
    void prepare (PrepareSpecs specs) override;
    void processFrame (float* frame, int numChannels) override;
    void handleKobuEvent (kobu::KobuEvent& e) override;
    void reset() override;
    juce::String getNodeDescription() const override        { return "Split the audio signal into adjustable fixed length chunks"; }
    void setBypassed (bool shouldBeBypassed) override;

    int getBlockSizeForChildNodes() const override;

    const DynamicBlockProperty& getBlockProperty() const noexcept { return blockProperty; }

private:
    DynamicSerialProcessor processor;
    DynamicBlockProperty blockProperty { *this };
};

} // namespace vantra
