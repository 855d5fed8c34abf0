#include "modules/effects/NoiseGrainPlayer.h"

namespace kobu
{

NoiseGrainPlayer::NoiseGrainPlayer (MainController* mc, const juce::String& id, int numVoices)
    : BuiltInEffect<VoiceEffectProcessor> (mc, id, numVoices),
      ProcessorWithSingleStaticExternalData (mc, DataType::AudioFile, 1)
{
    if (auto* source = getAudioFile (0))
        source->addEventListener (this);

    modChains.addDeclaration (this, "Table Index Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.addDeclaration (this, "Table Index Bipolar", ModulatorChainList::Kind::Normal, Modulation::Offset);
    modChains.createChains();

    modChains[1].includeMonophonicValues = true;

    addAttribute ("Position", 0.0f);
    addAttribute ("Mix", 1.0f);
    addAttribute ("WhiteNoise", 0.0f);
    addAttribute ("GrainSize", 6.0f);
}

NoiseGrainPlayer::~NoiseGrainPlayer()
{
    if (auto* source = getAudioFile (0))
        source->removeEventListener (this);
}

} // namespace kobu
