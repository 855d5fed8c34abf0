/*
 * Turns an effect type into a newly built processor, in one switch that includes the header of
 * each class it can create. The controller and the id go to each constructor unchanged, while the
 * voice count reaches only the classes that take one. A type without a processor yields a null
 * pointer.
 */
#include "core/effects/EffectProcessorChainFactoryType.h"

#include "core/effects/SendEffect.h"
#include "modules/effects/AnalyserEffect.h"
#include "modules/effects/ChorusEffect.h"
#include "modules/effects/ConvolutionEffect.h"
#include "modules/effects/CurveEq.h"
#include "modules/effects/DelayEffect.h"
#include "modules/effects/DynamicsEffect.h"
#include "modules/effects/EmptyFX.h"
#include "modules/effects/GainEffect.h"
#include "modules/effects/HarmonicFilter.h"
#include "modules/effects/HarmonicMonophonicFilter.h"
#include "modules/effects/MidiMetronome.h"
#include "modules/effects/NoiseGrainPlayer.h"
#include "modules/effects/PolyFilterEffect.h"
#include "modules/effects/PolyshapeFX.h"
#include "modules/effects/RouteEffect.h"
#include "modules/effects/SaturatorEffect.h"
#include "modules/effects/ShapeFX.h"
#include "modules/effects/SimpleReverbEffect.h"
#include "modules/effects/SlotFX.h"
#include "modules/effects/PhaseFX.h"
#include "modules/effects/StereoEffect.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "scripting/processors/ScriptEffects.h"

namespace kobu
{

// The object is created with new and no pointer to it is kept here, so the caller takes over
// ownership and has to delete it or hand it to an owner.
Processor* EffectTypes::create (EffectProcessorChainFactoryType::EffectType type, MainController* mc,
                                const juce::String& id, int numVoices)
{
    using Type = EffectProcessorChainFactoryType;

    // There is no default case, so a compiler that checks switches over enums can point out a
    // newly added type that has no line here.
    switch (type)
    {
        case Type::PolyphonicFilter:        return new PolyFilterEffect (mc, id, numVoices);
        case Type::HarmonicFilter:          return new kobu::HarmonicFilter (mc, id, numVoices);
        // The voice count is dropped for this type, whereas HarmonicFilter above receives it: a
        // request with 8 voices builds an 8-voice filter there and a filter without a voice count
        // here.
        case Type::HarmonicFilterMono:      return new HarmonicMonophonicFilter (mc, id);
        case Type::CurveEq:                 return new kobu::CurveEq (mc, id);
        case Type::StereoEffect:            return new kobu::StereoEffect (mc, id, numVoices);
        case Type::SimpleReverb:            return new SimpleReverbEffect (mc, id);
        case Type::SimpleGain:              return new GainEffect (mc, id);
        case Type::Convolution:             return new ConvolutionEffect (mc, id);
        case Type::Delay:                   return new DelayEffect (mc, id);
        case Type::Chorus:                  return new ChorusEffect (mc, id);
        case Type::Phaser:                  return new PhaseFX (mc, id);
        case Type::RouteFX:                 return new RouteEffect (mc, id);
        case Type::SendFX:                  return new SendEffect (mc, id);
        case Type::Saturation:              return new SaturatorEffect (mc, id);
        case Type::ScriptFxProcessor:       return new JavascriptMasterEffect (mc, id);
        // The script and hardcoded effects come as pairs, and only the polyphonic one of each pair
        // is given the voice count.
        case Type::PolyScriptFxProcessor:   return new JavascriptPolyphonicEffect (mc, id, numVoices);
        case Type::SlotFX:                  return new kobu::SlotFX (mc, id);
        case Type::EmptyFX:                 return new kobu::EmptyFX (mc, id);
        case Type::Dynamics:                return new DynamicsEffect (mc, id);
        case Type::AnalyserEffect:          return new kobu::AnalyserEffect (mc, id);
        case Type::ShapeFX:                 return new kobu::ShapeFX (mc, id);
        case Type::PolyshapeFX:             return new kobu::PolyshapeFX (mc, id, numVoices);
        case Type::HardcodedMasterFX:       return new kobu::HardcodedMasterFX (mc, id);
        case Type::HardcodedPolyphonicFX:   return new kobu::HardcodedPolyphonicFX (mc, id, numVoices);
        case Type::MidiMetronome:           return new kobu::MidiMetronome (mc, id);
        case Type::NoiseGrainPlayer:        return new kobu::NoiseGrainPlayer (mc, id, numVoices);
        // This enumerator is the count of the types and not an effect. It is listed to complete
        // the switch.
        case Type::numEffectTypes:          break;
    }

    // Also reached by a number cast to the enum that matches no enumerator, so callers that
    // convert stored or user input must check for null.
    return nullptr;
}

} // namespace kobu
