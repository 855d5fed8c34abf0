#pragma once

#include "nodegraph/container/SerialNode.h"

#include <atomic>

namespace vantra
{

/** "container.dynamic_blocksize": a serial container whose block size is its parameter
    "BlockSize": 1, 8, 16, 32, 64 (the default), 128, 256 or 512 for the values 0 to 7 (rounded,
    halves to even; other values leave it). With 1 the children run sample by sample on frames
    of the block's channels (1 to 8; other counts pass), otherwise on chunks of that size (the
    fixed-block containers' chunk loop). Every change of the size prepares the children again
    for it.

    The bypass is honoured as by the fixed-block containers: bypassed, the children are
    prepared for and given the whole host block.

    Threads: a change of the size and the preparation for it hold the write side of the
    holder's network lock and then of the container's own lock (that order, as every other
    preparation takes the holder's first); process() tries the container's lock once and
    leaves a block unprocessed while another thread changes the size, so a chunk is never
    larger than the children were prepared for. The parameter may be set on any thread, and
    driven by a modulation source of the network on the audio thread: a thread that cannot
    take the write side at once hands the new size over to the message thread
    (NodeContainer::SetupChange), and the children keep the size they are prepared for until
    then.
*/
class DynamicBlockSizeNode : public SerialNode
{
public:
    DynamicBlockSizeNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~DynamicBlockSizeNode() override;

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree)  { return new DynamicBlockSizeNode (network, std::move (nodeTree)); }

    void process (ProcessData& data) override;
    void prepare (PrepareSpecs specs) override;
    void processFrame (float* frame, int numChannels) override;
    void processMonoFrame (span<1>& frame) override;
    void processStereoFrame (span<2>& frame) override;
    void handleKobuEvent (kobu::KobuEvent& e) override;
    void reset() override;
    juce::String getNodeDescription() const override        { return "A container that processes its childnode with a dynamic buffer size"; }
    juce::Array<parameter::Definition> createInternalParameterList() const override;
    void setBypassed (bool shouldBeBypassed) override;

    int getBlockSizeForChildNodes() const override;
    bool hasFixedParameters() const override                { return true; }

    /** The parameter callback. */
    template <int P>
    void setParameter (double value)                        { setBlockSize (value); }

    void setBlockSize (double value);

    int getBlockSize() const noexcept                       { return blockSize.load(); }

    /** The block size of a parameter value, or 0 for a value outside 0 ... 7. */
    static int getBlockSizeForValue (double value) noexcept;

    /** True while a new size waits for the message thread. */
    bool isBlockSizeChangePending() const noexcept          { return blockSizeChange.isPending(); }
    void applyPendingSetupChanges() override                { blockSizeChange.applyIfPending(); }

private:
    /** Sets the requested size and prepares the children for it (see setBlockSize()). */
    void applyRequestedBlockSize();

    std::atomic<int> preparedBlockSize { 64 };
    std::atomic<int> blockSize { 64 };
    std::atomic<int> requestedBlockSize { 64 };
    DynamicSerialProcessor processor;
    ReadWriteSpinLock processingLock;
    bool isPreparing = false;

    // Last, so that a hand-over is withdrawn before anything it uses goes.
    SetupChange blockSizeChange { [this] { applyRequestedBlockSize(); } };
};

} // namespace vantra
