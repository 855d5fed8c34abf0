/*
 * Turns an audio file into a pair of ready convolvers and mixes their output into the audio block.
 * Preparation and changed damping or high cut lead to handleAsyncUpdate(), which builds the
 * impulse and both convolvers without the lock and takes its write side only to exchange pointers.
 * The audio path holds the read side for a whole block, so the convolvers it runs cannot be
 * replaced midway. Each piece of a block then takes one of three routes: restart after switching
 * on, crossfade from the old pair, or plain convolution. prepareEngine() must come first, because
 * without buffers only the dry gain is applied.
 */
#include "nodegraph/dsp/convolution/ConvolutionEffectBase.h"

#include "nodegraph/filters/FilterRenderData.h"
#include "nodegraph/filters/MultiChannelFilter.h"
#include "nodegraph/filters/SimpleOnePoleSubType.h"
#include "complexdata/MultiChannelAudioBuffer.h"

#include <cmath>
#include <cstring>

namespace kobu
{

namespace
{
/** Zero, denormals, infinities and NaN: every value whose exponent is all zeros or all ones. */
bool hasDegenerateExponent (float x) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    // The eight exponent bits of a 32-bit float sit above its 23 mantissa bits. 1.0f gives 127 and
    // is kept, 0.0f and denormals give 0, infinity and NaN give 255.
    const auto exponent = (bits >> 23) & 0xffu;
    return exponent == 0u || exponent == 0xffu;
}

void sanitise (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (hasDegenerateExponent (samples[i]))
            samples[i] = 0.0f;
}
} // namespace

//==============================================================================
ConvolutionEffectBase::ConvolutionEffectBase()
{
    // The target is set before reset(), which copies it into the state, so the first block starts
    // at these gains instead of gliding from the default of 1.
    dryGain.setTarget (0.0f);
    dryGain.reset();
    wetGain.setTarget (1.0f);
    wetGain.reset();

    wetBuffer.clear();
    fadeOutBuffer.clear();

    // Both slots get an object from the start, because the audio path calls the convolvers without
    // testing for null.
    convolvers[0] = new MultithreadedConvolver (0, nullptr);
    convolvers[1] = new MultithreadedConvolver (0, nullptr);
}

ConvolutionEffectBase::~ConvolutionEffectBase()
{
    // Both updaters are cancelled before the convolvers go, as a late callback would rebuild them
    // or reach for them. The write lock then keeps the release apart from a block that is still
    // being processed.
    cancelPendingUpdate();
    workerUpdater.cancelPendingUpdate();

    {
        const ReadWriteSpinLock::ScopedWriteLock sl (lock);

        for (auto& c : convolvers)
            c = nullptr;

        for (auto& c : fadingConvolvers)
            c = nullptr;
    }

    // The background thread goes last (it is the first member): it frees what it still holds.
}

// Takes no lock and hands out a raw pointer, which is good only as long as the slot or another Ptr
// holds the object. A rebuild can move it to the fading slot at any time.
MultithreadedConvolver* ConvolutionEffectBase::getConvolver (int channel, bool fading) const noexcept
{
    if (! juce::isPositiveAndBelow (channel, 2))
        return nullptr;

    return (fading ? fadingConvolvers : convolvers)[channel].get();
}

bool ConvolutionEffectBase::isLeftConvolverOnBackgroundThread() const noexcept
{
    const ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (lock);

    if (! sl.isLocked())
        return useBackgroundThread && ! nonRealtime;

    return convolvers[0] != nullptr && convolvers[0]->getBackgroundThread() != nullptr;
}

//==============================================================================
void ConvolutionEffectBase::prepareEngine (double newSampleRate, int newBlockSize)
{
    // Growing only means that a smaller block size keeps the larger buffers. Their length, not
    // blockSize, is the piece size in processEngine().
    if (wetBuffer.getNumSamples() < newBlockSize)
    {
        fadeOutBuffer.setSize (2, newBlockSize);
        wetBuffer.setSize (2, newBlockSize);
        inputCopies.setSize (2, newBlockSize);
        fadeOutBuffer.clear();
        wetBuffer.clear();
        inputCopies.clear();
    }

    // Stored even when the buffers stay as they are, since the head size of the next convolvers is
    // derived from it. That is also why the rebuild below runs when the sample rate has not
    // changed.
    blockSize = newBlockSize;

    if (newSampleRate != sampleRate)
    {
        sampleRate = newSampleRate;

        // The step per sample that takes the crossfade from 0 to 1 in 20 ms: at 48000 Hz this is 1
        // / 960.
        if (sampleRate > 0.0)
            crossfadeStep = (float) (1.0 / (0.02 * sampleRate));

        for (auto& d : predelayLines)
            d.setSampleRate (sampleRate);

        // The delay is set in milliseconds, so it has to be applied again once the lines know the
        // new rate.
        updatePredelay();
    }

    prepared = sampleRate > 0.0;

    if (sampleRate > 0.0)
        rebuildImpulseNow();
}

void ConvolutionEffectBase::resetEngine() noexcept
{
    wetGain.reset();
    dryGain.reset();
    wetBuffer.clear();
    fadeOutBuffer.clear();
    restartFadeIn = false;

    if (predelay > 0.0f)
        for (auto& d : predelayLines)
            d.clear();

    // Only tries for the lock, so this never waits for a rebuild. When a swap is under way the
    // reset is skipped; the convolvers coming in were reset when they were made.
    const ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (lock);

    if (sl.isLocked())
        for (auto& c : convolvers)
            if (c != nullptr)
                c->reset();
}

void ConvolutionEffectBase::processEngine (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (numChannels < 1 || numSamples < 1)
        return;

    const ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (lock);

    if (! sl.isLocked())
        return;

    const auto numUsed = juce::jmin (2, numChannels);

    // One NaN or infinity in the input would stay in the convolvers' history and spoil many later
    // blocks, so the samples are cleaned before anything reads them.
    for (int c = 0; c < numUsed; ++c)
        sanitise (channels[c], numSamples);

    processing.exchange (true);

    const auto capacity = wetBuffer.getNumSamples();

    // While a fade is active the convolution keeps running although processing is already off,
    // otherwise the wet signal would stop abruptly. The capacity test also protects the loop
    // below, which would never advance with a step of 0.
    if ((! processingState && ! enableFadeActive) || capacity == 0)
    {
        // Off, or never prepared: the dry signal alone.
        dryGain.apply (channels, numUsed, numSamples);
    }
    else
    {
        // A host block larger than the prepared one is taken in prepared-size pieces.
        for (int start = 0; start < numSamples; start += capacity)
        {
            // With a capacity of 512, a block of 1200 samples is taken as 512, 512 and 176.
            float* pieces[2] = { channels[0] + start, numUsed > 1 ? channels[1] + start : nullptr };
            processConvolution (pieces, numUsed, juce::jmin (capacity, numSamples - start));
        }
    }

    processing.exchange (false);
}

void ConvolutionEffectBase::processConvolution (float* const* channels, int numChannels, int n) noexcept
{
    const bool stereo = numChannels >= 2;
    auto* wet0 = wetBuffer.getWritePointer (0);
    auto* wet1 = wetBuffer.getWritePointer (1);

    // A pending restart goes before a crossfade, whose position stays where it is until the next
    // piece. The input is ramped up linearly over this one piece (for n = 4 by 0, 0.25, 0.5,
    // 0.75), so that the emptied convolvers do not start on a step.
    if (restartFadeIn)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            auto* copy = inputCopies.getWritePointer (c);

            for (int i = 0; i < n; ++i)
                copy[i] = channels[c][i] * (float) i / (float) n;
        }

        wetBuffer.clear();
        convolvers[0]->reset();
        convolvers[0]->process (inputCopies.getReadPointer (0), wet0, n);

        if (stereo)
        {
            convolvers[1]->reset();
            convolvers[1]->process (inputCopies.getReadPointer (1), wet1, n);
        }

        restartFadeIn = false;
    }
    else if (fadingConvolvers[0] != nullptr && crossfadePosition < 1.0f)
    {
        auto* copy0 = inputCopies.getWritePointer (0);
        auto* copy1 = inputCopies.getWritePointer (1);
        // For mono the left input stands in, so the loop can fill both copies without reading a
        // channel that is not there.
        const auto* in1 = stereo ? channels[1] : channels[0];

        for (int i = 0; i < n; ++i)
        {
            // The new convolvers are faded in at their input, the old ones below at their output.
            // This loop only reads crossfadePosition and the mixing loop advances it, so both
            // ramps cover the same samples. At position 0.5 the new input and the old output are
            // each scaled by 0.25.
            const auto g = juce::jlimit (0.0f, 1.0f, crossfadePosition + (float) i * crossfadeStep);
            copy0[i] = channels[0][i] * g * g;
            copy1[i] = in1[i] * g * g;
        }

        convolvers[0]->process (copy0, wet0, n);

        if (stereo)
            convolvers[1]->process (copy1, wet1, n);

        auto* fade0 = fadeOutBuffer.getWritePointer (0);
        auto* fade1 = fadeOutBuffer.getWritePointer (1);
        fadingConvolvers[0]->process (channels[0], fade0, n);

        if (stereo)
            fadingConvolvers[1]->process (channels[1], fade1, n);

        for (int i = 0; i < n; ++i)
        {
            const auto h = juce::jlimit (0.0f, 1.0f, 1.0f - crossfadePosition);
            wet0[i] += fade0[i] * h * h;

            if (stereo)
                wet1[i] += fade1[i] * h * h;

            crossfadePosition += crossfadeStep;
        }

        // From a position of 1 on, the branch is no longer entered, so the old pair is not run
        // again even if it could not be handed over yet.
        if (crossfadePosition >= 1.0f)
        {
            // Freed on the background thread, never here; a list without room (it is sized
            // by every rebuild) leaves them to the next rebuild.
            if (backgroundThread->releaseLaterWithoutFreeing (fadingConvolvers[0]))
                backgroundThread->releaseLaterWithoutFreeing (fadingConvolvers[1]);
        }
    }
    else
    {
        convolvers[0]->process (channels[0], wet0, n);

        if (stereo)
            convolvers[1]->process (channels[1], wet1, n);
    }

    // The channels are both input and output, so the dry gain may be applied only after the
    // convolvers have read them, and before the wet signal is added.
    dryGain.apply (channels, numChannels, n);

    if (enableFadeActive)
    {
        // 60 ms in samples, 2880 at 48000 Hz. The minimum of 1 keeps the division below defined at
        // very low rates.
        const auto fadeLength = juce::jmax (1, ((int) sampleRate) * 60 / 1000);

        for (int i = 0; i < n; ++i)
        {
            const auto x = juce::jlimit (0.0f, 1.0f, (float) (enableFadeCounter + i) / (float) fadeLength);
            // The curve is quadratic: halfway through, fading in has reached 0.25 and fading out
            // still has 0.75. It scales wetGainValue directly, so the wet smoother does not move
            // during the fade.
            const auto e = enableFadeDirection ? x * x : 1.0f - x * x;
            const auto g = wetGainValue * 0.5f * e;

            channels[0][i] += wet0[i] * g;

            if (stereo)
                channels[1][i] += wet1[i] * g;
        }

        enableFadeCounter += n;

        // Once this is cleared with processing off, processEngine() leaves the convolution out
        // from its next call on.
        if (enableFadeCounter >= fadeLength)
            enableFadeActive = false;
    }
    else
    {
        if (predelay != 0.0f)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                auto* w = wetBuffer.getWritePointer (c);

                for (int i = 0; i < n; ++i)
                    w[i] = predelayLines[c].processSample (w[i]);
            }
        }

        // One smoother for the pair: both channels get the same gain per sample.
        for (int i = 0; i < n; ++i)
        {
            const auto g = 0.5f * wetGain.getNext();
            channels[0][i] += wet0[i] * g;

            if (stereo)
                channels[1][i] += wet1[i] * g;
        }
    }
}

//==============================================================================
void ConvolutionEffectBase::setProcessInput (bool shouldProcess) noexcept
{
    processInput = shouldProcess;

    // Setting the same state again must not start another fade or restart the convolvers. Only
    // switching on asks for a restart, as fading out still needs the history.
    if (shouldProcess == processingState)
        return;

    processingState = shouldProcess;
    enableFadeCounter = 0;
    enableFadeDirection = shouldProcess;
    enableFadeActive = true;

    if (shouldProcess)
        restartFadeIn = true;
}

void ConvolutionEffectBase::setPredelay (float milliseconds) noexcept
{
    if (milliseconds == predelay)
        return;

    predelay = milliseconds;
    updatePredelay();
}

void ConvolutionEffectBase::updatePredelay() noexcept
{
    for (auto& d : predelayLines)
        d.setDelayTimeMilliseconds (predelay);
}

void ConvolutionEffectBase::setDamping (double decibels)
{
    // -20 dB gives 0.1. Everything from -100 dB down gives exactly 0, so moving within that range
    // passes the comparison below as unchanged and causes no rebuild.
    const auto gain = decibels > -100.0 ? (float) std::pow (10.0, 0.05 * decibels) : 0.0f;

    if (gain == damping)
        return;

    damping = gain;

    // Before preparation the value is only stored; the rebuild in prepareEngine() picks it up.
    if (prepared)
        requestImpulseUpdate();
}

void ConvolutionEffectBase::setHighCut (double hz)
{
    if (hz == highCut)
        return;

    highCut = hz;

    if (prepared)
        requestImpulseUpdate();
}

void ConvolutionEffectBase::setUseBackgroundThread (bool shouldUse)
{
    // exchange() returns the former value, so only a real change reaches the convolvers.
    if (useBackgroundThread.exchange (shouldUse) != shouldUse)
        updateWorker();
}

void ConvolutionEffectBase::offlineModeChanged (bool isOffline)
{
    if (nonRealtime.exchange (isOffline) != isOffline)
        updateWorker();
}

void ConvolutionEffectBase::updateWorker()
{
    // existsAndIsCurrentThread() takes a mutex; this test of the message thread takes none.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr || juce::MessageManager::existsAndIsLockedByCurrentThread())
    {
        // A request still pending from another thread is dropped, since the change is made here.
        // The worker is chosen from the current flags when it is applied, so a delayed request
        // also ends up with the latest setting.
        workerUpdater.cancelPendingUpdate();
        applyWorkerNow();
    }
    else
    {
        workerUpdater.triggerAsyncUpdate();
    }
}

void ConvolutionEffectBase::applyWorkerNow()
{
    const ReadWriteSpinLock::ScopedWriteLock sl (lock);
    applyWorker();
}

MultithreadedConvolver::BackgroundThread* ConvolutionEffectBase::getWorkerToUse() noexcept
{
    // Null makes the convolvers compute their tails within the processing call.
    return useBackgroundThread && ! nonRealtime ? backgroundThread.get() : nullptr;
}

// The caller must hold the write side of the lock. Convolvers that are being faded out keep the
// worker they have.
void ConvolutionEffectBase::applyWorker()
{
    auto* worker = getWorkerToUse();

    for (auto& c : convolvers)
        if (c != nullptr && c->getBackgroundThread() != worker)
            c->setBackgroundThread (worker);
}

//==============================================================================
void ConvolutionEffectBase::requestImpulseUpdate()
{
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        triggerAsyncUpdate();
    else
        rebuildImpulseNow();
}

void ConvolutionEffectBase::rebuildImpulseNow()
{
    cancelPendingUpdate();
    handleAsyncUpdate();
}

void ConvolutionEffectBase::buildImpulse (const MultiChannelAudioBuffer& source, juce::AudioBuffer<float>& impulse)
{
    juce::AudioBuffer<float> copy;
    double fileRate = 0.0;

    {
        // The samples are copied so that the file's data lock is not held during the slow
        // resampling and filtering. The range is clipped to the buffer: 100 to 5000 in a buffer of
        // 4000 samples becomes 100 to 4000.
        const ReadWriteSpinLock::ScopedReadLock sl (source.getDataLock());
        const auto& b = source.getBuffer();
        const auto range = source.getCurrentRange().getIntersectionWith ({ 0, b.getNumSamples() });

        copy.setSize (b.getNumChannels(), range.getLength());

        for (int c = 0; c < b.getNumChannels(); ++c)
            copy.copyFrom (c, 0, b, c, range.getStart(), range.getLength());

        fileRate = source.getSampleRate();
    }

    // A file without a usable rate is taken at the processing rate.
    auto ratio = fileRate > 0.0 ? sampleRate / fileRate : 1.0;

    // Written as a negation so that NaN is caught too. A processing rate of 0 also ends up here
    // and leaves the impulse at its own rate.
    if (! (ratio > 0.0) || ! std::isfinite (ratio))
        ratio = 1.0;

    const auto length = (int) std::nearbyint ((double) copy.getNumSamples() * ratio);
    impulse.setSize (2, juce::jmax (0, length));
    impulse.clear();

    for (int c = 0; c < 2; ++c)
    {
        // A mono file feeds both sides. At least one channel is required, which
        // handleAsyncUpdate() checks before it calls this.
        const auto* in = copy.getReadPointer (juce::jmin (c, copy.getNumChannels() - 1));

        if (ratio != 1.0)
        {
            juce::LagrangeInterpolator interpolator;
            // The interpolator wants input samples per output sample, the inverse of the length
            // ratio: 0.91875 from 44100 to 48000 Hz. It is made anew per channel, so no history
            // passes from left to right.
            interpolator.process (1.0 / ratio, in, impulse.getWritePointer (c), length, copy.getNumSamples(), 0);
        }
        else
        {
            impulse.copyFrom (c, 0, in, length);
        }
    }

    if (length == 0)
        return;

    if (damping != 1.0f)
    {
        for (int c = 0; c < 2; ++c)
        {
            auto* s = impulse.getWritePointer (c);

            // The envelope starts at 1 and falls towards the damping gain. With a gain of 0.5 it
            // is about 0.57 in the middle; with a gain of 0 the end is still at about 0.018.
            for (int i = 0; i < length; ++i)
                s[i] *= damping + (1.0f - damping) * std::exp (-4.0f * (float) i / (float) length);
        }
    }

    if (highCut < 20000.0)
    {
        MultiChannelFilter<SimpleOnePoleSubType> filters[2];

        for (auto& f : filters)
        {
            f.setType (0);   // low pass
            f.prepare (sampleRate > 0.0 ? sampleRate : 44100.0, 64, 2);
            f.setFrequency (20000.0);
            f.setSmoothing (0.03);
        }

        const auto factor = highCut / 20000.0;

        for (int start = 0; start < length; start += 64)
        {
            FilterRenderData r (impulse, start, juce::jmin (64, length - start));
            // The cut-off starts at 20000 Hz and falls towards highCut, updated every 64 samples.
            // For 5000 Hz the factor is 1 at the start and about 0.26 halfway, near 5300 Hz. Both
            // filters run in series over each piece and keep their state from one to the next.
            r.frequencyFactor = factor + (1.0 - factor) * std::exp (-8.0 * start / (double) length);

            for (auto& f : filters)
                f.process (r);
        }
    }

    for (int c = 0; c < 2; ++c)
    {
        auto* s = impulse.getWritePointer (c);

        for (int i = 0; i < length; ++i)
        {
            auto x = hasDegenerateExponent (s[i]) ? 0.0f : s[i];
            // A value such as 1e-10 vanishes in the addition and comes back as exactly 0, which
            // keeps tiny tails out of the convolution. Without volatile the compiler could, under
            // relaxed float rules, cancel the two operations.
            volatile float shifted = x + 0.1f;   // flushes values below the float spacing at 0.1
            s[i] = shifted - 0.1f;
        }
    }
}

int ConvolutionEffectBase::chooseTailBlockSize (int headSize, int impulseLength) noexcept
{
    // The power of two that covers what the head block leaves of the impulse, not below the
    // head block and not beyond maxTailBlockSize. The output is the same convolution for any
    // tail size. The large tail block costs the call itself more at small head blocks (the head
    // stages then span two tail blocks), but gives the background thread that computes the
    // tails the most head blocks to finish one in: its late tails were the worst blocks.
    const auto rest = juce::nextPowerOfTwo (juce::jmax (1, impulseLength - headSize));
    // With a head of 512, an impulse of 3000 samples leaves 2488 and gets 4096, one of 48000 is
    // limited to 8192, and one of 400 stays at 512.
    return juce::jmin (maxTailBlockSize, juce::jmax (headSize, rest));
}

void ConvolutionEffectBase::handleAsyncUpdate()
{
    if (convolvers[0] == nullptr)
        return;

    const auto* source = getImpulseSource();

    if (source == nullptr || source->getBuffer().getNumChannels() == 0 || source->getBuffer().getNumSamples() == 0
        || source->getCurrentRange().isEmpty())
    {
        silenceConvolvers();
        return;
    }

    juce::AudioBuffer<float> impulse;
    buildImpulse (*source, impulse);
    const auto length = impulse.getNumSamples();

    if (length == 0)
    {
        silenceConvolvers();
        return;
    }

    // A block size of 480 gives a head of 512; the minimum of 1 covers a block size of 0.
    const auto headSize = juce::nextPowerOfTwo (juce::jmax (1, blockSize));
    const auto tailSize = chooseTailBlockSize (headSize, length);

    MultithreadedConvolver::Ptr fresh[2];

    // New convolvers follow the UseBackgroundThread setting alone: the switch to offline
    // rendering moves the convolvers that exist at that moment, not those that a reload during
    // the render makes (their tails are still complete: a block waits for its tail).
    auto* worker = useBackgroundThread ? backgroundThread.get() : nullptr;

    for (int c = 0; c < 2; ++c)
    {
        fresh[c] = new MultithreadedConvolver (fftType, worker);
        fresh[c]->init (headSize, tailSize, impulse.getReadPointer (c), length);
        fresh[c]->reset();
    }

    // Has to be copied here, because the warm-up below reuses the impulse buffer as scratch space.
    lastImpulse = impulse;

    {
        // Warmed up on silence, so that their first real block costs no more than any other.
        const auto numWarmUp = juce::jmin (length, 2048);
        impulse.clear();

        // Channel 0 stays silent as the input and channel 1 only takes output, so the second
        // convolver also hears silence. The warm-up is never longer than the impulse, so it fits
        // the buffer.
        for (auto& f : fresh)
            f->process (impulse.getReadPointer (0), impulse.getWritePointer (1), numWarmUp);
    }

    swapInConvolvers (fresh[0], fresh[1]);
}

void ConvolutionEffectBase::swapInConvolvers (MultithreadedConvolver::Ptr left, MultithreadedConvolver::Ptr right)
{
    // The convolvers that this crossfade will leave behind are freed on the background
    // thread: it must run and have room for them before the audio thread hands them over.
    backgroundThread->reserveReleasePlaces (4);
    backgroundThread->startIfNotRunning();
    backgroundThread->waitUntilOutsideJobLoop();

    MultithreadedConvolver::Ptr previousFading[2];

    {
        const ReadWriteSpinLock::ScopedWriteLock sl (lock);

        for (int c = 0; c < 2; ++c)
        {
            // The fading slot is emptied before the current convolver moves into it. If a rebuild
            // arrives during a crossfade, the older pair is dropped and the pair that was fading
            // in becomes the one to fade out.
            previousFading[c] = std::move (fadingConvolvers[c]);
            fadingConvolvers[c] = std::move (convolvers[c]);
        }

        convolvers[0] = std::move (left);
        convolvers[1] = std::move (right);
        crossfadePosition = 0.0f;
    }

    // Handed over after the lock is released, so that the audio thread is shut out only for the
    // pointer moves.
    for (auto& c : previousFading)
        backgroundThread->releaseLater (std::move (c));
}

// Drops the history and the impulse but leaves the objects in their slots, as the audio path
// relies on them not being null.
void ConvolutionEffectBase::silenceConvolvers()
{
    backgroundThread->waitUntilOutsideJobLoop();
    const ReadWriteSpinLock::ScopedWriteLock sl (lock);

    for (auto& c : convolvers)
    {
        if (c != nullptr)
        {
            c->reset();
            c->release();
        }
    }

    lastImpulse.setSize (2, 0);
}

} // namespace kobu
