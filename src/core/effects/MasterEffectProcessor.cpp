/*
 * Renders an effect once per block, in place on the one or two buffer channels its routing matrix
 * selects, and fades it when its bypass changes. The per-span call computes modulation;
 * renderWholeBuffer() then skips a bypassed effect, crossfades a ramping one and lets an active
 * one rest on silence. The bypass setters and the render share the ramp, guarded by rampLock, and
 * the atomic softBypassState that selects the path. Setters wait for the lock, while the crossfade
 * merely tries it, so a busy lock does not hold up the block.
 */
#include "core/effects/EffectProcessor.h"

#include "core/effects/EffectHelpers.h"
#include "core/effects/EffectIds.h"

namespace kobu
{

MasterEffectProcessor::MasterEffectProcessor (MainController* mc, const juce::String& id)
    : EffectProcessor (mc, id, 1)
{
    getMatrix().resetMatrixToDefault();
    getMatrix().setNumAllowedConnections (2);
}

MasterEffectProcessor::~MasterEffectProcessor() = default;

//==============================================================================
juce::ValueTree MasterEffectProcessor::storeAsValueTree() const
{
    auto v = EffectProcessor::storeAsValueTree();
    v.appendChild (getMatrix().exportAsValueTree(), nullptr);
    return v;
}

// A tree without a matrix child leaves the current routing as it is; it is not set back to the
// default.
void MasterEffectProcessor::restoreFromValueTree (const juce::ValueTree& v)
{
    EffectProcessor::restoreFromValueTree (v);

    const auto matrixTree = v.getChildWithName (RoutingMatrixIds::RoutingMatrix);

    if (matrixTree.isValid())
        getMatrix().restoreFromValueTree (matrixTree);
}

// Fades in both directions, unlike updateSoftBypass(). The base class takes the new bypass state
// first, then the ramp starts towards it.
void MasterEffectProcessor::setBypassed (bool shouldBeBypassed, dispatch::DispatchType type)
{
    EffectProcessor::setBypassed (shouldBeBypassed, type);
    setSoftBypass (shouldBeBypassed, true);
}

void MasterEffectProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    EffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    {
        const juce::SpinLock::ScopedLockType sl (rampLock);

        // At 48000 Hz and 512 samples the ramp gets floor (9.375) = 9 steps, about 96 ms. At 8192
        // samples it gets 0, and setRampTarget() then jumps instead of fading. A zero rate or
        // block size keeps the old ramp and avoids the division.
        if (sampleRate > 0.0 && samplesPerBlock > 0)
        {
            // 100 ms of blocks of the prepared size, one step per rendered block.
            ramp.stepsPerRamp = (int) std::floor (sampleRate / (double) samplesPerBlock * 0.1);
            // A ramp that was running is finished here, but softBypassState stays Ramping. The
            // next renderCrossfade() finds no steps left and settles the state.
            ramp.current = ramp.target;
            ramp.remainingSteps = 0;
        }

        lastWetGain = ramp.current;
    }

    numSilentBlocks.store (0);
    suspended.store (false);
}

juce::Path MasterEffectProcessor::getIconPath() const
{
    // A wave across two channels of one wide box: the whole buffer, processed once per block.
    juce::Path p;
    p.addRoundedRectangle (0.0f, 0.0f, 14.0f, 10.0f, 1.5f);
    p.startNewSubPath (1.5f, 3.5f);
    p.quadraticTo (4.5f, 0.5f, 7.0f, 3.5f);
    p.quadraticTo (9.5f, 6.5f, 12.5f, 3.5f);
    p.startNewSubPath (1.5f, 7.0f);
    p.quadraticTo (4.5f, 4.0f, 7.0f, 7.0f);
    p.quadraticTo (9.5f, 10.0f, 12.5f, 7.0f);
    return p;
}

// Leaves the audio alone: the effect itself runs later over the whole block in
// renderWholeBuffer(), with the modulation gathered here span by span.
void MasterEffectProcessor::renderNextBlock (juce::AudioBuffer<float>&, int startSample, int numSamples)
{
    modChains.calculateMonophonicModulation (startSample, numSamples);
}

//==============================================================================
bool MasterEffectProcessor::isFadingOut() const noexcept
{
    if (getSoftBypassState() != Ramping)
        return false;

    // The target is set to 0 or 1, so 0.5 merely tells the two apart; the current gain plays no
    // part. An effect that is fully bypassed does not count as fading out.
    const juce::SpinLock::ScopedLockType sl (rampLock);
    return ramp.target < 0.5f;
}

float MasterEffectProcessor::getBypassGain() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (rampLock);
    return ramp.getGain();
}

int MasterEffectProcessor::getNumRampSteps() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (rampLock);
    return ramp.stepsPerRamp;
}

// Asymmetric on purpose of the second argument: a bypassed effect is cut at once without a ramp,
// an effect that is not bypassed fades back in.
void MasterEffectProcessor::updateSoftBypass()
{
    const bool shouldBeBypassed = isBypassed();
    setSoftBypass (shouldBeBypassed, ! shouldBeBypassed);
}

//==============================================================================
float MasterEffectProcessor::BypassRamp::getGain() const noexcept
{
    return current;
}

template <typename SpanFunction>
void MasterEffectProcessor::BypassRamp::advance (int numSamples, SpanFunction&& f) noexcept
{
    // One step per block: the gain runs linearly from its value before the step to its value
    // after it. A ramp whose steps ran out (or never started) holds its target; the last step
    // lands on the target exactly.
    const auto from = juce::jmin (1.0f, current);
    auto to = target;

    if (remainingSteps > 0)
    {
        // With 4 steps from 1 to 0 the blocks run 1 to 0.75, 0.75 to 0.5, 0.5 to 0.25 and 0.25 to
        // 0. Taking the target itself at the last step removes the rounding error of the repeated
        // additions, which the comparison of current and target in setSoftBypass() relies on.
        current = --remainingSteps == 0 ? target : current + step;
        to = current;
    }

    f (0, numSamples, from, juce::jmax (0.0f, to));
}

// The caller holds rampLock. Asking again for the target already set does not restart a running
// ramp.
void MasterEffectProcessor::setRampTarget (float newTarget) noexcept
{
    if (newTarget == ramp.target)
        return;

    // A ramp that turns back starts from where it is now.
    if (ramp.stepsPerRamp <= 0)
    {
        ramp.current = ramp.target = newTarget;
        ramp.remainingSteps = 0;
        return;
    }

    ramp.target = newTarget;
    ramp.remainingSteps = ramp.stepsPerRamp;
    // A reversed ramp takes the full number of steps over the shorter distance: turned back at 0.5
    // with 8 steps, it rises by 0.0625 per block.
    ramp.step = (newTarget - ramp.current) / (float) ramp.stepsPerRamp;
}

// Starts or skips the fade and sets the state that renderWholeBuffer() reads. The silence count
// starts again, so an effect that was resting has to collect silent blocks anew before it may
// rest.
void MasterEffectProcessor::setSoftBypass (bool shouldBeSoftBypassed, bool useRamp)
{
    numSilentBlocks.store (0);
    suspended.store (false);

    const juce::SpinLock::ScopedLockType sl (rampLock);

    if (! useRamp)
    {
        softBypassState.store (shouldBeSoftBypassed ? Bypassed : Active);
        ramp.current = ramp.target = shouldBeSoftBypassed ? 0.0f : 1.0f;
        ramp.remainingSteps = 0;
        return;
    }

    // This has to precede the state change, because the check at the end compares the gain with
    // the new target. A bypass taken back before a block was rendered finds the gain still at 1
    // and returns to Active without a fade.
    setRampTarget (shouldBeSoftBypassed ? 0.0f : 1.0f);

    const int state = softBypassState.load();

    if ((shouldBeSoftBypassed && state != Bypassed) || (! shouldBeSoftBypassed && state != Active))
        softBypassState.store (Ramping);

    // Nothing to ramp (never prepared, or already there): switch at once.
    if (ramp.current == ramp.target)
        softBypassState.store (shouldBeSoftBypassed ? Bypassed : Active);
}

//==============================================================================
void MasterEffectProcessor::startMonophonicVoice()
{
    for (auto* r : modChains)
        r->startVoice (0);
}

void MasterEffectProcessor::stopMonophonicVoice()
{
    for (auto* r : modChains)
        if (effectHelpers::chainTakesVoiceStops (*r->getChain()))
            r->getChain()->stopVoice (0);
}

void MasterEffectProcessor::resetMonophonicVoice()
{
    for (auto* r : modChains)
        effectHelpers::resetRecordVoice (*r, 0);
}

//==============================================================================
void MasterEffectProcessor::updateDisplayValues (const juce::AudioBuffer<float>& view, bool hasRightChannel, int numSamples) noexcept
{
    const bool clear = view.hasBeenCleared();

    setDisplayValue (1, clear ? 0.0f : effectHelpers::getMagnitude (view, 0, 0, numSamples));

    if (hasRightChannel)
        setDisplayValue (3, clear ? 0.0f : effectHelpers::getMagnitude (view, 1, 0, numSamples));
}

// Measures the whole buffer after the effect, not just the processed pair. Channels that nobody
// watches report 0 without being scanned, and the same values go to both sides of the matrix.
void MasterEffectProcessor::updateMatrixPeaks (const juce::AudioBuffer<float>& buffer) noexcept
{
    auto& matrix = getMatrix();

    if (! matrix.isAnyChannelMetered())
        return;

    float values[RoutableProcessor::maxNumChannels] {};
    const int numChannels = juce::jmin ((int) RoutableProcessor::maxNumChannels, buffer.getNumChannels());

    for (int c = 0; c < numChannels; ++c)
        if (matrix.getNumMeterWatchers (c) > 0 && ! buffer.hasBeenCleared())
            values[c] = effectHelpers::getMagnitude (buffer, c, 0, buffer.getNumSamples());

    matrix.setPeakValues (values, true);
    matrix.setPeakValues (values, false);
}

void MasterEffectProcessor::renderWholeBuffer (juce::AudioBuffer<float>& buffer)
{
    if (getSoftBypassState() == Bypassed)
        return;

    // Channel selection: the cached pair, or a single channel of a free-mode matrix, inside the
    // matrix's destination count and inside the buffer.
    const int l = getLeftSourceChannel();
    const int r = getRightSourceChannel();
    const int numDestinations = getMatrix().getNumDestinationChannels();
    const int numBufferChannels = buffer.getNumChannels();

    // A missing left channel ends the render. A missing right one does so just for a stereo pair
    // matrix; otherwise the effect runs on a one-channel view.
    if (l == -1 || (r == -1 && getMatrix().isStereoPairMatrix()))
        return;

    if (l >= numDestinations || r >= numDestinations || l >= numBufferChannels || r >= numBufferChannels)
        return;

    const int numSamples = buffer.getNumSamples();
    const bool hasRight = r != -1;

    // The view made below has its own cleared flag, so writes through it do not lower the
    // buffer's. With that flag still set, updateMatrixPeaks() would report zeros.
    buffer.setNotClear();

    float* channels[2] = { buffer.getWritePointer (l), hasRight ? buffer.getWritePointer (r) : nullptr };
    juce::AudioBuffer<float> view (channels, hasRight ? 2 : 1, numSamples);

    if (getSoftBypassState() == Ramping)
    {
        renderCrossfade (view, numSamples);
    }
    else
    {
        // Asked once per block, so that the check before the effect and the count after it go by
        // the same answer.
        const bool suspendable = mayRestOnSilence();

        if (restsOnSilentInput (view, numSamples, suspendable))
            return;

        applyEffect (view, 0, numSamples);
        countSilentOutput (view, numSamples, suspendable);

        if (! setsOwnOutputPeaks())
            updateDisplayValues (view, hasRight, numSamples);
    }

    updateMatrixPeaks (buffer);
}

bool MasterEffectProcessor::mayRestOnSilence() const noexcept
{
    return canBeSuspended() && ! isNonRealtime();
}

// Skips the effect when enough silent output has been counted and the input is silent too. With a
// wait of 10 blocks, 11 silent outputs are needed and the twelfth block can be skipped. The count
// comes first in the condition, which spares the scan of the input until then. Peaks and display
// values are zeroed here because the caller returns before its own updates.
bool MasterEffectProcessor::restsOnSilentInput (const juce::AudioBuffer<float>& input, int numSamples, bool suspendable) noexcept
{
    if (suspendable && numSilentBlocks.load (std::memory_order_relaxed) > getNumSilentBlocksToWait()
        && effectHelpers::isSilent (input, numSamples))
    {
        if (getMatrix().isAnyChannelMetered())
        {
            const float zeros[RoutableProcessor::maxNumChannels] {};
            getMatrix().setPeakValues (zeros, true);
            getMatrix().setPeakValues (zeros, false);
        }

        setDisplayValue (1, 0.0f);
        setDisplayValue (3, 0.0f);
        suspended.store (true, std::memory_order_relaxed);
        return true;
    }

    suspended.store (false, std::memory_order_relaxed);
    return false;
}

// Silence is judged on the output, so a ringing tail keeps the count at 0 even when the input has
// stopped. An effect that may not rest keeps the count at 0 and reports a tail only if it has one.
void MasterEffectProcessor::countSilentOutput (const juce::AudioBuffer<float>& output, int numSamples, bool suspendable) noexcept
{
    const bool silentOutput = effectHelpers::isSilent (output, numSamples);

    if (suspendable)
    {
        setTailActive (! silentOutput);

        if (silentOutput)
            numSilentBlocks.fetch_add (1, std::memory_order_relaxed);
        else
            numSilentBlocks.store (0, std::memory_order_relaxed);
    }
    else
    {
        numSilentBlocks.store (0, std::memory_order_relaxed);
        setTailActive (hasTail() && ! silentOutput);
    }
}

// Mixes the effect's output at gain g with the input at 1 - g. The input must be saved first,
// since the effect works in place.
void MasterEffectProcessor::renderCrossfade (juce::AudioBuffer<float>& view, int numSamples)
{
    numSilentBlocks.store (0, std::memory_order_relaxed);
    suspended.store (false, std::memory_order_relaxed);

    // The ramp as it stands at the start of the block, moved past the block. A writer that
    // holds the ramp right now gets its change heard at the next block; this one keeps the
    // gain of the last.
    BypassRamp atStart;
    // Without the lock these values stand, and the block runs at one constant gain.
    atStart.current = atStart.target = lastWetGain;

    {
        const juce::SpinLock::ScopedTryLockType tl (rampLock);

        if (tl.isLocked())
        {
            atStart = ramp;
            ramp.advance (numSamples, [this] (int, int, float, float to) { lastWetGain = to; });
        }
    }

    // The gain's linear spans over the block, as often as they are needed.
    const auto forEachSpan = [&atStart, numSamples] (auto&& f)
    {
        // Works on a copy, so each channel and both the dry and wet passes see the same gains.
        auto r = atStart;
        r.advance (numSamples, f);
    };

    // When both view channels are the same buffer channel, the gains and the dry part must act
    // on it once, not twice.
    const bool sameMemory = view.getNumChannels() == 2 && view.getReadPointer (0) == view.getReadPointer (1);
    const int numDistinctChannels = sameMemory ? 1 : view.getNumChannels();

    auto* scratch = getDryScratchBuffer();
    // Without the dry part, in a send container or with a scratch buffer that is missing or too
    // small, the wet signal alone fades.
    const bool mixDry = ! isInSendContainer() && scratch != nullptr
                        && scratch->getNumChannels() >= numDistinctChannels && scratch->getNumSamples() >= numSamples;

    if (mixDry)
    {
        bool onlyCleared = true;
        // Read before the loop, because getWritePointer() lowers the flag while the channels are
        // being filled.
        const bool scratchWasClear = scratch->hasBeenCleared();

        for (int c = 0; c < numDistinctChannels; ++c)
        {
            forEachSpan ([&] (int start, int length, float g0, float g1)
            {
                // A wet gain from 0.75 to 0.5 gives a dry gain from 0.25 to 0.5, so the two add up
                // to 1 throughout the block.
                const float d0 = 1.0f - g0, d1 = 1.0f - g1;

                if (d0 == d1)
                {
                    if (d0 == 0.0f)
                    {
                        if (! scratchWasClear)
                            juce::FloatVectorOperations::clear (scratch->getWritePointer (c, start), length);
                    }
                    else
                    {
                        juce::FloatVectorOperations::copyWithMultiply (scratch->getWritePointer (c, start), view.getReadPointer (c, start), d0, length);
                        onlyCleared = false;
                    }
                }
                else
                {
                    scratch->copyFromWithRamp (c, start, view.getReadPointer (c, start), length, d0, d1);
                    onlyCleared = false;
                }
            });
        }

        if (! onlyCleared)
            scratch->setNotClear();
    }

    applyEffect (view, 0, numSamples);

    // Measured before the gain is applied, so that the fade does not hide a tail that still rings.
    setTailActive (! effectHelpers::isSilent (view, numSamples));

    if (view.getNumChannels() > 0 && ! view.hasBeenCleared())
        for (int c = 0; c < numDistinctChannels; ++c)
            forEachSpan ([&view, c] (int start, int length, float g0, float g1) { view.applyGainRamp (c, start, length, g0, g1); });

    if (mixDry)
    {
        for (int c = 0; c < numDistinctChannels; ++c)
        {
            if (view.hasBeenCleared())
                juce::FloatVectorOperations::copy (view.getWritePointer (c), scratch->getReadPointer (c), numSamples);
            else
                juce::FloatVectorOperations::add (view.getWritePointer (c), scratch->getReadPointer (c), numSamples);
        }

        view.setNotClear();
    }

    // The end of the ramp: a ramp that a writer restarted meanwhile keeps running.
    bool rampEnded = false, endedBypassed = false;

    {
        const juce::SpinLock::ScopedTryLockType tl (rampLock);

        // If the lock is busy the state stays Ramping; the next block then holds the target gain
        // and tries again to settle it.
        if (tl.isLocked() && ramp.remainingSteps <= 0 && softBypassState.load() == Ramping)
        {
            rampEnded = true;
            endedBypassed = ramp.current < 0.5f;
            softBypassState.store (endedBypassed ? Bypassed : Active);
        }
    }

    // From the next block on renderWholeBuffer() returns early, so the tail and the display values
    // have to be reset now; otherwise the last level would stay on display. This runs after
    // rampLock is released.
    if (rampEnded && endedBypassed)
    {
        resetTail();
        setDisplayValue (1, 0.0f);

        if (view.getNumChannels() > 1)
            setDisplayValue (3, 0.0f);
    }
    else
    {
        updateDisplayValues (view, view.getNumChannels() > 1, numSamples);
    }
}

} // namespace kobu
