/*
 * Runs the children in chunks whose size comes from a text property and can change while the node
 * is in use. The property callback turns the text into a size, stores it in an atomic that
 * process() reads for each block, and prepares the node again with the specs that the last
 * prepare() left in the property object.
 */
#include "nodegraph/container/FixedBlockXNode.h"

#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/wrap/fix_block.h"

namespace vantra
{

FixedBlockXNode::DynamicBlockProperty::DynamicBlockProperty (FixedBlockXNode& owner)
    : node (&owner)
{
}

int FixedBlockXNode::DynamicBlockProperty::getBlockSizeForText (const juce::String& text) noexcept
{
    const int value = NodeContainer::parseLeadingInt (text);

    // "48" and "4" both give 64, "16" gives 16, and "16384" passes this test and is capped at 8192
    // below.
    if (value < 8 || ! juce::isPowerOfTwo (value))
        return 64;

    return juce::jmin (value, maxBlockSize);
}

void FixedBlockXNode::DynamicBlockProperty::updateBlockSize (const juce::Identifier&, const juce::var& newValue)
{
    const int newSize = getBlockSizeForText (newValue.toString());
    auto* owner = dynamic_cast<FixedBlockXNode*> (node.get());

    // Without usable specs from an earlier prepare() there is nothing to repeat, so storing the
    // size is enough: getBlockSizeForChildNodes() returns it later.
    const bool prepared = lastSpecs.numChannels > 0 && lastSpecs.sampleRate > 0.0 && lastSpecs.blockSize > 0;

    if (owner == nullptr || ! prepared)
    {
        blockSize.store (newSize);
        return;
    }

    auto* network = owner->getRootNetwork();

    {
        // One lock spans the store and the preparation, as between the two the chunk size differs
        // from the one the children were prepared for.
        const NodeContainer::ScopedNetworkWriteLock sl (network);
        blockSize.store (newSize);

        try
        {
            owner->prepare (lastSpecs);
        }
        catch (const Error& e)
        {
            // The new size stays stored even when the preparation fails.
            if (network != nullptr)
                network->addError (owner, e);
        }
    }

    // Runs after the scope above has released the lock.
    if (network != nullptr)
        network->runPendingCallbacks();
}

//==============================================================================
FixedBlockXNode::FixedBlockXNode (DspNetwork* network, juce::ValueTree nodeTree)
    : SerialNode (network, std::move (nodeTree))
{
    initListeners (true);
    processor.initialise (this);

    blockProperty.property.initialise (this);
    blockProperty.property.setCallback ([this] (juce::Identifier id, juce::var v) { blockProperty.updateBlockSize (id, v); }, true);
}

FixedBlockXNode::~FixedBlockXNode() = default;

int FixedBlockXNode::getBlockSizeForChildNodes() const
{
    if (isBypassed() || originalBlockSize == 1)
        return originalBlockSize;

    return blockProperty.getBlockSize();
}

void FixedBlockXNode::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    prepareContainer (specs);
    // Reached only if neither call above threw, so updateBlockSize() repeats specs that were
    // accepted.
    blockProperty.lastSpecs = specs;
}

void FixedBlockXNode::setBypassed (bool shouldBeBypassed)
{
    NodeBase::setBypassed (shouldBeBypassed);
    prepareAgainWithStoredSpecs();
}

void FixedBlockXNode::process (ProcessData& data)
{
    // Read once, so a whole block is cut with one size. Bypassed with a host block of 32 and a
    // size of 64, the children get the 32 samples in one piece.
    const int chunkSize = blockProperty.getBlockSize();
    wrap::processInChunks (data, chunkSize, [this] (ProcessData& chunk) { processor.process (chunk); });
}

void FixedBlockXNode::processFrame (float* frame, int numChannels)
{
    processor.processFrame (frame, numChannels);
}

void FixedBlockXNode::handleKobuEvent (kobu::KobuEvent& e)
{
    processor.handleKobuEvent (e);
}

void FixedBlockXNode::reset()
{
    processor.reset();
}

} // namespace vantra
