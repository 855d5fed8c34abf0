#pragma once

#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/core/ProcessData.h"
#include "update/RealtimeContext.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace kobu
{

/** The fade from the network a host played to the network that replaced it.

    For a short time after an exchange both networks process the host's blocks: the outgoing
    one on a copy of each block, the incoming one in place, and the block becomes a mix that
    moves linearly from the outgoing network's output to the incoming one's. Without it an
    exchange under a sounding note jumps from one output to the other (a click), or has to wait
    until the voices are silenced (a gap in which the notes that arrive are lost).

    An outgoing network that is not given (the host played none, or one that could not run)
    stands for the unprocessed signal: the block then fades from its input to the incoming
    network's output.

    A block that the copy cannot hold (more channels or samples than prepare() sized it for)
    ends the fade at once: the incoming network takes over there.

    @code
    fade.prepare (sampleRate, blockSize, 2);        // not on the audio thread: it allocates

    fade.start (oldNode);                           // under the host's write side, at the exchange

    fade.process (data, [&] (vantra::ProcessData& d) { newNode.process (d); });   // audio thread

    if (fade.hasFinished())
        fade.stop();                                // under the write side, before the old node goes
    @endcode

    Threads: prepare() while the host does not process; start() and stop() under the write side
    of the host's network lock, process() under its read side on the audio thread;
    hasFinished() and getNumSamplesFaded() on any thread. Processing never allocates.
*/
class NetworkCrossfade
{
public:
    /** The length of a fade. */
    static constexpr double fadeMilliseconds = 20.0;

    NetworkCrossfade() = default;

    /** The number of samples of a fade at a rate (rounded; at least 1 for a positive rate). */
    static int getFadeLength (double sampleRate) noexcept;

    /** Sizes the copy for blocks of up to maxBlockSize samples of numChannels channels, and the
        fade for the rate. A running fade ends.
    */
    void prepare (double sampleRate, int maxBlockSize, int numChannels);

    /** Starts a fade from the outgoing network (null: from the unprocessed signal), which must
        stay alive until stop(). Nothing before prepare().
    */
    void start (vantra::OpaqueNode* outgoing) noexcept KOBU_NONBLOCKING;

    /** Lets go of the outgoing network: no block reaches it afterwards. */
    void stop() noexcept KOBU_NONBLOCKING;

    /** True while a fade has been started and not stopped (it may have run its length). */
    bool isActive() const noexcept                  { return active; }

    /** True when no fade runs, or the one that was started has run its length. */
    bool hasFinished() const noexcept               { return faded.load (std::memory_order_acquire) >= length; }

    /** The samples faded since start(), for a thread that waits for the end. */
    int getNumSamplesFaded() const noexcept         { return faded.load (std::memory_order_acquire); }

    int getLength() const noexcept                  { return length; }

    /** Processes a block in place: processIncoming (vantra::ProcessData&) with the incoming
        network and, while the fade runs, the outgoing network on a copy, mixed as the fade
        has got to.
    */
    template <typename ProcessIncoming>
    void process (vantra::ProcessData& data, ProcessIncoming&& processIncoming) noexcept KOBU_NONBLOCKING
    {
        const int done = faded.load (std::memory_order_relaxed);

        if (! active || done >= length)
        {
            processIncoming (data);
            return;
        }

        if (data.numChannels > copy.getNumChannels() || data.numSamples > copy.getNumSamples()
            || (outgoing != nullptr && outgoing->numChannels != data.numChannels))
        {
            faded.store (length, std::memory_order_release);
            processIncoming (data);
            return;
        }

        float* copyChannels[vantra::ProcessData::maxChannels] {};

        for (int c = 0; c < data.numChannels; ++c)
        {
            copyChannels[c] = copy.getWritePointer (c);
            juce::FloatVectorOperations::copy (copyChannels[c], data.channels[c], data.numSamples);
        }

        if (outgoing != nullptr)
        {
            auto old = data.withChannels (copyChannels, data.numChannels);
            outgoing->process (old);
        }

        processIncoming (data);
        mix (data, copyChannels, done);
        faded.store (juce::jmin (length, done + data.numSamples), std::memory_order_release);
    }

private:
    void mix (vantra::ProcessData& data, float* const* outgoingChannels, int done) const noexcept KOBU_NONBLOCKING;

    juce::AudioBuffer<float> copy;
    vantra::OpaqueNode* outgoing = nullptr;
    bool active = false;
    int length = 0;
    std::atomic<int> faded { 0 };

    JUCE_DECLARE_NON_COPYABLE (NetworkCrossfade)
};

} // namespace kobu
