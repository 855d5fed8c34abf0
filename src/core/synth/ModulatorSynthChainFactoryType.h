#pragma once

#include "core/modules/FactoryType.h"

namespace kobu
{

class MainController;

/** The factory of the places where sound generators are children: the synth chain (and the
    synth group) owns one.

    Its type list, by index (the index that createProcessor() takes):

    | index | type id                    | display name                 |
    |-------|----------------------------|------------------------------|
    | 0     | "StreamingSampler"         | "Sampler"                    |
    | 1     | "SineSynth"                | "Sine Wave Generator"        |
    | 2     | "SynthChain"               | "Container"                  |
    | 3     | "GlobalModulatorContainer" | "Global Modulator Container" |
    | 4     | "WaveSynth"                | "Waveform Generator"         |
    | 5     | "Noise"                    | "Noise Generator"            |
    | 6     | "WavetableSynth"           | "Wavetable Synthesiser"      |
    | 7     | "AudioLooper"              | "Audio Loop Player"          |
    | 8     | "SynthGroup"               | "Synthesiser Group"          |
    | 9     | "ScriptSynth"              | "Vantra Synthesiser"         |
    | 10    | "MacroModulationSource"    | "Macro Modulation Source"    |
    | 11    | "SendContainer"            | "Send Container"             |
    | 12    | "SilentSynth"              | "Silent Synth"               |
    | 13    | "HardcodedSynth"           | "Hardcoded Synthesiser"      |

    Every generator it creates gets the factory's voice count and the owner's main controller;
    the send container, which has no voices, is built with one.
    A type whose class this build does not contain is listed, so that stored trees and menus
    keep their positions, but creating it gives null and a console message.
*/
class ModulatorSynthChainFactoryType : public FactoryType
{
public:
    /** The positions of the type list. */
    enum SynthType
    {
        StreamingSampler = 0,
        SineSynth,
        SynthChain,
        GlobalModulatorContainer,
        WaveSynth,
        Noise,
        WavetableSynth,
        AudioLooper,
        SynthGroup,
        ScriptSynth,
        MacroModulationSource,
        SendContainer,
        SilentSynth,
        HardcodedSynth,
        numSynthTypes
    };

    /** A factory for the children of the owner (which may be null: such a factory only lists). */
    ModulatorSynthChainFactoryType (int numVoices, Processor* ownerProcessor);
    ~ModulatorSynthChainFactoryType() override;

    /** Creates the generator at the list position, or returns null (an index outside the list,
        no live owner, or a type that this build does not contain).
    */
    Processor* createProcessor (int typeIndex, const juce::String& id) override;

    /** As createProcessor(); a sampler is made with the voice amount that the state stores. */
    Processor* createProcessorForState (int typeIndex, const juce::String& id, const juce::ValueTree& state) override;

    const juce::Array<ProcessorEntry>& getTypeNames() const override     { return typeNames; }

    int getNumVoices() const noexcept                                   { return numVoices; }

private:
    Processor* create (int typeIndex, const juce::String& id, const juce::ValueTree* state);

    juce::Array<ProcessorEntry> typeNames;
    const int numVoices;

    JUCE_DECLARE_NON_COPYABLE (ModulatorSynthChainFactoryType)
};

//==============================================================================
/** The creation of the sound generator classes. It is defined beside the generators
    (modules/generators/SoundGeneratorTypes.cpp), so that the factory above knows the list
    positions but includes no concrete generator.
*/
namespace SoundGeneratorTypes
{
    /** Creates the generator of the list position with numVoices voices, or returns null
        for a type that this build does not contain. The caller owns the result. With a
        state (which is restored into the generator right after), a generator that makes
        voices of its own makes as many as the state stores rather than numVoices of them.
    */
    Processor* create (ModulatorSynthChainFactoryType::SynthType type, MainController* mc,
                       const juce::String& id, int numVoices, const juce::ValueTree* state = nullptr);
}

} // namespace kobu
