/*
 * Filters the summed signal through a single bank that the latest note-on has tuned. Events reach
 * handleKobuEvent(), which applies the band count and Q before tuning; applyEffect() then picks
 * one crossfade value per call and runs the bank with it. Both share the bank and its applied band
 * count, and the bank needs its rate from prepareToPlay() before the first note.
 */
#include "modules/effects/HarmonicMonophonicFilter.h"

#include "update/events/KobuEvent.h"
#include "core/modulation/ModulationBuffers.h"

namespace kobu
{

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

    // Matches the initial value of appliedNumBands, so the record and the bank agree from the
    // start.
    bank.setNumBands (1);
    bank.setQ (12.0);
}

HarmonicMonophonicFilter::~HarmonicMonophonicFilter() = default;

void HarmonicMonophonicFilter::setInternalAttribute (int index, float value)
{
    setHarmonicAttribute (index, value);
}

juce::ValueTree HarmonicMonophonicFilter::storeAsValueTree() const
{
    auto v = MonophonicEffectProcessor::storeAsValueTree();
    storeHarmonicState (v);
    return v;
}

void HarmonicMonophonicFilter::restoreFromValueTree (const juce::ValueTree& v)
{
    MonophonicEffectProcessor::restoreFromValueTree (v);
    restoreHarmonicState (v);
}

void HarmonicMonophonicFilter::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    BuiltInEffect<MonophonicEffectProcessor>::prepareToPlay (sampleRate, samplesPerBlock);
    bank.setSampleRate (sampleRate);
}

void HarmonicMonophonicFilter::handleKobuEvent (const KobuEvent& e)
{
    BuiltInEffect<MonophonicEffectProcessor>::handleKobuEvent (e);

    // Other events, note-offs included, leave the tuning alone, so the bank keeps ringing at the
    // last note's pitch.
    if (e.isNoteOn())
    {
        updateBank (bank, appliedNumBands);
        bank.setQ (q.load());
        bank.tune (getTunedFrequency (e));
    }
}

void HarmonicMonophonicFilter::applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const auto& record = modChains[0];
    auto* chain = record.getChain();
    float t = crossfadeValue.load (std::memory_order_relaxed);

    // A bypassed or empty chain leaves the Crossfade attribute in charge; otherwise the chain's
    // value replaces it rather than scaling it. A call starting at sample 32 reads values[4] and
    // keeps it to its end.
    if (! chain->isBypassed() && chain->hasActiveModulators().load())
    {
        if (auto* values = record.getValues())
            t = values[startSample / 8];
        else
            t = record.constantValue;
    }

    updateMixPack (t);
    updateBank (bank, appliedNumBands);
    processBank (bank, buffer, startSample, numSamples, t);
}

} // namespace kobu
