/*
 * Filters either each voice on its own in polyBank, from applyEffect, or the summed signal in
 * monoBank, from renderNextBlock. Which path runs follows from the modulators in the chains: a
 * voice start modulator or polyphonic envelope in a chain that isn't bypassed turns the polyphonic
 * one on. Both paths get their frequency, gain and Q factors from computeModulation, which also
 * moves the bipolar intensity glide on. Attributes reach monoBank at every change but polyBank
 * only in polyphonic mode, so a change of mode applies them again. On the summed path, a tail
 * counter keeps the filter running for some blocks after the last voice.
 */
#include "modules/effects/PolyFilterEffect.h"

#include "complexdata/ValueToTextConverter.h"
#include "core/modulation/ModulationBuffers.h"
#include "core/modulation/ModulationQuery.h"
#include "core/modules/ProcessorHelpers.h"

#include <cmath>

namespace kobu
{

namespace
{
    // Decibels to a linear factor, with silence at -100 dB and below: -20 gives 0.1, -100 gives 0.
    // NaN fails the comparison and gives 0 too.
    double gainFactorOf (double decibels) noexcept
    {
        if (decibels == 0.0)
            return 1.0;   // the common case of a resting gain chain, without the power

        return decibels > -100.0 ? std::pow (10.0, decibels / 20.0) : 0.0;
    }
}

PolyFilterEffect::PolyFilterEffect (MainController* mc, const juce::String& id, int numVoices)
    : BuiltInEffect<VoiceEffectProcessor> (mc, id, numVoices),
      FilterEffect (mc),
      polyBank (numVoices),
      monoBank (1)
{
    // The bipolar chain is the one declared as an offset: its value is added to the frequency
    // position, where the other three scale.
    modChains.addDeclaration (this, "Frequency Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.addDeclaration (this, "Gain Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.addDeclaration (this, "Bipolar Freq Modulation", ModulatorChainList::Kind::Normal, Modulation::Offset);
    modChains.addDeclaration (this, "Q Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.createChains();

    // Adding or removing a modulator can change the filter path, so this effect listens to each
    // chain and decides again in processorChanged.
    for (auto* r : modChains)
        r->getChain()->getHandler()->addListener (this);

    // Scales the span above 20 Hz, as getModulatedFrequency does: with Frequency at 20000, a value
    // of 0.5 reads as 0.5 * 19980 + 20 = 10010 Hz.
    auto frequencyText = effectText::makeConverter (this, [] (PolyFilterEffect& e, float v)
    {
        return ValueToTextHelpers::frequencyToText ((double) (v * (e.getAttribute (Frequency) - 20.0f) + 20.0f));
    });

    modChains.getChain (FrequencyChain)->setTextConverter (frequencyText);
    modChains.getChain (BipolarFrequencyChain)->setTextConverter (frequencyText);

    modChains.getChain (GainChain)->setTextConverter (effectText::makeConverter (this, [] (PolyFilterEffect& e, float v)
    {
        return juce::String ((v - 0.5f) * 2.0f * e.getAttribute (Gain), 1) + " dB";
    }));

    addEditorStateId ("FrequencyChainShown");
    addEditorStateId ("GainChainShown");
    addEditorStateId ("BipolarFreqChainShown");

    addAttribute ("Gain", 0.0f);
    addAttribute ("Frequency", 20000.0f);
    addAttribute ("Q", 1.0f);
    addAttribute ("Mode", (float) defaultMode);
    addAttribute ("Quality", 256.0f);
    addAttribute ("BipolarIntensity", 0.0f);

    // Both banks get the same starting type and mode here, because the attribute setter passes
    // over polyBank while the effect is monophonic.
    for (auto* bank : { &polyBank, &monoBank })
    {
        bank->setType (FilterBank::StateVariableSubtype, 0);
        bank->setMode (defaultMode);
    }

    if (auto* data = getFilterData (0))
        attachToData (data);
}

PolyFilterEffect::~PolyFilterEffect()
{
    // Undoes the registrations of the constructor, so that neither the filter data nor a chain
    // handler keeps a pointer to a destroyed effect.
    if (auto* data = getFilterData (0))
        detachFromData (data);

    for (auto* r : modChains)
        r->getChain()->getHandler()->removeListener (this);
}

float PolyFilterEffect::getDefaultValue (int index) const
{
    return index < numParameters ? BuiltInEffect<VoiceEffectProcessor>::getDefaultValue (index) : 1.0f;
}

// Stores the value, then passes it to monoBank in both modes and to polyBank in polyphonic mode
// only; updatePolyphonicMode makes up for what polyBank missed. An unknown index returns before
// anything is stored or announced.
void PolyFilterEffect::setInternalAttribute (int index, float value)
{
    const bool poly = polyphonic.load();

    switch (index)
    {
        case Gain:
        {
            attributes.set (Gain, value);
            const double factor = gainFactorOf ((double) value);
            monoBank.setGain (factor);

            if (poly)
                polyBank.setGain (factor);

            break;
        }
        case Frequency:
            attributes.set (Frequency, value);
            monoBank.setFrequency ((double) value);

            if (poly)
                polyBank.setFrequency ((double) value);

            break;
        case Q:
            attributes.set (Q, value);
            monoBank.setQ ((double) value);

            if (poly)
                polyBank.setQ ((double) value);

            break;
        case Mode:
        {
            // Converting NaN or infinity to int is undefined, so such values select the default
            // mode. The attribute keeps the whole number, not the fraction passed in.
            const int mode = std::isfinite (value) ? (int) value : defaultMode;
            attributes.set (Mode, (float) mode);
            monoBank.setMode (mode);

            if (poly)
                polyBank.setMode (mode);

            break;
        }
        case Quality:
        {
            // The limit of 1.0e9 keeps the conversion within the range of int; anything beyond it
            // becomes 0 and is refused below.
            const int quality = std::isfinite (value) && std::abs (value) < 1.0e9f ? (int) value : 0;

            // Zero has to be excluded separately, since isPowerOfTwo accepts it. A refused value
            // leaves the old setting: 128 is taken, 100 is ignored.
            if (quality > 0 && juce::isPowerOfTwo (quality))
                attributes.set (Quality, (float) quality);

            break;
        }
        case BipolarIntensity:
        {
            // NaN has to go, as it would differ from lastIntensity on every comparison and restart
            // the glide each time. The audio side takes the target up in advanceIntensity.
            const float v = std::isnan (value) ? 0.0f : juce::jlimit (-1.0f, 1.0f, value);
            attributes.set (BipolarIntensity, v);
            intensityTarget.store (v);
            break;
        }
        default:
            return;
    }

    if (filterStatistics != nullptr)
        getDispatcher().getOtherSender().sendChangeMessage ((uint8_t) Processor::CustomContentChanged, dispatch::dispatchAsync);
}

void PolyFilterEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    BuiltInEffect<VoiceEffectProcessor>::prepareToPlay (sampleRate, samplesPerBlock);

    // The glide lasts 50 ms counted in steps of 64 samples: at 48 kHz, 750 steps per second * 0.05
    // = 37.5, cut to 37.
    intensityRampLength = (int) std::floor (sampleRate / 64.0 * 0.05);
    // Preparing jumps to the target and drops any glide, whose step size belonged to the old ramp
    // length.
    intensityValue = lastIntensity = intensityTarget.load();
    intensitySteps = 0;

    polyBank.setSampleRate (sampleRate);
    monoBank.setSampleRate (sampleRate);

    if (auto* data = getFilterData (0))
        data->setSampleRate (sampleRate);
}

ModulationDisplayValue::QueryFunction::Ptr PolyFilterEffect::getModulationQueryFunction (int attributeIndex) const
{
    switch (attributeIndex)
    {
        case Gain:      return new ModulatorChain::GetModulationOutput<GainChain>();
        case Frequency: return new ModulatorChain::GetModulationOutput<FrequencyChain>();
        case Q:         return new ModulatorChain::GetModulationOutput<ResonanceChain>();
        default:        return nullptr;
    }
}

//==============================================================================
float PolyFilterEffect::getChainValue (int chainIndex, int voiceIndex, int startSample) const noexcept
{
    // Reads one chain at the start of a span. A voice index of 0 or more, or monophonic rendering,
    // uses the chain's current values; -1 stands for the summed signal and uses the monophonic
    // ones.
    const auto& r = modChains[chainIndex];
    // The chains hold one value for every eight samples, so sample 192 reads value 24.
    const int index = startSample / 8;

    if (voiceIndex >= 0 || isRenderingAsMonophonic())
    {
        if (auto* values = r.getValues())
            return values[index];

        return r.constantValue;
    }

    auto* chain = r.getChain();
    const auto& h = chain->getModulatorChainHandler();

    // Monophonic values count only when a time-variant modulator or a monophonic envelope is in
    // use and the chain isn't bypassed; otherwise the chain's initial value stands in.
    if (! chain->isBypassed() && (h.anyTimeVariantInUse.load() || h.anyMonoEnvelopeInUse.load()) && r.getMonophonicValues() != nullptr)
        return r.getMonophonicValues()[index];

    return chain->getInitialValue();
}

// Moves the glide one step with every call and returns the new value, so it must run once per
// span; code that only needs the current value reads intensityValue.
float PolyFilterEffect::advanceIntensity() noexcept
{
    const float target = intensityTarget.load (std::memory_order_relaxed);

    if (target != lastIntensity)
    {
        lastIntensity = target;

        // A ramp without steps jumps, which also avoids dividing by zero below.
        if (intensityRampLength < 1)
        {
            intensityValue = target;
            intensitySteps = 0;
        }
        else
        {
            // A target that changes during a glide starts a full new ramp from the value reached
            // so far, so the intensity doesn't jump.
            intensitySteps = intensityRampLength;
            intensityStep = (target - intensityValue) / (float) intensityRampLength;
        }
    }

    if (intensitySteps > 0)
    {
        // The last step takes the target itself rather than adding once more, so rounding errors
        // of the earlier steps don't remain and an intensity of exactly 0 is reached.
        intensityValue = --intensitySteps == 0 ? lastIntensity : intensityValue + intensityStep;
    }

    return intensityValue;
}

// Gathers the factors for one span of a voice, or of the summed signal for -1. The values hold for
// the whole span, so the span's length sets how finely modulation is followed.
PolyFilterEffect::SpanModulation PolyFilterEffect::computeModulation (int voiceIndex, int startSample) noexcept
{
    SpanModulation m;
    m.frequencyFactor = (double) getChainValue (FrequencyChain, voiceIndex, startSample);

    // Runs before the test for 0, so that a glide starting from 0 can get going.
    const float intensity = advanceIntensity();

    if (intensity != 0.0f)
    {
        auto* bipolar = modChains[BipolarFrequencyChain].getChain();
        // Without an active modulator the offset is 0, so the intensity alone doesn't shift the
        // frequency.
        const bool active = ! bipolar->isBypassed() && bipolar->hasActiveModulators().load();
        m.bipolarOffset = (double) intensity * (active ? (double) getChainValue (BipolarFrequencyChain, voiceIndex, startSample) : 0.0);
    }

    const double gainModulation = (double) getChainValue (GainChain, voiceIndex, startSample);
    // The bank already applies the Gain attribute, so this holds just the difference. With Gain at
    // 12 dB, a chain value of 1 adds 0 dB, 0.5 adds -6 dB (factor 0.501) and 0 adds -12 dB, which
    // cancels the gain.
    m.gainFactor = gainFactorOf ((gainModulation - 1.0) * (double) attributes.get (Gain));
    m.qFactor = (double) getChainValue (ResonanceChain, voiceIndex, startSample);
    return m;
}

// Works on the position between 20 and 20000 Hz, adding the offset before scaling. For 1000 Hz,
// offset 0.25 and factor 0.5: (980 + 4995) * 0.5 + 20 = 3007.5 Hz. NaN becomes 20 Hz, since the
// limits alone wouldn't catch it.
float PolyFilterEffect::getModulatedFrequency (double frequencyFactor, double bipolarOffset) const noexcept
{
    const double f = (double) attributes.get (Frequency);
    const double v = ((f - 20.0) / 19980.0 + bipolarOffset) * frequencyFactor * 19980.0 + 20.0;
    return (float) juce::jlimit (20.0, 20000.0, std::isnan (v) ? 20.0 : v);
}

void PolyFilterEffect::setChainDisplayValue (int chainIndex, float value) noexcept
{
    if (auto* chain = modChains.getChain (chainIndex))
        chain->setDisplayValue (0, value);
}

void PolyFilterEffect::postDisplayUpdate() noexcept
{
    if (auto* data = getFilterData (0))
        sendCoefficientUpdateMessage (data);
}

//==============================================================================
void PolyFilterEffect::applyEffect (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // In monophonic mode the voice's audio passes unchanged, to be filtered as part of the sum in
    // renderNextBlock. A sounding voice just refills the tail counter, which therefore runs out
    // only once voices stop arriving here.
    if (! polyphonic.load (std::memory_order_relaxed))
    {
        tailCounter = monophonicTailLength;
        return;
    }

    const auto m = computeModulation (voiceIndex, startSample);

    // The bank holds one set of display values, so only the voice chosen in getDisplayCoefficients
    // may write them; otherwise the curve would jump between voices.
    if (voiceIndex == polyBank.getDisplayVoice())
        polyBank.setDisplayValues (getModulatedFrequency (m.frequencyFactor, m.bipolarOffset), (float) m.gainFactor, (float) m.qFactor);

    FilterRenderData r (buffer, startSample, numSamples);
    r.voiceIndex = voiceIndex;
    r.frequencyFactor = m.frequencyFactor;
    r.frequencyOffset = m.bipolarOffset;
    r.gainFactor = m.gainFactor;
    r.qFactor = m.qFactor;
    polyBank.process (r);

    postDisplayUpdate();
}

// Filters the summed signal while monophonic rendering is on, or while the monophonic path is
// still active from a voice or its tail.
void PolyFilterEffect::renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const bool filtering = isRenderingAsMonophonic() || (! polyphonic.load (std::memory_order_relaxed) && monophonicActive.load (std::memory_order_relaxed));

    if (! filtering)
    {
        // The intensity glide and the display go on even when nothing is filtered here, so a
        // changed control still shows.
        advanceIntensity();
        refreshSummedDisplay (startSample);
        postDisplayUpdate();
        return;
    }

    int position = startSample;
    int remaining = juce::jmax (0, numSamples);

    while (remaining > 0)
    {
        int chunk;

        // Finishes a 64-sample grid cell that an earlier call left open. After a call of 100
        // samples (64 + 36) gridPhase is 36, so the next call starts with 28 samples and is back
        // on the grid.
        if (gridPhase > 0)
        {
            chunk = juce::jmin (64 - gridPhase, remaining);
            gridPhase = (gridPhase + chunk) % 64;
        }
        else if (remaining >= 64)
        {
            chunk = 64;
        }
        else
        {
            // Too little for a full cell: the samples are filtered now and gridPhase remembers how
            // much of the cell is used.
            chunk = remaining;
            gridPhase = chunk;
        }

        processSummedChunk (buffer, position, chunk);
        position += chunk;
        remaining -= chunk;
    }

    // One display refresh for the call: the pending event carries no more than that.
    postDisplayUpdate();

    // The test sees the count before the decrement: 2 filters this call and the next, and 1 ends
    // after this one. Setting 0 keeps the counter from running below zero while monophonic
    // rendering goes on.
    if (tailCounter-- <= 1)
    {
        tailCounter = 0;
        monophonicActive.store (false, std::memory_order_relaxed);
    }
}

void PolyFilterEffect::processSummedChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const auto m = computeModulation (-1, startSample);
    // Read after computeModulation, which has just moved the glide; the division below needs the
    // very intensity that went into the offset.
    const float intensity = intensityValue;

    setChainDisplayValue (FrequencyChain, (float) m.frequencyFactor);

    // Dividing recovers the chain's own value for its display: offset 0.1 at intensity 0.5 shows
    // 0.2. At intensity 0 there is nothing to recover, and the division is skipped.
    if (intensity != 0.0f)
        setChainDisplayValue (BipolarFrequencyChain, (float) (m.bipolarOffset / (double) intensity));

    monoBank.setDisplayValues (getModulatedFrequency (m.frequencyFactor, m.bipolarOffset), (float) m.gainFactor, (float) m.qFactor);

    FilterRenderData r (buffer, startSample, numSamples);
    r.voiceIndex = -1;
    r.frequencyFactor = m.frequencyFactor;
    r.frequencyOffset = m.bipolarOffset;
    r.gainFactor = m.gainFactor;
    r.qFactor = m.qFactor;
    monoBank.process (r);
}

// Display values of the summed signal without filtering. It uses intensityValue as it is, because
// renderNextBlock has already moved the glide for this call.
void PolyFilterEffect::refreshSummedDisplay (int startSample) noexcept
{
    const double f = (double) getChainValue (FrequencyChain, -1, startSample);
    double b = 0.0;

    if (intensityValue != 0.0f)
        b = (double) intensityValue * (double) getChainValue (BipolarFrequencyChain, -1, startSample);

    // The display's gain comes from the gain factor the processing paths use too.
    const double gainModulation = (double) getChainValue (GainChain, -1, startSample);
    const double g = gainFactorOf ((gainModulation - 1.0) * (double) attributes.get (Gain));

    monoBank.setDisplayValues (getModulatedFrequency (f, b), (float) g, getChainValue (ResonanceChain, -1, startSample));
    setChainDisplayValue (FrequencyChain, (float) f);

    if (intensityValue != 0.0f)
        setChainDisplayValue (BipolarFrequencyChain, (float) (b / (double) intensityValue));
}

void PolyFilterEffect::startVoice (int voiceIndex, const KobuEvent& e)
{
    BuiltInEffect<VoiceEffectProcessor>::startVoice (voiceIndex, e);

    polyBank.reset (voiceIndex);

    // The shared filter is cleared only when it was idle. While it still sounds, a reset would cut
    // into the notes or the tail running through it.
    if (! polyphonic.load() && ! monophonicActive.load())
    {
        monoBank.reset (-1);
        tailCounter = monophonicTailLength;
    }

    // Has to follow the test above, which would otherwise never find the filter idle.
    monophonicActive.store (true);
}

//==============================================================================
void PolyFilterEffect::updatePolyphonicMode()
{
    updatePolyphonicMode (nullptr);
}

void PolyFilterEffect::processorChanged (EventType type, Processor* p)
{
    // A removal is told before the modulator leaves its chain's lists: it no longer counts.
    updatePolyphonicMode (type == ProcessorRemoved ? p : nullptr);
}

// A modulator counts when it works per voice, its chain isn't bypassed and it isn't the one
// leaving. With nullptr for leaving, no entry is left out.
void PolyFilterEffect::updatePolyphonicMode (const Processor* leaving)
{
    bool poly = false;

    for (auto* r : modChains)
    {
        auto* chain = r->getChain();

        if (chain->isBypassed())
            continue;

        const auto& h = chain->getModulatorChainHandler();

        for (auto* m : h.voiceStartsInUse)
            poly = poly || static_cast<const Processor*> (m) != leaving;

        for (auto* m : h.polyEnvelopesInUse)
            poly = poly || static_cast<const Processor*> (m) != leaving;
    }

    if (poly == polyphonic.load())
        return;

    // The flag is stored before the loop because setInternalAttribute reads it to decide whether
    // polyBank gets the value. Switching to polyphonic thus brings that bank up to date with
    // changes it missed.
    polyphonic.store (poly);

    for (int index : { (int) Frequency, (int) Q, (int) Gain, (int) Mode })
        setInternalAttribute (index, attributes.get (index));
}

FilterDataObject::CoefficientData PolyFilterEffect::getDisplayCoefficients() const
{
    // Walks up the parents to the nearest sound generator and keeps it, so later calls skip the
    // search; while none is found, each call looks again.
    if (parentSoundGenerator == nullptr)
    {
        for (auto* p = ProcessorHelpers::findParentProcessor (const_cast<PolyFilterEffect*> (this)); p != nullptr;
             p = ProcessorHelpers::findParentProcessor (p))
        {
            if (dynamic_cast<ModulatedSoundGenerator*> (p) != nullptr)
            {
                parentSoundGenerator = p;
                break;
            }
        }
    }

    const FilterBank* bank = &monoBank;

    if (auto* generator = dynamic_cast<ModulatedSoundGenerator*> (parentSoundGenerator.get()))
    {
        const int lastVoice = modChains[GainChain].getChain()->getLastStartedVoice();

        // The voice filter is shown only in polyphonic mode, with a voice started and some still
        // active; in all other cases the curve comes from monoBank.
        if (polyphonic.load() && lastVoice >= 0 && generator->getNumActiveVoices() > 0)
        {
            // Tells applyEffect which voice is to write the display values from its next span on.
            const_cast<FilterBank&> (polyBank).setDisplayVoice (lastVoice);
            bank = &polyBank;
        }
    }

    // The display frequency already includes its modulation, whereas Q and gain are stored as
    // factors and still need multiplying by the bank's own settings.
    return FilterBank::getDisplayCoefficients (bank->getMode(), (double) bank->getDisplayFrequency(),
                                               bank->getQ() * (double) bank->getDisplayQFactor(),
                                               bank->getGain() * (double) bank->getDisplayGainFactor(),
                                               bank->getSampleRate());
}

bool PolyFilterEffect::fillCoefficientData (FilterDataObject::CoefficientData& d) const
{
    d = getDisplayCoefficients();
    return true;
}

} // namespace kobu
