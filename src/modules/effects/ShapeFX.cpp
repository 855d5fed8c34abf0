/*
 * Shapes the buffer through a selectable curve, with filters, gain, bias, a limiter, bit
 * reduction, oversampling, level compensation and a dry/wet mix. Setters compute what depends on
 * an attribute (gain targets, the oversampler, the display curve) and publish it through atomics
 * and two spin locks. applyEffect picks these up, splits the block into pieces that fit the
 * prepared buffers and sends each through processPiece. prepareToPlay must have run with a valid
 * rate and block size first; until then the audio passes unchanged.
 */
#include "modules/effects/ShapeFX.h"

#include "complexdata/Table.h"
#include "core/effects/EffectHelpers.h"
#include "nodegraph/dsp/ParameterLimits.h"

#include <cmath>

namespace kobu
{

namespace shapeHelpers
{
    float decibelsToFactor (float decibels) noexcept
    {
        // 20 dB gives 10; -100 dB and below give exactly 0, which mutes the wet path.
        return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
    }

    float factorToDecibels (float factor) noexcept
    {
        // Keeps zero away from the logarithm and never returns less than -100.
        return factor > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (factor)) : -100.0f;
    }

    /** Zero for values that are zero, subnormal, infinite or not a number. */
    float finiteOrZero (float x) noexcept
    {
        return std::isnormal (x) ? x : 0.0f;
    }

    /** The highest cut-off a biquad takes at a rate: below half of it. */
    double limitCutoff (double hz, double sampleRate) noexcept
    {
        // At 44100 Hz the limit is 20286 Hz, so a cut-off of 22000 is lowered to that. The inner
        // jmax keeps the upper bound from falling below 20 at very low rates.
        return juce::jlimit (20.0, juce::jmax (20.0, sampleRate * 0.46), hz);
    }

    /** The table's value at a position of 0 ... 511, interpolated to the next one. */
    float lookUp (const float* values, float position) noexcept
    {
        // Position 510.25 mixes three quarters of entry 510 with one quarter of entry 511. At 511
        // the next index is held at 511, so the read stays inside the table.
        const int i = (int) position;
        const int j = juce::jmin (i + 1, 511);
        const float t = position - (float) i;
        return (1.0f - t) * values[i] + t * values[j];
    }
}

//==============================================================================
void ShapeFX::InternalSaturator::setAmount (float k) noexcept
{
    // k must stay below 1, where the divisor reaches 0; updateGain caps it at 0.999. A k of 0.5
    // gives the factor 2.
    amount.store (k);
    factor.store (2.0f * k / (1.0f - k));
}

void ShapeFX::InternalSaturator::processBlock (float* left, float* right, int numSamples) noexcept
{
    // Read once, so a change from setAmount during the block takes effect at the next one.
    const float s = getFactor();

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = (1.0f + s) * left[i] / (1.0f + s * std::abs (left[i]));
        right[i] = (1.0f + s) * right[i] / (1.0f + s * std::abs (right[i]));
    }
}

// The same curve as processBlock for one value. The two must stay equal, because updateGain
// measures the level through this method and the audio runs through the other.
float ShapeFX::InternalSaturator::getSingleValue (float x) const noexcept
{
    const float s = getFactor();
    return (1.0f + s) * x / (1.0f + s * std::abs (x));
}

//==============================================================================
float ShapeFX::TableShaper::getSingleValue (float x) const noexcept
{
    // Without a table the shaper is silent.
    if (table == nullptr || x == 0.0f)
        return 0.0f;

    const float a = std::abs (x);

    // Beyond 1, and for a value that is not a number, the last value.
    const float position = a <= 1.0f ? a * 511.0f : 511.0f;
    // The table holds only the curve for magnitudes, and the sign is put back afterwards. An input
    // of -0.5 reads position 255.5, halfway between entries 255 and 256, and returns the negated
    // result.
    const float y = shapeHelpers::lookUp (table->getReadPointer(), position);
    // A value that is not a number fails both comparisons and gives 0; the position chosen above
    // only keeps the table index valid.
    return x > 0.0f ? y : (x < 0.0f ? -y : 0.0f);
}

void ShapeFX::TableShaper::processBlock (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = getSingleValue (left[i]);
        right[i] = getSingleValue (right[i]);
    }
}

//==============================================================================
ShapeFX::ShaperTable::ShaperTable()
{
    // Fills every slot, so that a mode without a shape of its own still finds a shaper to call.
    for (int i = 0; i < numModes; ++i)
    {
        shapers[(size_t) i] = std::make_unique<FuncShaper<ShapeFunctions::Linear>>();
        names.add ("unused");
    }
}

void ShapeFX::ShaperTable::set (int mode, ShaperBase* newShaper, const juce::String& name)
{
    // Takes ownership before the checks, so a shaper refused for its mode number is deleted and
    // does not leak.
    std::unique_ptr<ShaperBase> owned (newShaper);

    if (! juce::isPositiveAndBelow (mode, numModes) || owned == nullptr)
        return;

    // This destroys the slot's previous shaper, and a reference to it would dangle. The
    // constructor makes its calls before any audio runs.
    shapers[(size_t) mode] = std::move (owned);
    names.set (mode, name);
}

//==============================================================================
/** Refreshes the display curve when the drawn table changes. */
class ShapeFX::TableUpdater : public Table::Listener
{
public:
    TableUpdater (ShapeFX& o, Table* t) : owner (o), table (t)
    {
        listenTo (table);
    }

    // The table outlives this object, so it must forget the listener before the owner reference
    // becomes stale.
    ~TableUpdater() override
    {
        stopListeningTo (table);
    }

    void graphHasChanged (int) override
    {
        owner.updateDisplayCurve();
    }

private:
    ShapeFX& owner;
    Table* table;
};

//==============================================================================
ShapeFX::ShapeFX (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id),
      LookupTableProcessor (mc, 1)
{
    modChains.createChains();

    addAttribute ("BiasLeft", 0.0f);
    addAttribute ("BiasRight", 0.0f);
    addAttribute ("HighPass", 20.0f);
    addAttribute ("LowPass", 20000.0f);
    addAttribute ("Mode", 1.0f);
    addAttribute ("Oversampling", 1.0f);
    addAttribute ("Gain", 0.0f);
    addAttribute ("Reduce", 0.0f);
    addAttribute ("Autogain", 1.0f);
    addAttribute ("LimitInput", 1.0f);
    addAttribute ("Drive", 0.0f);
    addAttribute ("Mix", 1.0f);
    addAttribute ("BypassFilters", 0.0f);

    using F = ShapeFunctions;
    // The slot numbers are the values of the Mode attribute, which storeAsValueTree saves as a
    // number. Renumbering a shape would change the sound of stored states. The gaps keep the
    // filler shaper and the name "unused".
    shaperTable.set (1, new FuncShaper<F::Linear>(), "Linear");
    shaperTable.set (2, new FuncShaper<F::Atan>(), "Atan");
    shaperTable.set (3, new FuncShaper<F::Tanh>(), "Tanh");
    shaperTable.set (4, new FuncShaper<F::Sin>(), "Sin");
    shaperTable.set (5, new FuncShaper<F::Asinh>(), "Asinh");
    // updateGain tests for mode 6 to set the saturator's amount, so the two numbers must change
    // together.
    shaperTable.set (6, new InternalSaturator(), "Saturate");
    shaperTable.set (7, new FuncShaper<F::Square>(), "Square");
    shaperTable.set (8, new FuncShaper<F::SquareRoot>(), "SquareRoot");
    shaperTable.set (32, new TableShaper (getTable (0)), "Curve");

    tableUpdater = std::make_unique<TableUpdater> (*this, getTable (0));

    // Needs the attributes and shapers from above, since it reads Mode and Autogain and runs the
    // selected curve.
    updateGain();
    rebuildOversampler();
    updateDisplayCurve();
}

ShapeFX::~ShapeFX()
{
    // Ends the table's callbacks while all members still exist; a change arriving later would
    // recompute a display curve that is being destroyed.
    tableUpdater.reset();
}

//==============================================================================
float ShapeFX::getAttribute (int index) const
{
    // Derived from the factor in use, so a gain set below -100 dB reads as -100.
    if (index == Gain)
        return shapeHelpers::factorToDecibels (gainFactor.load());

    return BuiltInEffect<MasterEffectProcessor>::getAttribute (index);
}

// Stores the value in the form the audio code expects, then refreshes what was derived from it.
// Gain, Mode and Autogain all lead to updateGain, because the compensation depends on each of
// them.
void ShapeFX::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        case HighPass:
        case LowPass:
            // Only the lower end is limited here; the upper one depends on the sample rate and is
            // applied in updateFilters.
            attributes.set (index, juce::jmax (20.0f, value));
            break;

        case Mode:
            attributes.set (Mode, (float) ParameterLimits::toInt (value));
            updateGain();
            break;

        case Oversampling:
        {
            const auto factor = (float) ParameterLimits::toInt (value);

            // A rebuild allocates and replaces the filters' state, so setting the same factor
            // again does nothing.
            if (factor != attributes.get (Oversampling))
            {
                attributes.set (Oversampling, factor);
                rebuildOversampler();
            }

            break;
        }

        case Gain:
            // The factor must be in place before updateGain, which works from it and not from the
            // attribute.
            gainFactor.store (shapeHelpers::decibelsToFactor (value));
            attributes.set (Gain, value);
            updateGain();
            break;

        case Autogain:
            attributes.set (Autogain, value > 0.5f ? 1.0f : 0.0f);
            updateGain();
            break;

        case LimitInput:
        case BypassFilters:
            attributes.set (index, value > 0.5f ? 1.0f : 0.0f);
            break;

        default:
            attributes.set (index, value);
            break;
    }
}

juce::ValueTree ShapeFX::storeAsValueTree() const
{
    auto v = MasterEffectProcessor::storeAsValueTree();

    if (auto* table = const_cast<ShapeFX*> (this)->getTable (0))
        v.setProperty ("Curve", table->exportData(), nullptr);

    // Written through getAttribute, so Gain is saved in decibels.
    for (int i = 0; i < numParameters; ++i)
        v.setProperty (getAttributeId (i), (double) getAttribute (i), nullptr);

    return v;
}

void ShapeFX::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);

    // The curve comes before the attributes: restoring Mode, Gain and Autogain runs updateGain,
    // which must measure the restored curve.
    if (auto* table = getTable (0))
        table->restoreData (v.getProperty ("Curve", juce::String()).toString());

    // A missing property counts as 0 and not as the constructor's default; a missing LowPass thus
    // ends at 20 Hz.
    for (int i = 0; i < numParameters; ++i)
        setInternalAttribute (i, (float) v.getProperty (getAttributeId (i), 0.0));
}

//==============================================================================
void ShapeFX::updateGain()
{
    const float g = gainFactor.load();
    auto& shaper = shaperTable.get (getModeValue());

    // The saturator takes its amount from the gain, and it must be set before the loop below
    // measures the curve.
    if (ShaperTable::clampMode (getModeValue()) == 6)
    {
        const float db = g > 0.0f ? 20.0f * std::log10 (g) : -100.0f;
        const float b = db > -100.0f ? 0.99f * db : -99.0f;
        // 30 dB gives 29.7 / 60 = 0.495, and 0 dB gives 0, a straight line. From about 60.5 dB on
        // the cap of 0.999 holds.
        getSaturator().setAmount (juce::jmin (0.999f, b / 60.0f));
    }

    float compensation = 1.0f;

    if (isOn (Autogain))
    {
        float sum = 0.0f;

        // Averages the curve's output over 128 inputs from 0 to the gain. For a curve that returns
        // its input at gain 1 the sum is 64, and 64 * 0.015625 = 1 leaves the level alone; at gain
        // 2 the compensation is 0.5.
        for (int i = 0; i < 128; ++i)
            sum += std::abs (shaper.getSingleValue ((float) i / 127.0f * g));

        // A silent curve gives a sum of 0 and an infinite quotient, which becomes a compensation
        // of 0.
        compensation = shapeHelpers::finiteOrZero (1.0f / (sum * 0.015625f));
    }

    autogainFactor.store (compensation);
    gainTarget.store (shapeHelpers::finiteOrZero (g));
    autogainTarget.store (compensation);

    // Last, because the display curve takes its normalisation from the autogainFactor stored
    // above.
    updateDisplayCurve();
}

void ShapeFX::rebuildOversampler()
{
    const auto factor = juce::jmax (1.0f, attributes.get (Oversampling));
    // The number of doublings: a factor of 4 gives two stages, and 3 rounds to two as well (log2
    // is 1.58). The factor is at least 1, so the logarithm is never negative.
    const int stages = juce::jlimit (0, maxOversamplingStages, (int) std::lround (std::log2 (factor)));

    // Built and initialised before the lock is taken, so the audio thread never finds it held
    // during an allocation.
    auto fresh = std::make_unique<juce::dsp::Oversampling<float>> (2, (size_t) stages,
                                                                     juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                                     false);

    // Before the first prepareToPlay the block size is unknown; prepareToPlay sets it and
    // rebuilds.
    if (pieceSize > 0)
        fresh->initProcessing ((size_t) pieceSize);

    // The dry signal is delayed by the same whole number of samples, so that it lines up with the
    // wet one in the mix. The limit keeps the delay within its line's capacity.
    const int latency = juce::jlimit (0, dryDelayCapacity - 1, (int) std::lround (fresh->getLatencyInSamples()));

    for (auto& d : dryDelays)
        d.setDelayTimeSamples (latency);

    {
        // Covers only the swap and the numbers that belong to it, so processPiece sees a matching
        // oversampler and stage count.
        const juce::SpinLock::ScopedLockType sl (oversamplerLock);
        std::swap (oversampler, fresh);
        oversamplingLatency.store (latency);
        numOversamplingStages.store (stages);
    }

    // The old one goes here, outside the lock.
    fresh.reset();
}

void ShapeFX::updateDisplayCurve()
{
    const float g = gainFactor.load();
    std::array<std::array<float, displayCurveSize>, 2> curve;

    // A ramp from -g upwards: index 0 gives -g, the middle gives 0, and the last point stays one
    // step short of g.
    for (int i = 0; i < displayCurveSize; ++i)
        curve[0][(size_t) i] = curve[1][(size_t) i] = (2.0f * (float) i / (float) displayCurveSize - 1.0f) * g;

    shaperTable.get (getModeValue()).processBlock (curve[0].data(), curve[1].data(), displayCurveSize);

    {
        // The curve was computed in a local array, so the lock is held only for the copy. Curve
        // and normalisation change together, and a reader gets a matching pair.
        const juce::SpinLock::ScopedLockType sl (displayLock);
        displayCurve = curve;
        displayNormalisation = autogainFactor.load();
    }

    // Called after the lock is released, because getDisplayCurve takes the same lock and a
    // SpinLock cannot be entered twice.
    triggerWaveformUpdate();
}

float ShapeFX::getDisplayCurve (float* destination) const
{
    const juce::SpinLock::ScopedLockType sl (displayLock);
    // The destination must have room for displayCurveSize values.
    std::copy (displayCurve[0].begin(), displayCurve[0].end(), destination);
    return displayNormalisation;
}

void ShapeFX::getWaveformTableValues (int, const float** tableValues, int& numValues, float& normalizeValue)
{
    // A copy: the curve may be recomputed on another thread while a display draws it.
    normalizeValue = getDisplayCurve (shownCurve.data());
    *tableValues = shownCurve.data();
    // The pointer handed out refers to shownCurve, whose contents the next call overwrites.
    numValues = displayCurveSize;
}

//==============================================================================
void ShapeFX::updateFilters (double sampleRate) noexcept
{
    const float hp = attributes.get (HighPass), lp = attributes.get (LowPass);

    // Coefficients are computed only when the cut-off differs from the one last applied. This runs
    // at the start of a block, so the filters never change within one.
    if (hp != appliedHighPass)
    {
        const auto c = juce::IIRCoefficients::makeHighPass (sampleRate, shapeHelpers::limitCutoff (hp, sampleRate));

        for (auto& f : highPassFilters)
            f.setCoefficients (c);

        appliedHighPass = hp;
    }

    if (lp != appliedLowPass)
    {
        const auto c = juce::IIRCoefficients::makeLowPass (sampleRate, shapeHelpers::limitCutoff (lp, sampleRate));

        for (auto& f : lowPassFilters)
            f.setCoefficients (c);

        appliedLowPass = lp;
    }
}

void ShapeFX::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    BuiltInEffect<MasterEffectProcessor>::prepareToPlay (sampleRate, samplesPerBlock);

    // Leaves the earlier setup as it was; without one, pieceSize keeps applyEffect from running.
    if (sampleRate <= 0.0 || samplesPerBlock <= 0)
        return;

    // Must be set before rebuildOversampler below, which sizes the new oversampler by it.
    pieceSize = samplesPerBlock;
    dryBuffer.setSize (2, samplesPerBlock);
    workBuffer.setSize (2, samplesPerBlock);
    dryBuffer.clear();
    workBuffer.clear();

    gainSmoother.setRateAndTime (sampleRate, 40.0);
    autogainSmoother.setRateAndTime (sampleRate, 40.0);

    const float mix = attributes.get (Mix);

    for (int c = 0; c < 2; ++c)
    {
        dryRamps[c].reset (sampleRate, 0.04);
        wetRamps[c].reset (sampleRate, 0.04);
        // Playback starts at the stored mix instead of fading towards it.
        dryRamps[c].setCurrentAndTargetValue (1.0f - mix);
        wetRamps[c].setCurrentAndTargetValue (mix);
        dryDelays[c].setSampleRate (sampleRate);
    }

    // Marks the mix as applied, so the first block does not set the ramps again.
    rampMix = mix;

    rebuildOversampler();

    // No stored cut-off lies below 20, so -1 forces both sets of coefficients to be computed for
    // the new rate.
    appliedHighPass = appliedLowPass = -1.0f;
    updateFilters (sampleRate);

    // Removes the constant offset that the bias and uneven curves leave in the wet signal.
    const auto outputCoefficients = juce::IIRCoefficients::makeHighPass (sampleRate, 30.0);

    for (int c = 0; c < 2; ++c)
    {
        highPassFilters[c].reset();
        lowPassFilters[c].reset();
        outputFilters[c].setCoefficients (outputCoefficients);
        outputFilters[c].reset();
    }

    inputLimiter.setSampleRate (sampleRate);
    inputLimiter.setAttack (0.03);
    inputLimiter.setRelease (100.0);
    inputLimiter.setThreshold (-0.5);
    inputLimiter.resetState();
}

void ShapeFX::resetTail()
{
    for (int c = 0; c < 2; ++c)
    {
        highPassFilters[c].reset();
        lowPassFilters[c].reset();
        outputFilters[c].reset();
        dryDelays[c].clear();
    }

    inputLimiter.resetState();

    // Does not wait: if the lock is taken, a freshly built oversampler is just being swapped in,
    // and there is no old tail in it to clear.
    const juce::SpinLock::ScopedTryLockType sl (oversamplerLock);

    if (sl.isLocked() && oversampler != nullptr)
        oversampler->reset();
}

//==============================================================================
void ShapeFX::reduceBits (float* left, float* right, int numSamples, float reduce) noexcept
{
    if (reduce == 0.0f)
    {
        // Moves the ramp on although nothing is reduced, so it is up to date when the reduction is
        // switched on.
        reduceRamp.skip (numSamples);
        return;
    }

    // A reduction of 8 leaves 2^8 = 256 steps per unit. With c = 1, 0.3 is rounded up to 77 / 256
    // and lowered by half a step to about 0.2988.
    const float q = std::pow (2.0f, 16.0f - reduce);
    const float halfStep = 0.5f / q;

    for (int i = 0; i < numSamples; ++i)
    {
        const float c = reduceRamp.getNextValue();

        // Without compensation (a silent curve) the wet signal is silenced later: nothing to
        // quantise, and no division by zero.
        if (c == 0.0f)
            continue;

        // Quantised at the level the signal will have after the compensation, then divided back,
        // so the step size heard does not depend on the gain.
        left[i] = (std::ceil (left[i] * c * q) / q - halfStep) / c;
        right[i] = (std::ceil (right[i] * c * q) / q - halfStep) / c;
    }
}

void ShapeFX::processPiece (float* left, float* right, int numSamples) noexcept
{
    // The wet signal is processed in place in the caller's buffer, so the dry copy must be taken
    // first.
    float* wet[2] = { left, right };
    float* dry[2] = { dryBuffer.getWritePointer (0), dryBuffer.getWritePointer (1) };
    // Channel 0 of workBuffer may be the right channel of a one-channel routing, so the gain
    // values use channel 1.
    float* gains = workBuffer.getWritePointer (1);

    // 1. The dry signal, with its mix ramp.
    for (int c = 0; c < 2; ++c)
    {
        juce::FloatVectorOperations::copy (dry[c], wet[c], numSamples);

        if (dryRamps[c].isSmoothing())
            dryRamps[c].applyGain (dry[c], numSamples);
        else
            juce::FloatVectorOperations::multiply (dry[c], dryRamps[c].getTargetValue(), numSamples);
    }

    // 2. The input filters.
    const bool filters = ! isOn (BypassFilters);

    if (filters)
    {
        for (int c = 0; c < 2; ++c)
        {
            highPassFilters[c].processSamples (wet[c], numSamples);
            lowPassFilters[c].processSamples (wet[c], numSamples);
        }
    }

    // 3. and 4. Gain and bias.
    gainSmoother.smooth (gainTarget.load (std::memory_order_relaxed), gains, numSamples);

    for (int c = 0; c < 2; ++c)
    {
        // Bias is added after the gain, so it shifts the signal by the same amount at any gain.
        juce::FloatVectorOperations::multiply (wet[c], gains, numSamples);
        juce::FloatVectorOperations::add (wet[c], attributes.get (c == 0 ? BiasLeft : BiasRight), numSamples);
    }

    // 5. The limiter, both channels on one envelope.
    if (isOn (LimitInput))
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // The limiter changes both values in place, so they pass through doubles and back.
            double l = wet[0][i], r = wet[1][i];
            inputLimiter.process (l, r);
            wet[0][i] = (float) l;
            wet[1][i] = (float) r;
        }
    }

    // 6. and 7. The shaper and the bit reduction, oversampled when an oversampler has stages.
    auto& shaper = shaperTable.get (getModeValue());
    const float reduce = attributes.get (Reduce);

    {
        // The audio thread never waits for a rebuild. If the lock is taken, this piece is shaped
        // without oversampling.
        const juce::SpinLock::ScopedTryLockType sl (oversamplerLock);
        auto* os = sl.isLocked() ? oversampler.get() : nullptr;
        const int stages = os != nullptr ? numOversamplingStages.load (std::memory_order_relaxed) : 0;

        // The ramp lasts 40 ms at the oversampled rate: at 44100 Hz with two stages, 44100 * 4 *
        // 0.04 = 7056 steps. It starts at its target, so there is no glide after a swap.
        if (os != lastOversampler && os != nullptr && getSampleRate() > 0.0)
        {
            // A new oversampler: the reduce ramp steps at its rate.
            reduceRamp.reset ((int) std::floor (getSampleRate() * (double) (1 << stages) * 0.04));
            reduceRamp.setCurrentAndTargetValue (autogainTarget.load());
            lastOversampler = os;
        }

        if (stages == 0)
        {
            shaper.processBlock (wet[0], wet[1], numSamples);
            reduceBits (wet[0], wet[1], numSamples, reduce);
        }
        else
        {
            // The block only refers to the wet channels, so processSamplesDown writes its result
            // straight back into them.
            juce::dsp::AudioBlock<float> block (wet, 2, (size_t) numSamples);
            auto up = os->processSamplesUp (block);
            const auto numUp = (int) up.getNumSamples();

            shaper.processBlock (up.getChannelPointer (0), up.getChannelPointer (1), numUp);
            reduceBits (up.getChannelPointer (0), up.getChannelPointer (1), numUp, reduce);
            os->processSamplesDown (block);
        }
    }

    // The dry path runs through its delay lines also without oversampling (a delay of 0 passes
    // it through): a line that stood still would replay what it held when the oversampling is
    // switched on again, and switching it off would make the dry signal jump by the latency
    // instead of crossfading to the undelayed signal.
    for (int c = 0; c < 2; ++c)
        dryDelays[c].processBlock (dry[c], numSamples);

    // 8. The DC filter.
    if (filters)
        for (auto c = 0; c < 2; ++c)
            outputFilters[c].processSamples (wet[c], numSamples);

    // 9. The level compensation.
    if (isOn (Autogain))
    {
        // Reuses the gains array, whose input gain values are no longer needed. The compensation
        // follows the shaper because it evens out the level the curve produced.
        autogainSmoother.smooth (autogainTarget.load (std::memory_order_relaxed), gains, numSamples);

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::multiply (wet[c], gains, numSamples);
    }

    // 10. The mix.
    for (int c = 0; c < 2; ++c)
    {
        if (wetRamps[c].isSmoothing())
            wetRamps[c].applyGain (wet[c], numSamples);
        else
            juce::FloatVectorOperations::multiply (wet[c], wetRamps[c].getTargetValue(), numSamples);

        juce::FloatVectorOperations::add (wet[c], dry[c], numSamples);
    }
}

void ShapeFX::applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (pieceSize <= 0 || numSamples <= 0)
        return;

    // Done here and not in the setter, so the coefficients change on the thread that uses the
    // filters.
    updateFilters (getSampleRate());

    // New targets are set only when the mix has moved, so an unchanged mix leaves a running ramp
    // alone.
    if (const float mix = attributes.get (Mix); mix != rampMix)
    {
        for (int c = 0; c < 2; ++c)
        {
            dryRamps[c].setTargetValue (1.0f - mix);
            wetRamps[c].setTargetValue (mix);
        }

        rampMix = mix;
    }

    reduceRamp.setTargetValue (autogainTarget.load (std::memory_order_relaxed));

    // A one-channel routing shapes a copy as its right channel, which is then dropped.
    const bool stereo = effectHelpers::hasSeparateRightChannel (buffer);
    float* scratch = workBuffer.getWritePointer (0);

    // The dry and work buffers and the oversampler are sized for pieceSize samples, so a longer
    // block has to be split.
    effectHelpers::forEachPiece (startSample, numSamples, pieceSize, [&] (int start, int n)
    {
        float* left = buffer.getWritePointer (0, start);
        float* right = stereo ? buffer.getWritePointer (1, start) : scratch;

        // Copied anew for each piece, because processPiece overwrites the scratch channel with its
        // result.
        if (! stereo)
            juce::FloatVectorOperations::copy (scratch, left, n);

        processPiece (left, right, n);
    });
}

} // namespace kobu
