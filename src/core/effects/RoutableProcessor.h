#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "core/modules/Processor.h"
#include "update/ReadWriteSpinLock.h"
#include "update/SafeChangeBroadcaster.h"

#include <atomic>

namespace kobu
{

/** The mixin of every module that takes audio on some channels and hands it on on others: the
    sound generators (their own audio goes to the parent's channels), the whole-buffer effects
    (they pick the channel pair of the generator's buffer that they process), the send
    container and the send effect.

    A routable module owns one MatrixData, a small table that connects each source channel to
    at most one destination channel (the audio connection) and to at most one further
    destination (the send connection). The matrix keeps the module's cached channel pair up to
    date (getLeftSourceChannel() and friends), which the audio thread reads without a lock.

    The owner's constructor calls getMatrix().resetMatrixToDefault() once the owner is complete.
*/
class RoutableProcessor
{
public:
    static constexpr int maxNumChannels = 16;

    //==============================================================================
    /** The routing matrix of a routable module.

        Writers (the message thread or the script thread: restore, connection edits, channel
        counts) take the write side of the matrix lock; the audio thread never waits: it reads
        the connections, the channel counts and the owner's cached pair as they are, and
        setPeakValues() drops its update while a writer is inside.

        Change listeners are told asynchronously on the message thread after every refresh of
        the connections; the message carries no detail, listeners read the matrix again.
    */
    class MatrixData : public RestorableObject,
                       public SafeChangeBroadcaster
    {
    public:
        /** A matrix with the default connections 0 -> 0 and 1 -> 1 in free mode. */
        explicit MatrixData (RoutableProcessor* owner);
        ~MatrixData() override;

        //==============================================================================
        /** Sets the module of the matrix (null: the owner itself, seen as a module), restores
            the default connections 0 -> 0 and 1 -> 1, clears the peaks and refreshes the
            owner's pair.
        */
        void resetMatrixToDefault (Processor* module = nullptr);

        /** A "RoutingMatrix" tree: "NumSourceChannels", then "Channel<i>" and "Send<i>" for
            every source channel, channel by channel.
        */
        juce::ValueTree exportAsValueTree() const override;

        /** Restores from a "RoutingMatrix" tree (other trees are ignored). Connections that the
            tree does not name stay off; the channel count is clamped to 1 ... 16.
        */
        void restoreFromValueTree (const juce::ValueTree& v) override;

        //==============================================================================
        /** Connects a source channel to a destination channel (replacing its connection).

            Refused (false) when the source is not below the number of source channels, or
            when the destination is not below the number of destination channels, unless the
            matrix's module is the root sound-generator chain and the destination is 0 or 1.
            In stereo-pair mode, once three or more sources are connected, the other sources
            of the new source's parity (even or odd) are disconnected.
        */
        bool addConnection (int sourceChannel, int destinationChannel);

        /** Disconnects the source channel when it is connected to the destination; returns
            whether it was.
        */
        bool removeConnection (int sourceChannel, int destinationChannel);

        /** Writes the destination (-1 for none) or the send destination of a source channel
            as it is, without the stereo-pair rules and without refreshing the connected
            channels; nothing for a source outside the 16 channels. The caller holds the write
            side of the lock.
        */
        void setConnection (int sourceChannel, int destinationChannel) noexcept;
        void setSendConnection (int sourceChannel, int destinationChannel) noexcept;

        /** Sets every source and destination peak to 0. */
        void resetPeaks() noexcept;

        /** The destination of a source channel, -1 when it is not connected (or not a channel). */
        int getConnectionForSourceChannel (int sourceChannel) const noexcept;

        /** The send destination of a source channel, -1 when there is none. */
        int getSendForSourceChannel (int sourceChannel) const noexcept;

        //==============================================================================
        /** Sets the number of source channels (at most 16, at least 1) and tells the owner,
            unless it does not change.
        */
        void setNumSourceChannels (int newNumChannels);

        /** Sets the number of destination channels (at most 16, at least 1) and tells the
            owner, every time.
        */
        void setNumDestinationChannels (int newNumChannels);

        int getNumSourceChannels() const noexcept           { return numSourceChannels.load (std::memory_order_relaxed); }
        int getNumDestinationChannels() const noexcept      { return numDestinationChannels.load (std::memory_order_relaxed); }

        /** 2 makes the matrix a stereo-pair matrix; any other value leaves connections free. */
        void setNumAllowedConnections (int newNumAllowed) noexcept { numAllowedConnections.store (newNumAllowed); }
        int getNumAllowedConnections() const noexcept       { return numAllowedConnections.load (std::memory_order_relaxed); }
        bool isStereoPairMatrix() const noexcept            { return getNumAllowedConnections() == 2; }

        /** Whether a script may resize the matrix (set for sound generators). */
        void setAllowResizing (bool shouldBeAllowed) noexcept { resizingAllowed.store (shouldBeAllowed); }
        bool resizingIsAllowed() const noexcept             { return resizingAllowed.load(); }

        //==============================================================================
        /** Recomputes the owner's cached channel pair, tells the owner and posts an
            asynchronous change message.

            Stereo-pair mode: the lowest connected source is the left channel, the highest the
            right one (one connected source gives the same channel twice; none leaves the pair
            as it was). Free mode: the first two connected sources, in channel order; -1 where
            there is none.
        */
        void refreshConnectedChannels();

        //==============================================================================
        /** A meter display starts or stops watching a source channel. */
        void addMeterWatcher (int sourceChannel) noexcept;
        void removeMeterWatcher (int sourceChannel) noexcept;

        /** The number of meter displays that watch a channel. */
        int getNumMeterWatchers (int channel) const noexcept;

        /** True while any channel is watched by a meter. */
        bool isAnyChannelMetered() const noexcept           { return anyChannelMetered.load (std::memory_order_relaxed); }

        /** The peak smoothing coefficients (each at most 1): a rising peak moves by attack, a
            falling one keeps release of its old value.
        */
        void setPeakSmoothing (float attack, float release) noexcept;

        /** Smooths 16 new peak values into the source side (true) or the destination side.
            Never waits: the update is dropped while another thread writes to the matrix.
            Values below -90 dB are stored as 0 (unless both coefficients are 1, which copies).
        */
        void setPeakValues (const float* values, bool isSourceSide) noexcept;

        float getSourcePeak (int channel) const noexcept;
        float getDestinationPeak (int channel) const noexcept;

        //==============================================================================
        /** The lock that guards the connections and the channel counts. */
        ReadWriteSpinLock& getLock() noexcept               { return lock; }

        /** The routable object that owns the matrix. */
        RoutableProcessor* getOwner() const noexcept        { return owner; }

        /** The module the matrix belongs to (set by resetMatrixToDefault() or setModule()); may be null. */
        Processor* getModule() const noexcept               { return module.get(); }

        /** Makes another module the matrix's module (an effect chain sets its sound generator). */
        void setModule (Processor* newModule)               { module = newModule; }

    private:
        void setNumChannelsInternal (std::atomic<int>& counter, int newNumChannels);

        RoutableProcessor* const owner;
        juce::WeakReference<Processor> module;

        std::atomic<int> numAllowedConnections { -1 };
        std::atomic<int> numSourceChannels { 2 };
        std::atomic<int> numDestinationChannels { 2 };
        std::atomic<bool> resizingAllowed { false };

        std::atomic<bool> anyChannelMetered { false };
        std::atomic<int> meterWatchers[maxNumChannels] {};
        std::atomic<float> attack { 1.0f }, release { 0.97f };
        std::atomic<float> sourcePeaks[maxNumChannels] {};
        std::atomic<float> destinationPeaks[maxNumChannels] {};

        std::atomic<int> channelConnections[maxNumChannels] {};
        std::atomic<int> sendConnections[maxNumChannels] {};

        ReadWriteSpinLock lock;

        JUCE_DECLARE_WEAK_REFERENCEABLE (MatrixData)
        JUCE_DECLARE_NON_COPYABLE (MatrixData)
    };

    //==============================================================================
    RoutableProcessor();
    virtual ~RoutableProcessor();

    /** Called after the matrix's number of source channels changed or was restored. */
    virtual void numSourceChannelsChanged() = 0;

    /** Called after the matrix's number of destination channels was set. */
    virtual void numDestinationChannelsChanged() = 0;

    /** Called after the cached channel pair was recomputed. */
    virtual void connectionChanged() {}

    MatrixData& getMatrix() noexcept                        { return matrix; }
    const MatrixData& getMatrix() const noexcept            { return matrix; }

    /** The cached channel pair: source channels and their destinations, -1 for none. */
    int getLeftSourceChannel() const noexcept               { return leftSourceChannel.load (std::memory_order_relaxed); }
    int getRightSourceChannel() const noexcept              { return rightSourceChannel.load (std::memory_order_relaxed); }
    int getLeftDestinationChannel() const noexcept          { return leftTargetChannel.load (std::memory_order_relaxed); }
    int getRightDestinationChannel() const noexcept         { return rightTargetChannel.load (std::memory_order_relaxed); }

    /** Feeds the matrix's meters, when any channel is metered: per channel of the source
        buffer its peak over the shorter length (0 for unwatched channels and a buffer marked
        clear) for the source side, and with withTarget the same for the target buffer's
        channels for the destination side. Allocation-free.
    */
    static void updatePeakMeters (MatrixData& matrix, const juce::AudioBuffer<float>& source,
                                  const juce::AudioBuffer<float>& target, bool withTarget) noexcept;

    /** The largest magnitude of a channel over the first samples. */
    static float getPeak (const juce::AudioBuffer<float>& buffer, int channel, int numSamples) noexcept;

private:
    friend class MatrixData;

    // Declared before the matrix: its constructor writes them.
    std::atomic<int> leftSourceChannel { -1 }, rightSourceChannel { -1 };
    std::atomic<int> leftTargetChannel { -1 }, rightTargetChannel { -1 };

    MatrixData matrix { this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (RoutableProcessor)
    JUCE_DECLARE_NON_COPYABLE (RoutableProcessor)
};

} // namespace kobu
