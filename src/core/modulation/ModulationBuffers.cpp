/*
 * Computes what a modulator chain delivers to its owner, one value per 8 samples, as either a run
 * of values or one constant. For a span the monophonic part is computed first; the voice
 * computation then mixes that shared run with the voice's start value and envelopes. A null value
 * pointer means that the constant holds for the span, and readers here check the pointer first.
 * Finished values are also copied to connected runtime targets and displays. The chain list at the
 * end creates the chains from declarations, prepares them and computes them once per span for an
 * owner.
 */
#include "core/modulation/ModulationBuffers.h"

#include "update/events/ControlRateExpansion.h"
#include "complexdata/PlotterSink.h"

namespace kobu
{

namespace modulationBufferHelpers
{
    // Rounds up to the next multiple of 16, which skips at most 3 floats: 0x1004 becomes 0x1010,
    // while an aligned address stays as it is.
    inline float* alignTo16Bytes (float* p) noexcept
    {
        const auto address = reinterpret_cast<uintptr_t> (p);
        return reinterpret_cast<float*> ((address + 15u) & ~(uintptr_t) 15u);
    }

    /** Runs of a few values (a voice's span between two events is often one value long) are
        too short for a vector call to pay: they take a plain loop, with the same result.
    */
    constexpr int shortRun = 8;

    inline void applyOp (float* target, const float* source, int numValues, bool add) noexcept
    {
        // A span shorter than 8 samples has no control-rate value, so a count of 0 is an ordinary
        // input.
        if (numValues <= 0)
            return;

        if (numValues <= shortRun)
        {
            for (int i = 0; i < numValues; ++i)
                target[i] = add ? target[i] + source[i] : target[i] * source[i];
        }
        else if (add)
        {
            juce::FloatVectorOperations::add (target, source, numValues);
        }
        else
        {
            juce::FloatVectorOperations::multiply (target, source, numValues);
        }
    }

    inline void fill (float* target, float value, int numValues) noexcept
    {
        if (numValues <= shortRun)
        {
            for (int i = 0; i < numValues; ++i)
                target[i] = value;
        }
        else
        {
            juce::FloatVectorOperations::fill (target, value, numValues);
        }
    }

    /** A ramp from the old value that adds (new - old) / k after each of its k values. */
    inline void fillRamp (float* target, float from, float to, int numValues) noexcept
    {
        // Needs at least one value, which the callers ensure by asking for 8 samples or more. From
        // 0 to 1 over 4 values it writes 0, 0.25, 0.5 and 0.75; the new value itself first appears
        // in the next span.
        const float delta = (to - from) / (float) numValues;
        float v = from;

        for (int i = 0; i < numValues; ++i)
        {
            target[i] = v;
            v += delta;
        }
    }

    /** The nearest ancestor that is a sound generator, or null. */
    ModulatedSoundGenerator* findSoundGenerator (Processor* p) noexcept
    {
        // The search starts at the parent, so a module that is a sound generator itself does not
        // find itself. A null module gives null.
        for (auto* a = p != nullptr ? p->getCachedParent() : nullptr; a != nullptr; a = a->getCachedParent())
            if (auto* generator = dynamic_cast<ModulatedSoundGenerator*> (a))
                return generator;

        return nullptr;
    }
} // namespace modulationBufferHelpers

//==============================================================================
ModulatorChain::ModulationBuffers::ModulationBuffers (ModulatorChain* newChain, int chainKind)
    : chain (newChain),
      kind (chainKind)
{
    // The voices' stored start values are what a span ramps from, so they begin at the chain's
    // initial value and not at 0.
    const float init = chain->getInitialValue();

    for (int i = 0; i < ModulatorChain::maxNumVoices; ++i)
    {
        voiceStartValues[i] = init;
        startValues[i] = init;
    }

    monophonicValue = init;
    chain->setModulationBuffers (this);
}

ModulatorChain::ModulationBuffers::~ModulationBuffers()
{
    // The chain drops its pointer to this object before the chain pointer is reset, so it is not
    // left pointing at a record that is being destroyed.
    if (chain != nullptr)
        chain->setModulationBuffers (nullptr);

    chain.reset();
}

void ModulatorChain::ModulationBuffers::prepare (double sampleRate, int blockSize)
{
    chain->prepareToPlay (sampleRate, blockSize);

    // Other kinds get no storage here. The computing methods check their buffer pointers for null
    // and return early.
    if (kind != 0)
        return;

    // Three buffers of a whole block, although control rate fills only an eighth of one: a run may
    // be expanded to audio rate within its buffer. The 48 spare floats cover the three alignments,
    // which skip at most 9. A block of 512 needs 1584 floats.
    const int needed = 3 * blockSize + 48;

    // The storage only grows. A smaller block size keeps the old bufferBlockSize too, so the
    // buffers keep their places.
    if (storageSize < needed)
    {
        storage.calloc ((size_t) needed);
        storageSize = needed;
        bufferBlockSize = blockSize;
    }

    using namespace modulationBufferHelpers;

    // Each buffer starts after the aligned start of the one before it, so the order of these three
    // lines matters.
    voiceValues = alignTo16Bytes (storage.getData());
    monophonicValues = alignTo16Bytes (voiceValues + bufferBlockSize);
    scratchValues = alignTo16Bytes (monophonicValues + bufferBlockSize);
}

// Only gives the cache hints about what the next span will read; no result depends on it. The
// index check keeps the addresses within the two per-voice arrays.
void ModulatorChain::ModulationBuffers::prefetchSpanState (int voiceIndex) const noexcept
{
   #if defined (__GNUC__)
    __builtin_prefetch (this);
    __builtin_prefetch (&lastMonophonicBase);
    __builtin_prefetch (&storage);

    if (juce::isPositiveAndBelow (voiceIndex, ModulatorChain::maxNumVoices))
    {
        __builtin_prefetch (voiceStartValues + voiceIndex);
        __builtin_prefetch (startValues + voiceIndex);
    }

    chain->prefetchSpanState();
   #else
    juce::ignoreUnused (voiceIndex);
   #endif
}

//==============================================================================
float ModulatorChain::ModulationBuffers::startVoice (int voiceIndex)
{
    auto* c = chain.get();
    auto& h = c->getModulatorChainHandler();

    // A voice outside the range gets the initial value, and nothing is stored for it.
    if (! juce::isPositiveAndBelow (voiceIndex, ModulatorChain::maxNumVoices))
        return c->getInitialValue();

    const auto mode = c->getMode();
    const bool add = mode == Pan;
    const bool combined = mode == Combined;
    const bool bypassed = c->isBypassed();

    auto op = [add] (float a, float b) { return add ? a + b : a * b; };

    auto* offsets = c->getCombinedOffsets();
    const float monophonicOffset = offsets != nullptr ? offsets->monophonicOffset : 0.0f;

    float base = c->getInitialValue();

    // The shared value goes into the base only when the chain mixes its monophonic part into the
    // voices and a modulator that feeds that part is in use.
    if (mixesMonophonicValues() && ! bypassed && (h.anyTimeVariantInUse.load() || h.anyMonoEnvelopeInUse.load()))
        base = op (base, monophonicValue);

    float startValue;

    if (! bypassed && (h.anyVoiceStartInUse.load() || h.anyPolyEnvelopeInUse.load() || h.anyMonoEnvelopeInUse.load()))
    {
        const float e = c->startVoice (voiceIndex);

        if (combined)
            startValue = e + monophonicOffset;
        else
            startValue = op (op (base, e), c->getMonoEnvelopeStartTerm());
    }
    else
    {
        // The chain's own startVoice() is not called in this branch, so the last started voice is
        // noted here. The span computation compares against it to decide which voice feeds the
        // display.
        c->setLastStartedVoice (voiceIndex);

        if (combined)
            startValue = base + monophonicOffset;
        else
            startValue = op (base, (mode == Pan || mode == Offset) ? 0.0f : 1.0f);
    }

    if (clipToUnitRange)
        startValue = juce::jlimit (0.0f, 1.0f, startValue);

    // The next span of this voice takes the stored value as its previous one. Writing it here
    // keeps a new note from ramping away from the value that the voice's last note left behind.
    const float s = c->getVoiceStartValue (voiceIndex);
    voiceStartDisplayValue = s;
    voiceStartValues[voiceIndex] = s;
    constantValue = s;

    // A constant set from outside replaces the computed start value after the clipping, so it is
    // delivered unclipped. The modulators above were started all the same.
    if (c->isConstantValueActive())
    {
        startValue = c->getConstantValue();
        constantValue = startValue;
    }

    startValues[voiceIndex] = startValue;

    return startValue;
}

// Writes the level that the monophonic modulators then act on. A change of more than 0.01 is
// spread over the span: from 0 to 1 with k = 8 gives 0, 0.125 and so on up to 0.875, and the next
// span is filled with 1. A smaller change is taken at once.
void ModulatorChain::ModulationBuffers::baseFill (float base, int i0, int k, int numSamples) noexcept
{
    using namespace modulationBufferHelpers;

    if (std::abs (base - lastMonophonicBase) > 0.01f)
    {
        if (numSamples >= 8)
            fillRamp (monophonicValues + i0, lastMonophonicBase, base, k);
    }
    else
    {
        fill (monophonicValues + i0, base, k);
    }

    lastMonophonicBase = base;
}

// Computes the part of the chain that the voices share. It has to run before the voices of the
// same span, which read monophonicValues and, in Combined mode, the monophonic offsets at the same
// indexes.
void ModulatorChain::ModulationBuffers::calculateMonophonicBlock (int startSample, int numSamples)
{
    using namespace modulationBufferHelpers;

    auto* c = chain.get();

    if (kind == 1 || c->isVoiceStartOnly() || monophonicValues == nullptr)
        return;

    auto& h = c->getModulatorChainHandler();
    // Indexes count from the start of the block: a span of 128 samples from sample 64 covers the
    // 16 values from index 8.
    const int i0 = startSample / 8;
    const int k = numSamples / 8;
    const auto mode = c->getMode();
    const bool bypassed = c->isBypassed();
    const bool active = ! bypassed && (h.anyTimeVariantInUse.load() || h.anyMonoEnvelopeInUse.load());

    if (active)
    {
        const bool noVoiceModulation = ! (h.anyVoiceStartInUse.load() || h.anyPolyEnvelopeInUse.load());
        // Without voice modulators this run is the whole result and carries the initial value.
        // With them the voice's own part brings the initial value in, and the run starts neutral;
        // otherwise it would act twice, and a gain of 0.5 would end as 0.25.
        const float base = (mixesMonophonicValues() && noVoiceModulation) ? c->getInitialValue()
                                                                           : getNeutralValue (mode);

        baseFill (base, i0, k, numSamples);

        if (mode != Combined)
        {
            // Each modulator acts on what the earlier ones left in the run, so the base must have
            // been filled before.
            for (auto* t : h.timeVariantsInUse)
                applyTimeVariant (t, monophonicValues, scratchValues, i0, k);

            for (auto* e : h.monoEnvelopesInUse)
                applyEnvelope (e, 0, monophonicValues, scratchValues, i0, k);
        }
        else
        {
            auto* offsets = c->getCombinedOffsets();
            // The offset buffers have a length of their own. A span that does not fit leaves them
            // out as a whole, and only the gain part is computed.
            const bool hasOffsets = offsets != nullptr && offsets->hasBuffers() && i0 + k <= offsets->numValues;

            // A Combined chain keeps two runs: Gain modulators scale the values, while Offset
            // modulators add up in a separate buffer. They are joined later, so that no gain
            // scales an offset.
            for (auto* t : h.timeVariantsInUse)
                if (t->getMode() == Gain)
                    applyTimeVariant (t, monophonicValues, scratchValues, i0, k);

            if (hasOffsets)
            {
                // The offsets are added into this buffer, so it must start from 0; otherwise the
                // values of an earlier block would add up.
                juce::FloatVectorOperations::clear (offsets->monophonicOffsets + i0, k);

                for (auto* t : h.timeVariantsInUse)
                    if (t->getMode() == Offset)
                        applyTimeVariant (t, offsets->monophonicOffsets, scratchValues, i0, k);
            }

            for (auto* e : h.monoEnvelopesInUse)
                if (e->getMode() == Gain)
                    applyEnvelope (e, 0, monophonicValues, scratchValues, i0, k);

            if (hasOffsets)
            {
                for (auto* e : h.monoEnvelopesInUse)
                    if (e->getMode() == Offset)
                        applyEnvelope (e, 0, offsets->monophonicOffsets, scratchValues, i0, k);

                // Kept as a single value for startVoice(), which has no run to read when a voice
                // begins.
                offsets->monophonicOffset = offsets->monophonicOffsets[i0];
            }
        }

        // The value at the start of the span is kept for readers that need one number. In Combined
        // mode it is the gain part plus the offset at that index.
        if (i0 < bufferBlockSize)
        {
            currentMonophonicValue = monophonicValues[i0];

            if (mode == Combined)
                if (auto* offsets = c->getCombinedOffsets(); offsets != nullptr && i0 < offsets->numValues)
                    currentMonophonicValue += offsets->monophonicOffsets[i0];
        }
    }
    else if (alwaysCompute && mixesMonophonicValues())
    {
        if (! bypassed && (h.anyVoiceStartInUse.load() || h.anyPolyEnvelopeInUse.load()))
            fill (monophonicValues + i0, 1.0f, k);
        else
            baseFill (c->getInitialValue(), i0, k, numSamples);
    }
    else
    {
        // Nothing to compute: the chain stands at its initial value. That is what it publishes
        // (no change), and where the first block after a modulator is switched on starts,
        // rather than a ramp up from 0.
        lastMonophonicBase = c->getInitialValue();
    }

    publishMonophonicValues (active, i0, k);
}

void ModulatorChain::ModulationBuffers::publishMonophonicValues (bool active, int i0, int k) noexcept
{
    auto* c = chain.get();
    auto& source = c->getRuntimeTargetSource();

    // While a voice is being computed, the published buffer is left to the voice's values.
    if (source.getNumConnections() <= 0 || c->getCurrentVoice() != -1)
        return;

    // The buffer was sized when the first target connected: a later preparation for longer
    // blocks must not make the targets read past it.
    source.setNumPublishedValues (juce::jmin (c->getLargestBlockSize() / 8, source.getPublishedLength()));

    // A span that reaches past the published length is skipped as a whole, not shortened.
    if (i0 + k > source.getPublishedLength() || k <= 0)
        return;

    source.markPublishedBufferUsed();
    auto* published = source.getPublishedValues();

    // A constant set from outside comes before the computed run. Without an active modulator the
    // last base stands for the whole span.
    if (c->isConstantValueActive())
        juce::FloatVectorOperations::fill (published + i0, c->getConstantValue(), k);
    else if (active)
        juce::FloatVectorOperations::copy (published + i0, monophonicValues + i0, k);
    else
        juce::FloatVectorOperations::fill (published + i0, lastMonophonicBase, k);
}

// Leaves the voice's result for the span in valuePointer, or in constantValue when that pointer is
// null. heldValue, which may be null, is a value that the owner already holds in expanded form; a
// steady voice that matches it need not write its run.
void ModulatorChain::ModulationBuffers::calculateVoiceSpan (int voiceIndex, int startSample, int numSamples, const float* heldValue)
{
    using namespace modulationBufferHelpers;

    auto* c = chain.get();

    if (c->isVoiceStartOnly() || voiceValues == nullptr)
        return;

    if (! juce::isPositiveAndBelow (voiceIndex, ModulatorChain::maxNumVoices))
        return;

    auto& h = c->getModulatorChainHandler();
    const int i0 = startSample / 8;
    const int k = numSamples / 8;
    const bool bypassed = c->isBypassed();

    // A chain with nothing to compute for the voice (bypassed, or no modulator in use, and not
    // computed anyway) gives its initial value as the constant. This runs for every voice of
    // every span, so it leaves out everything the full path would only find empty; the full
    // path is a function of its own, so that this one stays small.
    if (! alwaysCompute
        && (bypassed || ! (h.anyVoiceStartInUse.load() || h.anyPolyEnvelopeInUse.load()
                           || h.anyTimeVariantInUse.load() || h.anyMonoEnvelopeInUse.load())))
    {
        const float init = c->getInitialValue();

        // Clearing the pointer keeps readers from taking the run of the voice computed before.
        valuePointer = nullptr;
        voiceStartDisplayValue = init;
        voiceStartValues[voiceIndex] = init;
        constantValue = init;
        // Comes before publishing and the display, which both read the constant that it may
        // replace.
        deliverConstantWhenActive();

        if (c->getRuntimeTargetSource().getNumConnections() > 0)
            publishVoiceValues (i0, k);

        // Pan values are centred on 0, and the display gets them moved to 0 ... 1: -0.5 is shown
        // as 0.25.
        if (voiceIndex == c->getLastStartedVoice())
            c->setDisplayValue (1, c->getMode() == Pan ? constantValue * 0.5f + 0.5f : constantValue);

        c->setCurrentVoice (-1);
        return;
    }

    calculateModulatedVoiceBlock (voiceIndex, startSample, numSamples, bypassed, heldValue);
}

// Mixes the voice's start value, its polyphonic envelopes and the shared run, and picks the form
// of the result: the voice's own buffer, the shared buffer or a constant. The monophonic block of
// the same span must be done. There is no early return, so the current voice set at the top is
// always put back to -1 at the end.
void ModulatorChain::ModulationBuffers::calculateModulatedVoiceBlock (int voiceIndex, int startSample, int numSamples, bool bypassed,
                                                                     const float* heldValue)
{
    using namespace modulationBufferHelpers;

    auto* c = chain.get();
    auto& h = c->getModulatorChainHandler();
    const int i0 = startSample / 8;
    const int k = numSamples / 8;

    const auto mode = c->getMode();
    const bool combined = mode == Combined;
    const bool add = mode == Pan;

    c->setCurrentVoice (voiceIndex);

    // Holds in the same cases in which calculateMonophonicBlock() writes the run, so a voice does
    // not mix in a run that was left from an earlier span.
    const bool mono = mixesMonophonicValues()
                      && (alwaysCompute || (! bypassed && (h.anyTimeVariantInUse.load() || h.anyMonoEnvelopeInUse.load())));

    auto* offsets = combined ? c->getCombinedOffsets() : nullptr;
    const bool hasOffsets = offsets != nullptr && offsets->hasBuffers() && i0 + k <= offsets->numValues;
    const float voiceStartOffset = offsets != nullptr ? offsets->voiceStartOffset : 0.0f;

    auto setVoiceStart = [this, voiceIndex] (float value)
    {
        // The three stay together: the display value, the value that the voice's next span ramps
        // from, and the constant that counts when no run is delivered.
        voiceStartDisplayValue = value;
        voiceStartValues[voiceIndex] = value;
        constantValue = value;
    };

    if (! bypassed && (h.anyVoiceStartInUse.load() || h.anyPolyEnvelopeInUse.load()))
    {
        // Without voice-start modulators the start value is the initial value.
        float s = h.anyVoiceStartInUse.load() ? c->getVoiceStartValue (voiceIndex) : c->getInitialValue();

        if (clipToUnitRange)
            s = juce::jlimit (0.0f, 1.0f, s);

        // Read before setVoiceStart() overwrites it. From 0.2 to 0.6 with k = 4 the span gets 0.2,
        // 0.3, 0.4 and 0.5, and the next one stands at 0.6.
        const float previous = voiceStartValues[voiceIndex];
        const bool ramped = std::abs (s - previous) > 0.01f;

        // Without a ramp the run is one value; while the envelopes are steady it stays one
        // value, combined once per envelope, and is filled in before the first envelope that
        // needs the run (or at the end).
        const bool polyInUse = h.anyPolyEnvelopeInUse.load();
        // A ramp is not one value, a Combined chain sorts its envelopes by mode, and the hook
        // wants each envelope's run, so these cases write the run from the start.
        const bool steadyRunPossible = ! ramped && ! combined && ! voiceHook && polyInUse;
        bool runPending = steadyRunPossible;
        bool runHeld = false;
        float runValue = s;

        if (ramped)
        {
            if (numSamples >= 8)
                fillRamp (voiceValues + i0, previous, s, k);
        }
        else if (! runPending)
        {
            fill (voiceValues + i0, s, k);
        }

        setVoiceStart (s);

        if (polyInUse)
        {
            if (! combined)
            {
                for (auto* e : h.polyEnvelopesInUse)
                {
                    if (runPending)
                    {
                        // On success runValue already includes this envelope. Otherwise the run is
                        // filled with what the earlier envelopes made of it, and this one and
                        // those after it work on the buffer. From 1, a steady 0.5 at full
                        // intensity around origin 0 gives 0.5, which the next moving envelope then
                        // scales.
                        if (applySteadyEnvelope (e, voiceIndex, runValue, scratchValues, i0, k))
                            continue;

                        fill (voiceValues + i0, runValue, k);
                        runPending = false;
                    }

                    applyEnvelope (e, voiceIndex, voiceValues, scratchValues, i0, k);

                    // The hook runs after the combination, so in Pitch mode the scratch buffer
                    // holds factors and not raw values.
                    if (voiceHook)
                        voiceHook (voiceIndex, e, scratchValues, i0, k);
                }

                if (runPending)
                {
                    // The owner's expansion holds this value already, and neither the display
                    // nor a connected target reads the run: it need not be written.
                    runHeld = heldValue != nullptr && ! mono && ! clipToUnitRange && runValue == *heldValue
                              && voiceIndex != c->getLastStartedVoice() && c->getRuntimeTargetSource().getNumConnections() <= 0;

                    if (! runHeld)
                    {
                        fill (voiceValues + i0, runValue, k);
                        // Marks the written run as a single repeated value. Mixing in the shared
                        // run or clipping could change it afterwards, so neither may follow.
                        steadyRun = ! mono && ! clipToUnitRange && k > 0;
                        steadyRunValue = runValue;
                    }
                }

                // A held run was ruled out above when there is a shared part, so voiceValues has
                // been written at this point.
                if (mono)
                    applyOp (voiceValues + i0, monophonicValues + i0, k, add);
            }
            else
            {
                // Gains come first and the offsets are added last, so they stay unscaled: an
                // envelope at 0.5, a shared gain of 0.8 and an offset of 0.1 give 0.5 * 0.8 + 0.1
                // = 0.5.
                for (auto* e : h.polyEnvelopesInUse)
                    if (e->getMode() == Gain)
                        applyEnvelope (e, voiceIndex, voiceValues, scratchValues, i0, k);

                if (mono)
                    applyOp (voiceValues + i0, monophonicValues + i0, k, false);

                if (hasOffsets)
                {
                    // The voice's offsets start from the sum that its voice-start modulators gave,
                    // and the envelopes and the shared offsets are added to it.
                    fill (offsets->polyphonicOffsets + i0, voiceStartOffset, k);

                    for (auto* e : h.polyEnvelopesInUse)
                        if (e->getMode() == Offset)
                            applyEnvelope (e, voiceIndex, offsets->polyphonicOffsets, scratchValues, i0, k);

                    if (mono)
                        applyOp (offsets->polyphonicOffsets + i0, offsets->monophonicOffsets + i0, k, true);

                    applyOp (voiceValues + i0, offsets->polyphonicOffsets + i0, k, true);
                }
            }

            // Asked after the envelopes have been taken through this span, so a voice that ends
            // within it is noted now.
            if (c->isTrackingVoiceEnds() && ! c->isPlaying (voiceIndex))
                c->markVoiceEnded (voiceIndex);

            if (runHeld)
            {
                // The run was not written, so the buffer must not be delivered; the equal constant
                // takes its place.
                valuePointer = nullptr;
                constantValue = *heldValue;
            }
            else
            {
                valuePointer = voiceValues;
            }
        }
        else if (mono)
        {
            applyOp (voiceValues + i0, monophonicValues + i0, k, add);

            if (combined && hasOffsets)
            {
                applyOp (voiceValues + i0, offsets->monophonicOffsets + i0, k, true);

                if (k > 0)
                    juce::FloatVectorOperations::add (voiceValues + i0, voiceStartOffset, k);
            }

            valuePointer = voiceValues;
        }
        else
        {
            // With voice-start modulators alone the value holds for the whole span, so a constant
            // is enough.
            valuePointer = nullptr;

            if (combined)
            {
                s += voiceStartOffset;

                // The offset was added after the first clipping and can lead out of the range
                // again: 0.9 + 0.3 has to come back to 1.
                if (clipToUnitRange)
                    s = juce::jlimit (0.0f, 1.0f, s);

                setVoiceStart (s);
            }
        }
    }
    else if (mono)
    {
        // The voice has no part of its own here, so its stored start value is the neutral one of
        // the mode.
        setVoiceStart (getNeutralValue (mode));

        // The copy gives the voice a buffer of its own. Without it, the owner and the other voices
        // of the span share one run, and a change to it would reach them too.
        if (alwaysCopyMonophonicValues)
        {
            if (k > 0)
                juce::FloatVectorOperations::copy (voiceValues + i0, monophonicValues + i0, k);

            if (combined && hasOffsets)
                applyOp (voiceValues + i0, offsets->monophonicOffsets + i0, k, true);

            valuePointer = voiceValues;
        }
        else
        {
            valuePointer = monophonicValues;
        }
    }
    else
    {
        valuePointer = nullptr;
        setVoiceStart (c->getInitialValue());
    }

    // This may clip the shared monophonic run in place, once for each voice. Clipping a clipped
    // value changes nothing, so the voices still get the same run.
    if (clipToUnitRange && valuePointer != nullptr && k > 0)
        juce::FloatVectorOperations::clip (valuePointer + i0, valuePointer + i0, 0.0f, 1.0f, k);

    // The modulators ran (their envelopes still end voices), but a constant set from outside
    // is what the chain delivers.
    deliverConstantWhenActive();
    // The mark holds only while the voice's own buffer is what gets delivered; a constant that
    // replaced it takes the mark away.
    steadyRun = steadyRun && valuePointer == voiceValues;

    if (c->getRuntimeTargetSource().getNumConnections() > 0)
        publishVoiceValues (i0, k);

    if (voiceIndex == c->getLastStartedVoice())
    {
        // The display shows the first value of the span. The index check matters for a span
        // without values at the very end of the buffer.
        float d = (valuePointer != nullptr && i0 < bufferBlockSize) ? valuePointer[i0] : constantValue;

        if (mode == Pan)
            d = d * 0.5f + 0.5f;

        c->setDisplayValue (1, d);

        // The plotter gets the run as it is delivered; the shift for Pan applies only to the
        // single display value.
        if (valuePointer != nullptr && k > 0 && c->shouldUpdateDisplay())
            c->pushToPlotter (valuePointer, i0, k);
    }

    c->setCurrentVoice (-1);
}

// Has to run after the result is chosen and before it is published, since it replaces the run by
// clearing the pointer. The constant is not clipped.
void ModulatorChain::ModulationBuffers::deliverConstantWhenActive() noexcept
{
    if (chain->isConstantValueActive())
    {
        valuePointer = nullptr;
        constantValue = chain->getConstantValue();
    }
}

// The voices share one published buffer, so where several voices cover the same span, targets see
// the values of the one computed last. The length check skips a span that does not fit.
void ModulatorChain::ModulationBuffers::publishVoiceValues (int i0, int k) noexcept
{
    auto& source = chain->getRuntimeTargetSource();

    if (source.getNumConnections() <= 0 || k <= 0 || i0 + k > source.getPublishedLength())
        return;

    source.markPublishedBufferUsed();
    auto* published = source.getPublishedValues();

    if (valuePointer != nullptr)
        juce::FloatVectorOperations::copy (published + i0, valuePointer + i0, k);
    else
        juce::FloatVectorOperations::fill (published + i0, constantValue, k);
}

//==============================================================================
void ModulatorChain::ModulationBuffers::applyTimeVariant (TimeVariantModulator* t, float* target, float* scratch,
                                                           int startIndex, int numValues) noexcept
{
    // Values are written at their index within the block, so the lent length reaches from the
    // block's start to the end of the span.
    t->setComputedValuesBuffer (scratch, startIndex + numValues);
    t->calculateBlock (startIndex, numValues);

    if (numValues <= 0)
        return;

    // The display shows the raw values, before the intensity (and the pitch factors) apply.
    const float rawStartValue = scratch[startIndex];

    if (t->shouldUpdateDisplay())
        t->pushToPlotter (scratch, startIndex, numValues);

    t->combineComputedValues (target, startIndex, numValues);
    // Taken after the combination, so this is the level of the target with this modulator and
    // those before it, while the display gets the modulator's raw value alone.
    t->setLastBlockStartValue (target[startIndex]);
    t->setDisplayValue (1, rawStartValue);
}

// Tries to take an envelope into a single value without computing its run. It returns false with
// the value unchanged, and the caller then has to use applyEnvelope() for the same envelope.
bool ModulatorChain::ModulationBuffers::applySteadyEnvelope (EnvelopeModulator* e, int voiceIndex, float& value, float* scratch,
                                                              int startIndex, int numValues) noexcept
{
    // The displayed voice pushes its run to the display: it takes the run.
    if (numValues <= 0 || e->isInMonophonicMode() || voiceIndex == e->getLastStartedVoice())
        return false;

    float steadyValue = 0.0f;

    if (! e->getSteadyValue (voiceIndex, steadyValue))
        return false;

    // combineSteadyValue() refuses to work without a lent buffer, although nothing is written into
    // it here.
    e->setComputedValuesBuffer (scratch, startIndex + numValues);
    return e->combineSteadyValue (value, steadyValue);
}

void ModulatorChain::ModulationBuffers::applyEnvelope (EnvelopeModulator* e, int voiceIndex, float* target, float* scratch,
                                                        int startIndex, int numValues) noexcept
{
    const bool monophonic = e->isInMonophonicMode();
    const bool canStoreMonophonic = numValues > 0 && startIndex + numValues <= e->getNumMonophonicValues();

    // A monophonic envelope is computed by the voice rendered first in the block, and the other
    // voices reuse its stored values. With three voices sounding it thus advances once, not three
    // times. Without a generator above it, or with a voice outside the generator's range, it is
    // computed in the ordinary way.
    if (monophonic && canStoreMonophonic && e->getVoiceAmount() > 1)
    {
        auto* generator = modulationBufferHelpers::findSoundGenerator (e);

        if (generator != nullptr && juce::isPositiveAndBelow (voiceIndex, generator->getNumModulatedVoices())
            && ! generator->isFirstVoiceRenderedInBlock (voiceIndex))
        {
            e->setComputedValuesBuffer (scratch, startIndex + numValues);
            // The stored values are copied and not combined directly, because the Pitch
            // combination overwrites its input and the next voice needs them raw.
            juce::FloatVectorOperations::copy (scratch + startIndex, e->getMonophonicValues() + startIndex, numValues);
            e->combineComputedValues (target, startIndex, numValues);
            return;
        }
    }

    // The envelope computes the voice set here, so this must come before calculateBlock(). It goes
    // back to -1 at the end; the early return above has not set it.
    e->setCurrentVoice (voiceIndex);
    e->setComputedValuesBuffer (scratch, startIndex + numValues);
    e->calculateBlock (startIndex, numValues);

    if (numValues > 0)
    {
        // Kept before combining: the pitch combination turns the raw values into factors, and
        // the later voices of the block combine the raw values again.
        if (monophonic && canStoreMonophonic)
            juce::FloatVectorOperations::copy (e->getMonophonicValues() + startIndex, scratch + startIndex, numValues);

        // A polyphonic envelope shows only the voice started last, so that the voices do not
        // alternate on the display.
        if (monophonic || voiceIndex == e->getLastStartedVoice())
        {
            e->setDisplayValue (1, scratch[startIndex]);

            if (e->shouldUpdateDisplay())
                e->pushToPlotter (scratch, startIndex, numValues);
        }

        e->combineComputedValues (target, startIndex, numValues);
    }

    e->setCurrentVoice (-1);
}

//==============================================================================
ModulatorChainList::~ModulatorChainList()
{
    records.clear();
}

void ModulatorChainList::addDeclaration (Processor* owner, const juce::String& id, Kind kind, Modulation::Mode mode)
{
    // Declarations come before createChains().
    jassert (! finalised);
    declarations.add ({ owner, id, kind, mode });
}

// Turns the declarations into chains, each held by a buffer record in the order of declaration.
// The list of declarations is emptied at the end, so a second call would not create the same
// chains again.
void ModulatorChainList::createChains()
{
    for (const auto& d : declarations)
    {
        auto* chain = new ModulatorChain (d.owner->getMainController(), d.id, d.owner->getVoiceAmount(), d.mode, d.owner);
        // The kind is handed over as a plain number that the record compares with 0 and 1, so the
        // enum's values must keep their meaning.
        auto* record = records.add (new ModulatorChain::ModulationBuffers (chain, (int) d.kind));

        if (d.kind == Kind::VoiceStartOnly)
        {
            chain->makeVoiceStartChain();
            chain->setDisplayValue (1, chain->getInitialValue());
        }

        chain->setParentProcessor (d.owner);
        juce::ignoreUnused (record);
    }

    declarations.clear();
    finalised = true;
}

// Must run before the first computation, since the records have no value buffers until then.
void ModulatorChainList::prepareToPlay (double sampleRate, int blockSize)
{
    for (auto* r : records)
        r->prepare (sampleRate, blockSize);
}

void ModulatorChainList::calculateMonophonicModulation (int startSample, int numSamples) noexcept
{
    // An owner computes its records once per span, long after the voices have pushed them out
    // of the cache: every record starts loading before the first is computed, rather than
    // each one when it is reached.
    for (auto* r : records)
        r->prefetchSpanState (0);

    for (auto* r : records)
    {
        auto* c = r->getChain();
        auto& h = c->getModulatorChainHandler();

        // A constant set from outside goes the computing way too, so that it is published.
        if ((! c->isBypassed() && h.anyInUse.load()) || r->alwaysCompute || c->isConstantValueActive())
        {
            // The order matters: the second call reads the shared run that the first one writes.
            // Voice 0 stands for the whole owner here, which is why startValues[0] is used below.
            r->calculateMonophonicBlock (startSample, numSamples);
            r->calculateVoiceBlock (0, startSample, numSamples);

            if (r->expandToAudioRate && r->getValues() != nullptr)
            {
                // When the expansion returns true the run stays the result, and the constant is
                // set neutral so that applying it as well changes nothing. When it returns false
                // the run is dropped and startValues[0] is delivered as the constant.
                if (expandControlRateValues (r->getValues(), startSample, numSamples, r->startValues[0]))
                {
                    r->constantValue = Modulation::getNeutralValue (c->getMode());
                }
                else
                {
                    r->constantValue = r->startValues[0];
                    r->clearValuePointer();
                }
            }
        }
        else
        {
            // An idle chain must not leave the run of an earlier span in place; its readers get
            // the initial value.
            r->clearValuePointer();
            r->constantValue = c->getInitialValue();
        }
    }
}

} // namespace kobu
