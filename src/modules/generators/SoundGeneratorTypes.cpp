/*
 * Turns a generator type into a newly allocated processor of the matching class. The type alone
 * picks the class, and the id and controller are passed on to whichever constructor is chosen.
 */
#include "core/synth/ModulatorSynthChainFactoryType.h"

#include "core/effects/SendContainer.h"
#include "core/synth/ModulatorSynthChain.h"
#include "core/synth/ModulatorSynthGroup.h"
#include "modules/generators/AudioLooper.h"
#include "modules/generators/GlobalModulatorContainer.h"
#include "modules/generators/HardcodedSynthesiser.h"
#include "modules/generators/JavascriptSynthesiser.h"
#include "modules/generators/MacroModulationSource.h"
#include "modules/generators/NoiseSynth.h"
#include "modules/generators/SilentSynth.h"
#include "modules/generators/SineSynth.h"
#include "modules/generators/WaveSynth.h"
#include "modules/generators/WavetableSynth.h"
#include "modules/sampler/ModulatorSampler.h"

namespace kobu
{

// Keeps no reference to the new object, so the caller has to take charge of the returned pointer.
// The state may be null, and it is read for the sampler only; it is not restored into the
// processor here.
Processor* SoundGeneratorTypes::create (ModulatorSynthChainFactoryType::SynthType type, MainController* mc,
                                        const juce::String& id, int numVoices, const juce::ValueTree* state)
{
    using Type = ModulatorSynthChainFactoryType;

    switch (type)
    {
        // The sampler receives its stored voice amount at construction, in addition to numVoices;
        // -1 is passed when there is no state to read it from.
        case Type::StreamingSampler: return new kobu::ModulatorSampler (mc, id, numVoices,
                                                                        state != nullptr ? ModulatorSampler::getStoredVoiceAmount (*state) : -1);
        case Type::SineSynth:       return new kobu::SineSynth (mc, id, numVoices);
        case Type::SynthChain:      return new ModulatorSynthChain (mc, id, numVoices);
        case Type::SynthGroup:      return new ModulatorSynthGroup (mc, id, numVoices);
        case Type::GlobalModulatorContainer: return new kobu::GlobalModulatorContainer (mc, id, numVoices);
        case Type::Noise:           return new NoiseSynth (mc, id, numVoices);
        // This constructor takes no voice count, so numVoices has no effect for this type.
        case Type::SendContainer:   return new kobu::SendContainer (mc, id);
        case Type::SilentSynth:     return new kobu::SilentSynth (mc, id, numVoices);
        case Type::HardcodedSynth:  return new HardcodedSynthesiser (mc, id, numVoices);
        case Type::MacroModulationSource: return new kobu::MacroModulationSource (mc, id, numVoices);
        case Type::ScriptSynth:     return new JavascriptSynthesiser (mc, id, numVoices);
        case Type::WaveSynth:       return new kobu::WaveSynth (mc, id, numVoices);
        case Type::WavetableSynth:  return new kobu::WavetableSynth (mc, id, numVoices);
        case Type::AudioLooper:     return new kobu::AudioLooper (mc, id, numVoices);
        default:                    break;
    }

    // Reached for a type without a case above, so callers must check for null.
    return nullptr;
}

} // namespace kobu
