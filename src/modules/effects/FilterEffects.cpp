/*
 * Sets up the filter effects and checks the attributes they are given. The constructors declare
 * modulation chains where the effect has its own, have them created and register attributes with
 * their defaults. Later changes pass through setInternalAttribute(), where PolyFilterEffect
 * refuses unfit Quality values and both harmonic filters round and limit their band count before
 * the base class gets it. The harmonic filters share BaseHarmonicFilter, whose slider packs have
 * to be resized whenever the band count changes.
 */
#include "modules/effects/FilterEffects.h"

#include "ui/complexdata/ValueToTextConverter.h"

namespace kobu
{

FilterEffect::FilterEffect (MainController* mc)
    : ProcessorWithSingleStaticExternalData (mc, DataType::FilterCoefficients, 1)
{
}

FilterEffect::~FilterEffect() = default;

//==============================================================================
PolyFilterEffect::PolyFilterEffect (MainController* mc, const juce::String& id, int numVoices)
    : BuiltInEffect<VoiceEffectProcessor> (mc, id, numVoices),
      FilterEffect (mc)
{
    modChains.addDeclaration (this, "Frequency Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.addDeclaration (this, "Gain Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.addDeclaration (this, "Bipolar Freq Modulation", ModulatorChainList::Kind::Normal, Modulation::Offset);
    modChains.addDeclaration (this, "Q Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    // The declarations have to come first: the loop and the getChain() calls below work on the
    // chains created here.
    modChains.createChains();

    // The destructor removes this listener again, so that no handler keeps a pointer to a
    // destroyed effect.
    for (auto* r : modChains)
        r->getChain()->getHandler()->addListener (this);

    auto frequencyText = effectText::makeConverter (this, [] (PolyFilterEffect& e, float v)
    {
        // Maps 0 ... 1 onto 20 Hz ... the Frequency attribute, which is read at each call: with
        // Frequency at 20000, a value of 0.5 gives 0.5 * 19980 + 20 = 10010 Hz.
        return ValueToTextHelpers::frequencyToText ((double) (v * (e.getAttribute (Frequency) - 20.0f) + 20.0f));
    });

    modChains.getChain (FrequencyChain)->setTextConverter (frequencyText);
    modChains.getChain (BipolarFrequencyChain)->setTextConverter (frequencyText);

    modChains.getChain (GainChain)->setTextConverter (effectText::makeConverter (this, [] (PolyFilterEffect& e, float v)
    {
        // The middle value 0.5 stands for no change: with Gain at 12, 0.75 gives 6.0 dB and 0
        // gives -12.0 dB.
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

    if (auto* data = getFilterData (0))
        attachToData (data);
}

PolyFilterEffect::~PolyFilterEffect()
{
    for (auto* r : modChains)
        r->getChain()->getHandler()->removeListener (this);
}

void PolyFilterEffect::setInternalAttribute (int index, float value)
{
    // The whole condition is negated so that NaN is refused too, and the lower limit keeps out 0,
    // which isPowerOfTwo() accepts. 256 passes, while 200 returns here and the old value stays.
    if (index == Quality && ! (value >= 1.0f && juce::isPowerOfTwo (juce::roundToInt (value))))
        return;

    BuiltInEffect<VoiceEffectProcessor>::setInternalAttribute (index, value);
}

juce::IIRCoefficients PolyFilterEffect::getCoefficients (int) const
{
    // The coefficients of a filter that passes its input unchanged: the first of the numerator and
    // of the denominator are 1, the rest 0.
    return juce::IIRCoefficients (1.0, 0.0, 0.0, 1.0, 0.0, 0.0);
}

//==============================================================================
BaseHarmonicFilter::BaseHarmonicFilter (MainController* mc)
    : SliderPackProcessor (mc, numSliderPacks)
{
    for (int i = 0; i < numSliderPacks; ++i)
        packs[i] = getSliderPack (i);
}

BaseHarmonicFilter::~BaseHarmonicFilter() = default;

// Expects the position 0 ... 4 from positionForAttribute(), not the attribute's value, which is
// one higher.
void BaseHarmonicFilter::setupSliderPacks (int bandCountPosition)
{
    for (auto* p : packs)
    {
        if (p == nullptr)
            continue;

        p->setRange (-24.0, 24.0, 0.1);
        p->setNumSliders (getNumBandsForPosition (bandCountPosition));
    }
}

namespace harmonicFilterHelpers
{
    /** The band-count position of a NumFilterBands value (1 to 5). */
    int positionForAttribute (float value) noexcept
    {
        // Rounds before limiting: 2.6 gives position 2, 0 gives 0 and 9 gives 4.
        return juce::jlimit (0, 4, juce::roundToInt (value) - 1);
    }
} // namespace harmonicFilterHelpers

//==============================================================================
HarmonicFilter::HarmonicFilter (MainController* mc, const juce::String& id, int numVoices)
    : BuiltInEffect<VoiceEffectProcessor> (mc, id, numVoices),
      BaseHarmonicFilter (mc),
      numVoiceBanks (juce::jlimit (0, 256, numVoices))
{
    modChains.addDeclaration (this, "X-Fade Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.createChains();

    addAttribute ("NumFilterBands", 1.0f);
    addAttribute ("QFactor", 12.0f);
    addAttribute ("Crossfade", 0.5f);
    addAttribute ("SemiToneTranspose", 0.0f);

    addEditorStateId ("XFadeChainShown");

    // Position 0 belongs to the default NumFilterBands of 1, so the packs match the attribute from
    // the start.
    setupSliderPacks (0);
}

HarmonicFilter::~HarmonicFilter() = default;

void HarmonicFilter::setInternalAttribute (int index, float value)
{
    if (index == NumFilterBands)
    {
        const int position = harmonicFilterHelpers::positionForAttribute (value);
        // Writes the limited number back so that the attribute and the packs agree: 7 gives
        // position 4 and is passed on as 5.
        value = (float) (position + 1);
        setupSliderPacks (position);
    }

    BuiltInEffect<VoiceEffectProcessor>::setInternalAttribute (index, value);
}

//==============================================================================
HarmonicMonophonicFilter::HarmonicMonophonicFilter (MainController* mc, const juce::String& id)
    : BuiltInEffect<MonophonicEffectProcessor> (mc, id),
      BaseHarmonicFilter (mc)
{
    modChains.addDeclaration (this, "X-Fade Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.createChains();

    addEditorStateId ("XFadeChainShown");

    addAttribute ("NumFilterBands", 1.0f);
    addAttribute ("QFactor", 12.0f);
    addAttribute ("Crossfade", 0.5f);
    addAttribute ("SemiToneTranspose", 0.0f);

    setupSliderPacks (0);
}

HarmonicMonophonicFilter::~HarmonicMonophonicFilter() = default;

void HarmonicMonophonicFilter::setInternalAttribute (int index, float value)
{
    // The same mapping as in HarmonicFilter; a change to one has to be made in the other to keep
    // their band counts alike.
    if (index == NumFilterBands)
    {
        const int position = harmonicFilterHelpers::positionForAttribute (value);
        value = (float) (position + 1);
        setupSliderPacks (position);
    }

    BuiltInEffect<MonophonicEffectProcessor>::setInternalAttribute (index, value);
}

//==============================================================================
CurveEq::CurveEq (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id),
      ProcessorWithStaticExternalData (mc, 0, 0)
{
    getMatrix().setNumAllowedConnections (-1);

    modChains.createChains();

    // The names of the five parameters of a band (and the offset between bands), registered
    // for the documentation; the attribute count is five per band.
    addAttribute ("Gain", 0.0f, "The gain in decibels if supported from the filter type.");
    addAttribute ("Freq", 0.0f, "The frequency in Hz.");
    addAttribute ("Q", 0.0f, "The bandwidth of the filter if supported.");
    addAttribute ("Enabled", 0.0f, "the state of the filter band.");
    addAttribute ("Type", 0.0f, "the filter type of the filter band.");
    // Registered sixth, so its zero-based position is 5, the number of parameters per band. In
    // this order the Q of band 2 is at 2 * 5 + 2 = 12.
    addAttribute ("BandOffset", 0.0f, "the offset that can be used to get the desired formula.");
    // The count comes from getNumAttributes(), not from the names registered above, and has to fit
    // into 16 bits.
    getDispatcher().setNumAttributes ((uint16_t) getNumAttributes());

    fftBuffer = getDisplayBuffer (0);

    if (fftBuffer != nullptr)
        fftBuffer->updatePropertyObject (fftDisplayKind);
}

CurveEq::~CurveEq() = default;

} // namespace kobu
