/*
 * Adds a gained copy of the processed buffer into the bus of a send container and leaves the
 * buffer itself untouched. Attribute changes store atomics that applyEffect() picks up at its next
 * block, where advanceGain() turns a new target into a stepwise ramp. Connecting has two routes:
 * connectToIndex() walks the module tree directly, while requestConnection() and prepareToPlay()
 * only raise a flag that handleAsyncUpdate() answers later. Both routes end in a pointer swap
 * under connectionLock, whose read side applyEffect() holds for its whole run.
 */
#include "core/effects/SendEffect.h"

#include "core/effects/EffectIds.h"
#include "core/effects/SendContainer.h"
#include "core/modules/ProcessorHelpers.h"
#include "update/threading/EngineLocks.h"

#include <cmath>

namespace kobu
{

namespace sendEffectHelpers
{
    /** Adds a source channel into a bus channel with a gain that ramps from a to b, or with
        the constant gain a (a copy when the bus is still clear).
    */
    void addToBus (juce::AudioBuffer<float>& bus, int busChannel, const float* source, int startSample, int numSamples,
                   float a, float b, bool busWasClear) noexcept
    {
        // The ramp needs no copy variant: clear() has zeroed the samples, so adding to a clear bus
        // gives the same result.
        if (a != b)
        {
            bus.addFromWithRamp (busChannel, startSample, source, numSamples, a, b);
            return;
        }

        auto* d = bus.getWritePointer (busChannel, startSample);

        if (busWasClear)
        {
            if (a == 1.0f)
                juce::FloatVectorOperations::copy (d, source, numSamples);
            else
                juce::FloatVectorOperations::copyWithMultiply (d, source, a, numSamples);
        }
        else
        {
            if (a == 1.0f)
                juce::FloatVectorOperations::add (d, source, numSamples);
            else
                juce::FloatVectorOperations::addWithMultiply (d, source, a, numSamples);
        }
    }
} // namespace sendEffectHelpers

//==============================================================================
SendEffect::SendEffect (MainController* mc, const juce::String& id)
    : MasterEffectProcessor (mc, id)
{
    // The only declared chain, which applyEffect() reads as modChains[0].
    modChains.addDeclaration (this, "Send Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.createChains();

    getMatrix().setNumAllowedConnections (-1);

    // Same order as the Parameters enum.
    addAttributeIds ({ SendEffectIds::Gain, SendEffectIds::ChannelOffset, SendEffectIds::SendIndex, SendEffectIds::Smoothing });
}

SendEffect::~SendEffect()
{
    // A pending update would otherwise call handleAsyncUpdate() on a destroyed effect.
    cancelPendingUpdate();
}

juce::Identifier SendEffect::getType() const
{
    static const juce::Identifier type ("SendFX");
    return type;
}

//==============================================================================
float SendEffect::getAttribute (int index) const
{
    switch (index)
    {
        case Gain:
        {
            const float t = targetGain.load();
            // A linear 0.5 reads as about -6.02 dB. Zero has no logarithm and reads as the floor
            // of -100.
            return t > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (t)) : -100.0f;
        }
        case ChannelOffset:     return (float) channelOffset.load();
        case SendIndex:         return (float) sendIndex.load();
        case Smoothing:         return smoothing.load() ? 1.0f : 0.0f;
        default:                return 0.0f;
    }
}

void SendEffect::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        case Gain:
            // -6 dB becomes 10^-0.3, about 0.501. At -100 and below the gain is exactly 0, so
            // applyEffect() can skip the block.
            targetGain.store (value > -100.0f ? std::pow (10.0f, value * 0.05f) : 0.0f);
            break;
        case ChannelOffset:
            channelOffset.store ((int) value);
            break;
        case SendIndex:
            // A learned controller or a macro sets it on the audio thread.
            if (getEngineLocks().isAudioThread (juce::Thread::getCurrentThreadId()))
                requestConnection ((int) value);
            else
                connectToSendContainer ((int) value);
            break;
        case Smoothing:
            smoothing.store (value > 0.5f);
            break;
        default:
            break;
    }
}

float SendEffect::getDefaultValue (int index) const
{
    switch (index)
    {
        // Matches the initial linear gain of 0; a restored tree without a gain gets 0 dB instead.
        case Gain:          return -100.0f;
        case Smoothing:     return 1.0f;
        default:            return 0.0f;
    }
}

juce::ValueTree SendEffect::storeAsValueTree() const
{
    auto v = MasterEffectProcessor::storeAsValueTree();

    // Saved in decibels through getAttribute(); a switched-off send is saved as -100, which
    // restores to exactly 0.
    v.setProperty (SendEffectIds::Gain, (double) getAttribute (Gain), nullptr);
    v.setProperty (SendEffectIds::ChannelOffset, (double) getAttribute (ChannelOffset), nullptr);
    v.setProperty (SendEffectIds::SendIndex, (double) getAttribute (SendIndex), nullptr);
    v.setProperty (SendEffectIds::Smoothing, (double) getAttribute (Smoothing), nullptr);

    return v;
}

void SendEffect::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);

    // An absent gain restores 0 dB, an absent smoothing its default.
    setInternalAttribute (Gain, (float) v.getProperty (SendEffectIds::Gain, 0.0));
    setInternalAttribute (ChannelOffset, (float) v.getProperty (SendEffectIds::ChannelOffset, 0.0));
    // If the container is not in the tree yet, the effect stays disconnected but keeps the index,
    // and prepareToPlay() asks for the connection again.
    setInternalAttribute (SendIndex, (float) v.getProperty (SendEffectIds::SendIndex, 0.0));
    setInternalAttribute (Smoothing, (float) v.getProperty (SendEffectIds::Smoothing, 1.0));
}

//==============================================================================
void SendEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    // 80 ms of blocks, one step per block.
    stepsPerRamp = samplesPerBlock < 2 ? 1 : (int) std::floor (sampleRate / (double) samplesPerBlock * 0.08);
    // Gain and ramp target are set together, so the next advanceGain() sees no change and starts
    // no ramp.
    currentGain = rampTarget = targetGain.load();
    rampStepsLeft = 0;
    currentGainMirror.store (currentGain);

    // The preparation may run inside the audio lock, where walking the tree under the
    // iterator lock would break the lock order: the reconnection happens on the message
    // thread instead.
    if (sendIndex.load() != 0 && getConnectedContainer() == nullptr)
        requestReconnection();
}

void SendEffect::handleAsyncUpdate()
{
    // The flag first, then the index: an index stored meanwhile asks again.
    if (connectionRequested.exchange (false))
        connectToIndex (sendIndex.load());
}

void SendEffect::setSoftBypass (bool shouldBeSoftBypassed, bool useRamp)
{
    // applyEffect() fades the copy from this flag alone, over one block, whatever useRamp says.
    bypassRequested.store (shouldBeSoftBypassed);
    MasterEffectProcessor::setSoftBypass (shouldBeSoftBypassed, useRamp);
}

//==============================================================================
void SendEffect::connectToSendContainer (int index)
{
    // Stored before connecting: if the iterator lock is refused, handleAsyncUpdate() connects to
    // this stored value.
    sendIndex.store (index);
    connectToIndex (index);
}

void SendEffect::requestConnection (int index) noexcept
{
    // The index goes first, because handleAsyncUpdate() reads it after taking the flag.
    sendIndex.store (index);
    requestReconnection();
}

void SendEffect::requestReconnection() noexcept
{
    connectionRequested.store (true);
    triggerAsyncUpdate();
}

void SendEffect::connectToIndex (int index)
{
    // Declared outside the inner scope, so the iterator lock is released before connectionLock is
    // taken.
    ProcessorHelpers::ProcessorList containers;

    {
        LockHelpers::ScopedLock sl (getEngineLocks(), LockHelpers::Type::IteratorLock);

        if (sl.isRefused())
        {
            // This thread may not walk the tree now: connect from the message thread.
            requestReconnection();
            return;
        }

        ProcessorHelpers::collectAllOfType<SendContainer> (containers, getMainSynthChain());
    }

    SendContainer* target = nullptr;

    // With two containers, index 2 picks entry 1, while 0 or 3 leaves the target null and so
    // disconnects.
    if (index >= 1 && index - 1 < containers.size())
        target = dynamic_cast<SendContainer*> (containers.getReference (index - 1).get());

    // Held for the swap only, since the audio thread takes the same lock in applyEffect().
    ReadWriteSpinLock::ScopedWriteLock sl (connectionLock);
    connectedContainer = target;
}

SendContainer* SendEffect::getConnectedContainer() const
{
    ReadWriteSpinLock::ScopedReadLock sl (connectionLock);
    return connectedContainer.get();
}

//==============================================================================
void SendEffect::advanceGain (float& g0, float& g1) noexcept
{
    const float target = targetGain.load (std::memory_order_relaxed);

    if (target != rampTarget)
    {
        rampTarget = target;

        // Blocks longer than 80 ms give no steps: 48000 Hz with 4096 samples is 0.94, floored to
        // 0. The gain jumps, which also avoids dividing by zero.
        if (stepsPerRamp < 1)
        {
            currentGain = target;
            rampStepsLeft = 0;
        }
        else
        {
            // A target that changes during a ramp starts a full new one from the current gain. At
            // 48000 Hz and 512 samples there are 7 steps, so 0 to 1 moves by about 0.143 per
            // block.
            rampStepsLeft = stepsPerRamp;
            rampStep = (target - currentGain) / (float) stepsPerRamp;
        }
    }

    g0 = currentGain;

    // The last step assigns the target itself, so no rounding error remains and later blocks have
    // equal start and end gains.
    if (rampStepsLeft > 0)
        currentGain = --rampStepsLeft == 0 ? rampTarget : currentGain + rampStep;

    g1 = currentGain;
    currentGainMirror.store (currentGain, std::memory_order_relaxed);

    // The ramp state above still advances, so getCurrentGain() reports the ramp, not the target
    // used here.
    if (! smoothing.load (std::memory_order_relaxed))
        g0 = g1 = target;
}

void SendEffect::applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // Held to the end, so connectToIndex() cannot swap the container in the middle of a block.
    ReadWriteSpinLock::ScopedReadLock sl (connectionLock);

    auto* container = connectedContainer.get();

    if (container == nullptr)
        return;

    float g0, g1;
    advanceGain (g0, g1);

    // One linear ramp per block, from the modulation's first to its last control-rate value.
    auto& record = modChains[0];
    float m0 = record.constantValue, m1 = record.constantValue;

    if (auto* values = record.getValues())
    {
        // One modulation value covers 8 samples: start 64 with 64 samples uses values 8 to 15. A
        // range beyond the record keeps the constant value.
        const int first = startSample / 8;
        const int last = (startSample + numSamples - 1) / 8;

        if (numSamples > 0 && last < record.getBufferBlockSize())
        {
            m0 = values[first];
            m1 = values[last];
        }
    }

    const bool requested = bypassRequested.load (std::memory_order_relaxed);
    // With a steady gain of 0.5, a bypass request gives one block from 0.5 to 0, then silent
    // blocks; its release gives one from 0 to 0.5.
    const float a = bypassedLastBlock ? 0.0f : g0 * m0;
    const float b = requested ? 0.0f : g1 * m1;
    // Updated before the early returns below, so a skipped block still counts as the last one.
    bypassedLastBlock = requested;

    auto& bus = container->getBus();
    const int numBusChannels = bus.getNumChannels();

    if (numBusChannels < 1 || numSamples <= 0 || bus.getNumSamples() < startSample + numSamples)
        return;

    // Returning here leaves a clear bus marked clear, which lets the container skip its mix.
    if (a == b && (a == 0.0f || buffer.hasBeenCleared()))
        return;

    // Read before the first write, because getWritePointer() resets the clear state.
    const bool busWasClear = bus.hasBeenCleared();
    const bool stereo = buffer.getNumChannels() == 2;

    if (numBusChannels == 1)
    {
        // A one-channel bus has no pair: it receives the average of the processed channels.
        const float scale = stereo ? 0.5f : 1.0f;
        sendEffectHelpers::addToBus (bus, 0, buffer.getReadPointer (0, startSample), startSample, numSamples, a * scale, b * scale, busWasClear);

        // The first call has already written to channel 0, so this one must add; a copy would
        // erase the left signal.
        if (stereo)
            sendEffectHelpers::addToBus (bus, 0, buffer.getReadPointer (1, startSample), startSample, numSamples, a * scale, b * scale, false);
    }
    else
    {
        const int offset = channelOffset.load (std::memory_order_relaxed);
        // Keeps room for a pair: on a 4-channel bus an offset of 5 becomes 2, using channels 2 and
        // 3.
        const int r = offset < 0 ? 0 : juce::jmin (offset, numBusChannels - 2);

        sendEffectHelpers::addToBus (bus, r, buffer.getReadPointer (0, startSample), startSample, numSamples, a, b, busWasClear);

        // This channel has not been written yet, so the earlier clear state still holds for it.
        if (stereo)
            sendEffectHelpers::addToBus (bus, r + 1, buffer.getReadPointer (1, startSample), startSample, numSamples, a, b, busWasClear);
    }

    // The container zeroes a bus that is marked clear before running its chain, so the mark must
    // be off once samples are in it.
    bus.setNotClear();
}

} // namespace kobu
