/*
 * Gives each voice its own filter bank and feeds it the inherited attributes and the crossfade
 * chain. A voice start brings the bank's band count and Q up to date and then tunes it; every
 * rendered span applies the band count again, takes one crossfade value and passes both on to the
 * shared processing. The banks and their applied band counts are parallel arrays under one index,
 * and prepareToPlay() has to set the rate before a voice is tuned.
 */
#include "modules/effects/HarmonicFilter.h"

#include "core/modulation/ModulationBuffers.h"

namespace kobu
{

namespace harmonicFilterHelpers
{
    /** The crossfade of a span: the chain's value while it has a modulator, else the attribute. */
    inline float getCrossfade (const ModulatorChain::ModulationBuffers& r, int startSample, float attributeValue) noexcept
    {
        auto* chain = r.getChain();

        if (chain->isBypassed() || ! chain->hasActiveModulators().load())
            return attributeValue;

        // The array is indexed in steps of 8 samples: a span that starts at sample 64 reads
        // values[8], and that one value holds for the whole span.
        if (auto* values = r.getValues())
            return values[startSample / 8];

        return r.constantValue;
    }
}

HarmonicFilter::HarmonicFilter (MainController* mc, const juce::String& id, int numVoices)
    : BuiltInEffect<VoiceEffectProcessor> (mc, id, numVoices),
      BaseHarmonicFilter (mc),
      numVoiceBanks (juce::jlimit (0, 256, numVoices)),
      banks (new HarmonicBank[(size_t) numVoiceBanks + 1]),
      appliedNumBands (new int[(size_t) numVoiceBanks + 1])
{
    modChains.addDeclaration (this, "X-Fade Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.createChains();

    addAttribute ("NumFilterBands", 1.0f);
    addAttribute ("QFactor", 12.0f);
    addAttribute ("Crossfade", 0.5f);
    addAttribute ("SemiToneTranspose", 0.0f);

    addEditorStateId ("XFadeChainShown");

    for (int i = 0; i <= numVoiceBanks; ++i)
    {
        // new int[] leaves its entries uninitialised, so each applied count is written here
        // together with the band count its bank really has.
        banks[i].setNumBands (1);
        banks[i].setQ (12.0);
        appliedNumBands[i] = 1;
    }
}

HarmonicFilter::~HarmonicFilter() = default;

HarmonicBank& HarmonicFilter::getBank (int voiceIndex) noexcept
{
    // With 300 voices there are 256 banks, so voice 299 gets banks[256], the spare; a negative
    // index lands there too.
    return banks[juce::isPositiveAndBelow (voiceIndex, numVoiceBanks) ? voiceIndex : numVoiceBanks];
}

void HarmonicFilter::setInternalAttribute (int index, float value)
{
    setHarmonicAttribute (index, value);
}

juce::ValueTree HarmonicFilter::storeAsValueTree() const
{
    auto v = VoiceEffectProcessor::storeAsValueTree();
    storeHarmonicState (v);
    return v;
}

void HarmonicFilter::restoreFromValueTree (const juce::ValueTree& v)
{
    VoiceEffectProcessor::restoreFromValueTree (v);
    restoreHarmonicState (v);
}

void HarmonicFilter::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    BuiltInEffect<VoiceEffectProcessor>::prepareToPlay (sampleRate, samplesPerBlock);

    // The spare bank too: voices beyond the count are filtered at the same rate.
    for (int i = 0; i <= numVoiceBanks; ++i)
        banks[i].setSampleRate (sampleRate);
}

void HarmonicFilter::startVoice (int voiceIndex, const KobuEvent& e)
{
    BuiltInEffect<VoiceEffectProcessor>::startVoice (voiceIndex, e);

    const int index = juce::isPositiveAndBelow (voiceIndex, numVoiceBanks) ? voiceIndex : numVoiceBanks;
    auto& bank = banks[index];
    // The band count and Q go first: tune() places no more bands than the bank has, and a new Q
    // counts only from the next tuning.
    updateBank (bank, appliedNumBands[index]);
    bank.setQ (q.load());
    bank.tune (getTunedFrequency (e));
}

void HarmonicFilter::applyEffect (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const auto& record = modChains[0];
    const float t = harmonicFilterHelpers::getCrossfade (record, startSample, crossfadeValue.load (std::memory_order_relaxed));

    // Sounding voices can have different crossfades, so only the last started one updates the mix
    // pack.
    if (voiceIndex == record.getChain()->getLastStartedVoice())
        updateMixPack (t);

    const int index = juce::isPositiveAndBelow (voiceIndex, numVoiceBanks) ? voiceIndex : numVoiceBanks;
    auto& bank = banks[index];
    updateBank (bank, appliedNumBands[index]);
    processBank (bank, buffer, startSample, numSamples, t);
}

} // namespace kobu
