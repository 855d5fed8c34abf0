#pragma once

#include "core/effects/EffectProcessor.h"
#include "update/PooledUIUpdater.h"

#include <atomic>

namespace kobu
{

class SendContainer;

/** A whole-buffer effect that leaves its signal unchanged and adds a copy of it, scaled by a
    smoothed, modulated gain, into the bus of a send container.

    The container is chosen by a 1-based index ("SendIndex") among all send containers of the
    module tree, in the order of a walk that visits each module before its children. The copy
    goes to two adjacent bus channels from "ChannelOffset" on (clamped to the bus). A soft
    bypass fades the copy out within one block, while the effect's own output stays as it is.

    Threads: the connection is a weak reference swapped under the effect's spin lock, which
    the audio thread reads under the same lock; the gain ramp belongs to the audio thread,
    which picks up a new target at its next block. "SendIndex" set on the message or script
    thread connects at once. Set on one of the engine's audio threads (a learned controller, a
    macro) it only stores the index and asks the message thread, whose next poll connects to
    the index stored last: finding the container walks the tree under the iterator lock and
    allocates. After a preparation, a stored index is connected again the same way (never
    inside the preparation, which may hold the audio lock).
*/
class SendEffect : public MasterEffectProcessor,
                   private LockfreeAsyncUpdater
{
public:
    enum Parameters
    {
        Gain = 0,
        ChannelOffset,
        SendIndex,
        Smoothing,
        numParameters
    };

    SendEffect (MainController* mc, const juce::String& id);
    ~SendEffect() override;

    //==============================================================================
    juce::Identifier getType() const override;
    juce::String getName() const override                       { return "Send Effect"; }
    juce::String getDescription() const override                { return "A signal chain tool that allows to send the signal to a send container"; }

    /** "Gain" in decibels (-100 and below: off), "ChannelOffset", "SendIndex", "Smoothing". */
    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float value) override;
    float getDefaultValue (int index) const override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    //==============================================================================
    /** The base preparation, the gain ramp (80 ms of blocks, jumping to its target) and, when
        a send index is stored but not connected, a reconnection on the message thread.
    */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    bool hasTail() const override                               { return false; }
    bool canBeSuspended() const override                        { return true; }

    /** Records the request (the copy fades to 0 within one block), then the base's ramp. */
    void setSoftBypass (bool shouldBeSoftBypassed, bool useRamp) override;

    /** Adds the gained copy of the buffer into the connected container's bus. */
    void applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    //==============================================================================
    /** Stores the index and connects to the index-th send container of the tree (1-based),
        or disconnects when there is no such container. Takes the iterator lock while it walks
        the tree: call it where that lock may be taken (message or script thread); a thread
        that may not take it now leaves the connection to the message thread.
    */
    void connectToSendContainer (int index);

    /** Stores the index and leaves the connection to the message thread, which makes it at
        its next poll with the index stored last: what the audio thread does. No lock, no
        allocation.
    */
    void requestConnection (int index) noexcept KOBU_NONBLOCKING;

    /** The connected container, or null. */
    SendContainer* getConnectedContainer() const;

    /** The current value of the gain ramp (linear). */
    float getCurrentGain() const noexcept                       { return currentGainMirror.load (std::memory_order_relaxed); }

private:
    void handleAsyncUpdate() override;

    /** Connects to the index-th container, the index left as it is. */
    void connectToIndex (int index);

    /** Asks the message thread to connect to the stored index. */
    void requestReconnection() noexcept;

    /** Moves the gain ramp one block on and returns the gains at its start and end. */
    void advanceGain (float& g0, float& g1) noexcept;

    std::atomic<float> targetGain { 0.0f };
    std::atomic<float> currentGainMirror { 0.0f };
    std::atomic<int> channelOffset { 0 };
    std::atomic<int> sendIndex { 0 };
    std::atomic<bool> smoothing { true };
    std::atomic<bool> bypassRequested { false };
    std::atomic<bool> connectionRequested { false };

    // Owned by the audio thread (and by the preparation, which keeps it out).
    float currentGain = 0.0f;
    float rampTarget = 0.0f;
    float rampStep = 0.0f;
    int rampStepsLeft = 0;
    int stepsPerRamp = 1;
    bool bypassedLastBlock = false;

    mutable ReadWriteSpinLock connectionLock;
    juce::WeakReference<SendContainer> connectedContainer;

    JUCE_DECLARE_NON_COPYABLE (SendEffect)
};

} // namespace kobu
