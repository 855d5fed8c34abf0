/*
 * Lists the sound generators a synth chain can offer and builds one from its index in that list.
 * Both creation calls end in one shared method, which checks the index and the owner, then hands
 * on the voice count kept from construction. A null result means that nothing was created.
 */
#include "core/synth/ModulatorSynthChainFactoryType.h"

#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"

namespace kobu
{

ModulatorSynthChainFactoryType::ModulatorSynthChainFactoryType (int voices, Processor* ownerProcessor)
    : FactoryType (ownerProcessor),
      numVoices (voices)
{
    // The order matters: create() uses one index both for this list and for the SynthType cast, so
    // index 2 has to mean SynthChain in both.
    typeNames.add ({ "StreamingSampler", "Sampler" });
    typeNames.add ({ "SineSynth", "Sine Wave Generator" });
    typeNames.add ({ "SynthChain", "Container" });
    typeNames.add ({ "GlobalModulatorContainer", "Global Modulator Container" });
    typeNames.add ({ "WaveSynth", "Waveform Generator" });
    typeNames.add ({ "Noise", "Noise Generator" });
    typeNames.add ({ "WavetableSynth", "Wavetable Synthesiser" });
    typeNames.add ({ "AudioLooper", "Audio Loop Player" });
    typeNames.add ({ "SynthGroup", "Synthesiser Group" });
    typeNames.add ({ "ScriptSynth", "Vantra Synthesiser" });
    typeNames.add ({ "MacroModulationSource", "Macro Modulation Source" });
    typeNames.add ({ "SendContainer", "Send Container" });
    typeNames.add ({ "SilentSynth", "Silent Synth" });
    typeNames.add ({ "HardcodedSynth", "Hardcoded Synthesiser" });
}

ModulatorSynthChainFactoryType::~ModulatorSynthChainFactoryType() = default;

Processor* ModulatorSynthChainFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    return create (typeIndex, id, nullptr);
}

Processor* ModulatorSynthChainFactoryType::createProcessorForState (int typeIndex, const juce::String& id, const juce::ValueTree& state)
{
    return create (typeIndex, id, &state);
}

Processor* ModulatorSynthChainFactoryType::create (int typeIndex, const juce::String& id, const juce::ValueTree* state)
{
    // The unsigned casts fold both bounds into one test: -1 turns into a huge value and fails like
    // an index past the end.
    if ((unsigned int) typeIndex >= (unsigned int) numSynthTypes)
        return nullptr;

    auto* ownerProcessor = getOwnerProcessor();

    if (ownerProcessor == nullptr)
        return nullptr;

    auto* mc = ownerProcessor->getMainController();

    if (auto* created = SoundGeneratorTypes::create ((SynthType) typeIndex, mc, id, numVoices, state))
        return created;

    // Reached only when a valid index yielded no object; the two earlier null returns leave no
    // console message.
    mc->getConsoleHandler().addConsoleMessage ("The sound generator " + id + " can't be created: the type "
                                                   + typeNames[typeIndex].type.toString() + " is not part of this build.",
                                               MainController::CodeHandler::Error, ownerProcessor);
    return nullptr;
}

} // namespace kobu
