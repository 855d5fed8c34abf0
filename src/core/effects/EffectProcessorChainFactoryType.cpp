#include "core/effects/EffectProcessorChainFactoryType.h"

#include "core/effects/SendEffect.h"
#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"
#include "modules/effects/DelayEffect.h"
#include "modules/effects/DynamicsEffect.h"
#include "modules/effects/FilterEffects.h"
#include "modules/effects/GainEffect.h"
#include "modules/effects/NoiseGrainPlayer.h"
#include "modules/effects/ReverbEffects.h"
#include "modules/effects/ShapeEffects.h"
#include "modules/effects/SlotFX.h"
#include "modules/effects/StereoEffects.h"
#include "modules/effects/UtilityEffects.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "scripting/processors/ScriptEffects.h"

namespace kobu
{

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

    if (ownerModule == nullptr || ! juce::isPositiveAndBelow (typeIndex, (int) numEffectTypes))
        return nullptr;

    auto* mc = ownerModule->getMainController();

    switch ((EffectType) typeIndex)
    {
        case PolyphonicFilter:      return new PolyFilterEffect (mc, id, numVoices);
        case HarmonicFilter:        return new kobu::HarmonicFilter (mc, id, numVoices);
        case HarmonicFilterMono:    return new HarmonicMonophonicFilter (mc, id);
        case CurveEq:               return new kobu::CurveEq (mc, id);
        case StereoEffect:          return new kobu::StereoEffect (mc, id, numVoices);
        case SimpleReverb:          return new SimpleReverbEffect (mc, id);
        case SimpleGain:            return new GainEffect (mc, id);
        case Convolution:           return new ConvolutionEffect (mc, id);
        case Delay:                 return new DelayEffect (mc, id);
        case Chorus:                return new ChorusEffect (mc, id);
        case Phaser:                return new PhaseFX (mc, id);
        case RouteFX:               return new RouteEffect (mc, id);
        case SendFX:                return new SendEffect (mc, id);
        case Saturation:            return new SaturatorEffect (mc, id);
        case ScriptFxProcessor:     return new JavascriptMasterEffect (mc, id);
        case PolyScriptFxProcessor: return new JavascriptPolyphonicEffect (mc, id, numVoices);
        case SlotFX:                return new kobu::SlotFX (mc, id);
        case EmptyFX:               return new kobu::EmptyFX (mc, id);
        case Dynamics:              return new DynamicsEffect (mc, id);
        case AnalyserEffect:        return new kobu::AnalyserEffect (mc, id);
        case ShapeFX:               return new kobu::ShapeFX (mc, id);
        case PolyshapeFX:           return new kobu::PolyshapeFX (mc, id, numVoices);
        case HardcodedMasterFX:     return new kobu::HardcodedMasterFX (mc, id);
        case HardcodedPolyphonicFX: return new kobu::HardcodedPolyphonicFX (mc, id, numVoices);
        case MidiMetronome:         return new kobu::MidiMetronome (mc, id);
        case NoiseGrainPlayer:      return new kobu::NoiseGrainPlayer (mc, id, numVoices);
        case numEffectTypes:        break;
    }

    return nullptr;
}

} // namespace kobu
