#include "nodegraph/container/DynamicBlockSizeNode.h"

#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/parameter/DefinitionBuilder.h"
#include "nodegraph/wrap/fix_block.h"

namespace vantra
{

namespace
{
    constexpr int blockSizes[] = { 1, 8, 16, 32, 64, 128, 256, 512 };
}

DynamicBlockSizeNode::DynamicBlockSizeNode (DspNetwork* network, juce::ValueTree nodeTree)
    : SerialNode (network, std::move (nodeTree))
{
    initListeners (false);
    initFixedParameters();
    processor.initialise (this);
}

DynamicBlockSizeNode::~DynamicBlockSizeNode() = default;

juce::Array<parameter::Definition> DynamicBlockSizeNode::createInternalParameterList() const
{
    juce::StringArray names;

    for (const int size : blockSizes)
        names.add (juce::String (size));

    juce::Array<parameter::Definition> list;
    parameter::DefinitionBuilder<DynamicBlockSizeNode> b (*const_cast<DynamicBlockSizeNode*> (this), list);
    b.addWithNames<0> ("BlockSize", names, 4.0f);
    return list;
}

int DynamicBlockSizeNode::getBlockSizeForValue (double value) noexcept
{
    const int index = roundToEven (value);
    return juce::isPositiveAndBelow (index, (int) std::size (blockSizes)) ? blockSizes[index] : 0;
}

int DynamicBlockSizeNode::getBlockSizeForChildNodes() const
{
    if (isBypassed() || originalBlockSize == 1)
        return originalBlockSize;

    return blockSize.load();
}

void DynamicBlockSizeNode::setBlockSize (double value)
{
    const int newSize = getBlockSizeForValue (value);

    if (newSize == 0)
        return;

    if (isPreparing || originalBlockSize == 0)
    {
        blockSize.store (newSize);
        return;
    }

    // The size in force, the children prepared for it and no other size on its way: nothing
    // changes, so no lock is taken (the blocks go on) and no pending work of the network runs.
    // The requested size counts too: a change that the message thread has taken from the
    // hand-over (no longer pending) and is still applying (waiting for the write side while a
    // block runs) reads it, and would otherwise bring its older size in after this request.
    if (newSize == requestedBlockSize.load() && newSize == blockSize.load()
        && newSize == preparedBlockSize.load() && ! blockSizeChange.isPending())
        return;

    requestedBlockSize.store (newSize);
    blockSizeChange.request (getRootNetwork());
}

void DynamicBlockSizeNode::applyRequestedBlockSize()
{
    auto* network = getRootNetwork();
    bool preparedAgain = false;

    {
        const ScopedNetworkWriteLock holderLock (network);
        const ReadWriteSpinLock::ScopedWriteLock sl (processingLock);
        const int newSize = requestedBlockSize.load();
        blockSize.store (newSize);

        if (newSize != preparedBlockSize.load())
        {
            preparedAgain = true;

            try
            {
                prepare (lastSpecs);
            }
            catch (const Error& e)
            {
                if (network != nullptr)
                    network->addError (this, e);
            }
        }
    }

    // The network's pending work runs after a new preparation only.
    if (preparedAgain && network != nullptr)
        network->runPendingCallbacks();
}

void DynamicBlockSizeNode::prepare (PrepareSpecs specs)
{
    {
        const juce::ScopedValueSetter<bool> svs (isPreparing, true);
        NodeBase::prepare (specs);
    }

    prepareContainer (specs);
    preparedBlockSize.store (blockSize.load());
}

void DynamicBlockSizeNode::setBypassed (bool shouldBeBypassed)
{
    NodeBase::setBypassed (shouldBeBypassed);
    prepareAgainWithStoredSpecs();
}

void DynamicBlockSizeNode::process (ProcessData& data)
{
    // Nothing else reads the lock, so one attempt fails only while a new block size is set.
    const ReadWriteSpinLock::ScopedTryReadLock sl (processingLock);

    if (! sl.isLocked())
        return;

    if (isBypassed())
    {
        processor.process (data);
        return;
    }

    const int size = blockSize.load();

    if (size > 1)
    {
        wrap::processInChunks (data, size, [this] (ProcessData& chunk) { processor.process (chunk); });
        return;
    }

    processor.processAsFrames (data);
}

void DynamicBlockSizeNode::processFrame (float* frame, int numChannels)
{
    processor.processFrame (frame, numChannels);
}

void DynamicBlockSizeNode::processMonoFrame (span<1>& frame)
{
    processor.processFrame (frame);
}

void DynamicBlockSizeNode::processStereoFrame (span<2>& frame)
{
    processor.processFrame (frame);
}

void DynamicBlockSizeNode::handleKobuEvent (kobu::KobuEvent& e)
{
    processor.handleKobuEvent (e);
}

void DynamicBlockSizeNode::reset()
{
    processor.reset();
}

} // namespace vantra
