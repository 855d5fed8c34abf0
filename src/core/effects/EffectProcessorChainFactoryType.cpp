/*
 * Keeps an ordered table of effect types and turns a position in it into a new module. The
 * constructor fills the table, callers look up a position by type id, and createProcessor() passes
 * that position to EffectTypes::create(). Table rows and EffectType values are tied together
 * purely by their order.
 */
#include "core/effects/EffectProcessorChainFactoryType.h"

#include "core/modules/Processor.h"

namespace kobu
{

// The voice count is clamped before it is stored: a request for 300 voices is kept as 256, a
// negative one as 0.
EffectProcessorChainFactoryType::EffectProcessorChainFactoryType (int voices, Processor* ownerProcessor)
    : FactoryType (ownerProcessor),
      numVoices (juce::jlimit (0, 256, voices))
{
    fillTypeNameList();
}

EffectProcessorChainFactoryType::~EffectProcessorChainFactoryType()
{
    typeNames.clear();
}

// Row n must match the EffectType of value n: "SimpleGain" is the seventh row and
// EffectType::SimpleGain is 6. Rows are appended, so a second call would repeat the whole list
// behind the first.
void EffectProcessorChainFactoryType::fillTypeNameList()
{
    // The order is the stored type index of every effect: never reorder or rename. The slot
    // for compiled master networks has blanks in its type id, unlike every other entry.
    typeNames.add ({ "PolyphonicFilter", "Filter" });
    typeNames.add ({ "HarmonicFilter", "Harmonic Filter" });
    typeNames.add ({ "HarmonicFilterMono", "Harmonic Filter Monophonic" });
    typeNames.add ({ "CurveEq", "Vodavozura EQ" });
    typeNames.add ({ "StereoFX", "Stereo FX" });
    typeNames.add ({ "SimpleReverb", "Simple Reverb" });
    typeNames.add ({ "SimpleGain", "Simple Gain" });
    typeNames.add ({ "Convolution", "Convolution Reverb" });
    typeNames.add ({ "Delay", "Delay" });
    typeNames.add ({ "Chorus", "Chorus" });
    typeNames.add ({ "PhaseFX", "Phase FX" });
    typeNames.add ({ "RouteFX", "Routing Matrix" });
    typeNames.add ({ "SendFX", "Send Effect" });
    typeNames.add ({ "Saturator", "Saturator" });
    typeNames.add ({ "ScriptFX", "Script FX" });
    typeNames.add ({ "PolyScriptFX", "Polyphonic Script FX" });
    typeNames.add ({ "SlotFX", "Effect Slot" });
    typeNames.add ({ "EmptyFX", "Empty" });
    typeNames.add ({ "Dynamics", "Dynamics" });
    typeNames.add ({ "Analyser", "Analyser" });
    typeNames.add ({ "ShapeFX", "Shape FX" });
    typeNames.add ({ "PolyshapeFX", "Polyshape FX" });
    typeNames.add ({ "Hardcoded Master FX", "HardcodedMasterFX" });
    typeNames.add ({ "HardcodedPolyphonicFX", "Hardcoded Polyphonic FX" });
    typeNames.add ({ "MidiMetronome", "MidiMetronome" });
    typeNames.add ({ "NoiseGrainPlayer", "Noise Grain Player" });
}

Processor* EffectProcessorChainFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    auto* ownerModule = getOwnerProcessor();

    // The range check guards the cast below: -1 and 26 (numEffectTypes) both give null, 25 is the
    // last position that creates an effect.
    if (ownerModule == nullptr || ! juce::isPositiveAndBelow (typeIndex, (int) numEffectTypes))
        return nullptr;

    return EffectTypes::create ((EffectType) typeIndex, ownerModule->getMainController(), id, numVoices);
}

} // namespace kobu
