/*
 * Shapes each voice's samples in place with a selectable curve whose drive glides and can be
 * modulated per sample. Control changes arrive through setInternalAttribute(), which keeps the
 * drive as a linear factor in an atomic; applyEffect() picks it up as the target of the voice's
 * ramp, builds a drive value per sample, applies gain and bias, lets shapeVoice() run the shaper,
 * then scales the level and removes DC if needed. The constructor makes the ramps, oversamplers
 * and filters, and prepareToPlay() must have set them up before voices are rendered. Next to the
 * audio path, a timer prompts the displays, which fetch a curve computed from the same drive
 * factor and shapers.
 */
#include "modules/effects/PolyshapeFX.h"

#include "complexdata/Table.h"
#include "core/modulation/ModulationQuery.h"
#include "nodegraph/dsp/ParameterLimits.h"
#include "nodegraph/filters/FilterRenderData.h"

#include <cmath>

namespace kobu
{

namespace polyshapeHelpers
{
    // -100 dB and below give exactly 0, so the drive can be closed fully; above that 20 dB gives
    // 10 and -20 dB gives 0.1.
    float decibelsToFactor (float decibels) noexcept
    {
        return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
    }

    // Inverse of decibelsToFactor() with the same floor: the test for 0 keeps log10 from returning
    // minus infinity, and tiny factors also read as -100 dB.
    float factorToDecibels (float factor) noexcept
    {
        return factor > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (factor)) : -100.0f;
    }

    /** A position within 0 ... 511 (a value that is not a number gives 511). */
    float limitPosition (float p) noexcept
    {
        // Written as a negated comparison because every comparison with NaN is false; a NaN is
        // thus caught here and never reaches the callers' cast to int, which would be undefined.
        if (! (p < 511.0f))
            return 511.0f;

        return p > 0.0f ? p : 0.0f;
    }

    // Used both to register the shaper and to decide on the DC filter in applyEffect(), so the two
    // cannot drift apart.
    constexpr int asymmetricalCurveMode = 33;
}

//==============================================================================
float PolyshapeFX::PolytableShaper::getSingleValue (float x) const noexcept
{
    // Silence stays silent even if the drawn curve does not start at 0.
    if (table == nullptr || x == 0.0f)
        return 0.0f;

    const auto* values = table->getReadPointer();
    // For x = -0.3 the position is 153.6, so the result is -(0.4 * values[153] + 0.6 *
    // values[154]). Inputs beyond -1 ... 1 hold the last value of the curve.
    const float p = polyshapeHelpers::limitPosition (std::abs (x) * 512.0f);
    const int i = (int) p;
    // At the limit of 511 the next index would lie past the table; both indices are then 511.
    const int j = juce::jmin (i + 1, 511);
    const float t = p - (float) i;
    const float y = (1.0f - t) * values[i] + t * values[j];
    // A NaN input passes neither comparison and comes out as 0, so it does not spread into the DC
    // filter.
    return x > 0.0f ? y : (x < 0.0f ? -y : 0.0f);
}

void PolyshapeFX::PolytableShaper::processBlock (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = getSingleValue (left[i]);
        right[i] = getSingleValue (right[i]);
    }
}

float PolyshapeFX::PolytableAsymetricalShaper::getSingleValue (float x) const noexcept
{
    if (table == nullptr)
        return 0.0f;

    const auto* values = table->getReadPointer();
    // x = -1 reads index 0, x = 0 index 256 and x = 1 is limited from 512 to 511. Silence
    // therefore gives 2 * values[256] - 1, which is an offset unless that value is 0.5.
    const float p = polyshapeHelpers::limitPosition ((x + 1.0f) * 256.0f);
    const int i = (int) p;
    // The mask keeps the index inside the table. Index 511 is reached only at p = 511 exactly,
    // where t is 0, so the value wrapped to has no weight.
    const int j = (i + 1) & 511;
    const float t = p - (float) i;
    return 2.0f * ((1.0f - t) * values[i] + t * values[j]) - 1.0f;
}

void PolyshapeFX::PolytableAsymetricalShaper::processBlock (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = getSingleValue (left[i]);
        right[i] = getSingleValue (right[i]);
    }
}

//==============================================================================
PolyshapeFX::PolyshapeFX (MainController* mc, const juce::String& id, int numVoices)
    : BuiltInEffect<VoiceEffectProcessor> (mc, id, numVoices),
      ProcessorWithStaticExternalData (mc, 2, 0)
{
    modChains.addDeclaration (this, "Drive Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.createChains();

    // applyEffect() reads one modulation value per sample, indexed by buffer position, so the
    // chain's values are needed at audio rate.
    modChains[0].expandToAudioRate = true;
    driveChain = modChains.getChain (0);

    addAttribute ("Drive", 0.0f, 1.0f);
    addAttribute ("Mode", 1.0f);
    addAttribute ("Oversampling", 0.0f);
    addAttribute ("Bias", 0.0f);

    // Ramps exist for every possible voice, unlike the oversamplers and filters below, because
    // every voice needs a drive.
    driveRamps.resize ((size_t) maxNumVoices);

    const int numOwnVoices = juce::jlimit (0, maxNumVoices, numVoices);

    // The second 2 is an exponent: two doubling stages, hence 4 times the sample rate.
    for (int v = 0; v < numOwnVoices; ++v)
        oversamplers.push_back (std::make_unique<juce::dsp::Oversampling<float>> (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false));

    // The bound is inclusive to add the shared filter at the end: 16 voices give 17 filters. Even
    // with no voices one filter exists, so the index taken in applyEffect() stays valid.
    for (int v = 0; v <= numOwnVoices; ++v)
        dcFilters.push_back (std::make_unique<MultiChannelFilter<SimpleOnePoleSubType>>());

    using F = ShapeFX::ShapeFunctions;
    shaperTable.set (1, new ShapeFX::FuncShaper<F::Linear>(), "Linear");
    shaperTable.set (2, new ShapeFX::FuncShaper<F::Atan>(), "Atan");
    shaperTable.set (4, new ShapeFX::FuncShaper<F::Sin>(), "Sin");
    shaperTable.set (5, new ShapeFX::FuncShaper<F::Asinh>(), "Asinh");
    shaperTable.set (9, new ShapeFX::FuncShaper<F::TanCos>(), "TanCos");
    shaperTable.set (10, new ShapeFX::FuncShaper<F::Chebichev1>(), "Chebichev1");
    shaperTable.set (11, new ShapeFX::FuncShaper<F::Chebichev2>(), "Chebichev2");
    shaperTable.set (12, new ShapeFX::FuncShaper<F::Chebichev3>(), "Chebichev3");
    // The two table shapers keep plain pointers to the tables, so an edited curve is heard without
    // registering the shaper again, and the tables must outlive the shapers' use.
    shaperTable.set (32, new PolytableShaper (getTable (0)), "Curve");
    shaperTable.set (polyshapeHelpers::asymmetricalCurveMode, new PolytableAsymetricalShaper (getTable (1)), "Asymetrical Curve");

    // Edits of either drawn curve redraw the displays at once, and the display buffer shows
    // the shaping curve; the timer follows the drive.
    for (auto* data : std::initializer_list<ComplexDataUIBase*> { getTable (0), getTable (1), getDisplayBuffer (0) })
        connectToComplexData (data, true);

    // Made last, since its timer leads to redraws that use the shapers and the drive chain set up
    // above.
    polyUpdater = std::make_unique<PolyUpdater> (*this);
}

PolyshapeFX::~PolyshapeFX()
{
    // The timer goes first, so that no callback reaches an effect that is partly taken down.
    polyUpdater.reset();

    for (auto* data : std::initializer_list<ComplexDataUIBase*> { getTable (0), getTable (1), getDisplayBuffer (0) })
        connectToComplexData (data, false);
}

//==============================================================================
PolyshapeFX::PolyUpdater::PolyUpdater (PolyshapeFX& owner)
    : effect (owner)
{
    startTimer (intervalMilliseconds);
}

PolyshapeFX::PolyUpdater::~PolyUpdater()
{
    stopTimer();
}

void PolyshapeFX::PolyUpdater::timerCallback()
{
    effect.triggerWaveformUpdate();
}

void PolyshapeFX::getWaveformTableValues (int, const float** tableValues, int& numValues, float& normalizeValue)
{
    // The curve is written into a member because the caller receives only a pointer; the values
    // stay readable after the return, until the next call overwrites them.
    normalizeValue = getDisplayCurve (shownCurve.data());
    *tableValues = shownCurve.data();
    numValues = ShapeFX::displayCurveSize;
}

//==============================================================================
float PolyshapeFX::getAttribute (int index) const
{
    // Converted back from the factor, so a drive set to -120 dB reads as -100.
    if (index == Drive)
        return polyshapeHelpers::factorToDecibels (driveFactor.load());

    return BuiltInEffect<VoiceEffectProcessor>::getAttribute (index);
}

float PolyshapeFX::getDefaultValue (int index) const
{
    return attributes.getDefault (index);
}

void PolyshapeFX::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        case Drive:
            // The conversion happens here, once per change, which spares the audio thread the
            // power function.
            driveFactor.store (polyshapeHelpers::decibelsToFactor (value));
            attributes.set (Drive, value);
            break;

        case Mode:          attributes.set (Mode, (float) ParameterLimits::toInt (value)); break;
        case Oversampling:  attributes.set (Oversampling, value > 0.5f ? 1.0f : 0.0f); break;
        case Bias:          attributes.set (Bias, value); break;
        default:            break;
    }
}

juce::ValueTree PolyshapeFX::storeAsValueTree() const
{
    auto v = VoiceEffectProcessor::storeAsValueTree();
    // The cast only gives access to the tables; nothing is changed through it.
    auto* self = const_cast<PolyshapeFX*> (this);

    if (auto* t = self->getTable (0))
        v.setProperty ("Curve", t->exportData(), nullptr);

    if (auto* t = self->getTable (1))
        v.setProperty ("AsymetricalCurve", t->exportData(), nullptr);

    // The bias is not part of the state: a restored module starts without one.
    for (int i : { Drive, Mode, Oversampling })
        v.setProperty (getAttributeId (i), (double) getAttribute (i), nullptr);

    return v;
}

void PolyshapeFX::restoreFromValueTree (const juce::ValueTree& v)
{
    VoiceEffectProcessor::restoreFromValueTree (v);

    if (auto* t = getTable (0))
        t->restoreData (v.getProperty ("Curve", juce::String()).toString());

    if (auto* t = getTable (1))
        t->restoreData (v.getProperty ("AsymetricalCurve", juce::String()).toString());

    // Going through the setter also updates the drive factor that rendering uses. A missing
    // property counts as 0, so a state without "Drive" gives 0 dB and not the default of 1 dB.
    for (int i : { Drive, Mode, Oversampling })
        setInternalAttribute (i, (float) v.getProperty (getAttributeId (i), 0.0));
}

ModulationDisplayValue::QueryFunction::Ptr PolyshapeFX::getModulationQueryFunction (int attributeIndex) const
{
    // The template argument 0 is the index of the drive chain in modChains.
    if (attributeIndex == Drive)
        return new ModulatorChain::GetModulationOutput<0>();

    return nullptr;
}

//==============================================================================
void PolyshapeFX::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    BuiltInEffect<VoiceEffectProcessor>::prepareToPlay (sampleRate, samplesPerBlock);

    if (sampleRate <= 0.0)
        return;

    // The ramps hold the factor minus 1, the part of the drive that modulation scales. At 0 dB it
    // is 0, and applyEffect() adds the 1 back.
    const float target = driveFactor.load() - 1.0f;

    for (auto& r : driveRamps)
    {
        // The length counts samples: at 44,100 Hz the glide takes 2205 of them.
        r.reset ((int) std::floor (sampleRate * 0.05));
        r.setCurrentAndTargetValue (target);
    }

    // A voice is processed in pieces of at most maxSamplesPerCall samples.
    for (auto& o : oversamplers)
    {
        o->initProcessing ((size_t) maxSamplesPerCall);
        o->reset();
    }

    for (auto& f : dcFilters)
    {
        f->setType (1);
        f->prepare (sampleRate, samplesPerBlock, 2);
        f->setFrequency (20.0);
        f->reset();
    }
}

void PolyshapeFX::startVoice (int voiceIndex, const KobuEvent& e)
{
    BuiltInEffect<VoiceEffectProcessor>::startVoice (voiceIndex, e);

    // Without this a reused voice would begin its new note with a glide from the drive its last
    // note ended on.
    if (juce::isPositiveAndBelow (voiceIndex, maxNumVoices))
        driveRamps[(size_t) voiceIndex].setCurrentAndTargetValue (driveFactor.load() - 1.0f);
}

void PolyshapeFX::shapeVoice (int voiceIndex, float* left, float* right, int numSamples, int mode) noexcept
{
    auto& shaper = shaperTable.get (mode);

    // Voices beyond those the effect was made for have no oversampler.
    if (attributes.get (Oversampling) > 0.5f && juce::isPositiveAndBelow (voiceIndex, (int) oversamplers.size()))
    {
        // The block refers to the caller's channels, so processSamplesDown() writes the result
        // back in place. The shaper itself works on the oversampler's buffer, with 4 times the
        // samples: 256 for a piece of 64. The piece must not exceed the maxSamplesPerCall that
        // prepareToPlay() announced.
        auto& os = *oversamplers[(size_t) voiceIndex];
        float* channels[2] = { left, right };
        juce::dsp::AudioBlock<float> block (channels, 2, (size_t) numSamples);
        auto up = os.processSamplesUp (block);
        shaper.processBlock (up.getChannelPointer (0), up.getChannelPointer (1), (int) up.getNumSamples());
        os.processSamplesDown (block);
        return;
    }

    shaper.processBlock (left, right, numSamples);
}

void PolyshapeFX::applyEffect (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (! juce::isPositiveAndBelow (voiceIndex, maxNumVoices) || numSamples <= 0 || buffer.getNumChannels() < 1)
        return;

    // Rendered in pieces of at most maxSamplesPerCall (the voice render's pieces).
    constexpr int maxPiece = maxSamplesPerCall;
    // Limited before use because the mode is also compared with fixed numbers below: a mode of 40
    // becomes 33 and so gets that mode's DC filter too.
    const int mode = ShapeFX::ShaperTable::clampMode ((int) attributes.get (Mode));
    const float bias = attributes.get (Bias);
    auto& ramp = driveRamps[(size_t) voiceIndex];
    // Only the target is set here; the ramp advances one step per sample in the loop and carries
    // on across pieces and calls.
    ramp.setTargetValue (driveFactor.load (std::memory_order_relaxed) - 1.0f);

    const auto& record = modChains[0];
    const float* modulation = record.getValues();

    // A one-channel voice buffer shapes a copy as its right channel, which is dropped.
    const bool stereo = buffer.getNumChannels() > 1;
    float monoCopy[maxPiece];

    for (int done = 0; done < numSamples; done += maxPiece)
    {
        const int n = juce::jmin (maxPiece, numSamples - done);
        const int start = startSample + done;
        float* left = buffer.getWritePointer (0, start);
        float* right = stereo ? buffer.getWritePointer (1, start) : monoCopy;

        if (! stereo)
            std::copy (left, left + n, monoCopy);

        float drive[maxPiece];

        // Modulation scales the drive's distance from 1: with a factor of 4 and a modulation of
        // 0.5 the drive is 0.5 * 3 + 1 = 2.5, and a modulation of 0 gives 1, not silence. If the
        // chain has no value array, its constant value serves the whole piece.
        for (int i = 0; i < n; ++i)
            drive[i] = (modulation != nullptr ? modulation[start + i] : record.constantValue) * ramp.getNextValue() + 1.0f;

        for (int i = 0; i < n; ++i)
        {
            // In these two modes the bias is added after the gain and does not grow with the
            // drive. With x = 0.1, a bias of 0.2 and a drive of 2 they give 0.4, the other modes 3
            // * 0.3 = 0.9.
            if (mode == 4 || mode == 9)
            {
                left[i] = left[i] * drive[i] + bias;
                right[i] = right[i] * drive[i] + bias;
            }
            else
            {
                left[i] = (drive[i] + 1.0f) * (left[i] + bias);
                right[i] = (drive[i] + 1.0f) * (right[i] + bias);
            }
        }

        shapeVoice (voiceIndex, left, right, n, mode);

        for (int i = 0; i < n; ++i)
        {
            // Uses the same per-sample drive as the gain above, so the level follows the ramp: a
            // drive of 1 scales by about 0.969, a drive of 10 by about 0.76.
            const float scale = 1.0f / (1.0f + 0.03162f * drive[i]);
            left[i] *= scale;
            right[i] *= scale;
        }
    }

    // Runs once over the whole span, after all pieces are shaped. For an effect made for 16
    // voices, voice 3 uses filter 3 and voice 20 uses filter 16, the shared one.
    if (bias != 0.0f || mode == polyshapeHelpers::asymmetricalCurveMode)
    {
        // The shared filter takes the voices beyond those the effect was made for.
        auto& filter = *dcFilters[(size_t) juce::jmin (voiceIndex, (int) dcFilters.size() - 1)];
        FilterRenderData r (buffer, startSample, numSamples);
        filter.process (r);
    }
}

//==============================================================================
float PolyshapeFX::getDisplayCurve (float* destination) const
{
    const float current = driveChain != nullptr ? driveChain->getDisplayValue (1) : 1.0f;
    // The same formula as the drive in applyEffect(), with the chain's displayed value in place of
    // the per-sample one and without the ramp.
    const float b = (driveFactor.load() - 1.0f) * current + 1.0f;
    float second[ShapeFX::displayCurveSize];

    // The inputs run from -b at index 0 through 0 at index 256 to just under b at the last index.
    // The second array serves as the right channel the shapers expect and is dropped.
    for (int i = 0; i < ShapeFX::displayCurveSize; ++i)
        destination[i] = second[i] = (2.0f * (float) i / (float) ShapeFX::displayCurveSize - 1.0f) * b;

    const int mode = (int) attributes.get (Mode);

    // A mode outside the table leaves the straight line from above as the curve.
    if (juce::isPositiveAndBelow (mode, ShapeFX::numModes))
        shaperTable.get (mode).processBlock (destination, second, ShapeFX::displayCurveSize);

    // The curve's largest magnitude is at its end, b, so its inverse brings the drawn curve to a
    // height of 1: for b = 1, asinh gives 0.881 and the factor is about 1.135. The next case does
    // the same for atan.
    if (mode == 5)
        return 1.0f / std::asinh (b);

    if (mode == 2)
        return 1.0f / std::atan (b);

    return 1.0f;
}

} // namespace kobu
