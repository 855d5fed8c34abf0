/*
 * Builds the initial state of two wave shapers that leave the audio untouched: attributes,
 * modulation chains and the table of slot names. Both get their names from the same helper, which
 * spreads a sparse list over a fixed number of slots. The whole-buffer shaper also turns its mix
 * into a pair of gain targets.
 */
#include "modules/effects/ShapeEffects.h"

namespace kobu
{

juce::StringArray ShaperSlots::create (std::initializer_list<std::pair<int, const char*>> names)
{
    juce::StringArray slots;

    // Every slot must exist before the names go in: StringArray::set appends when the index lies
    // past the end, so "Curve" for slot 32 would land in the wrong place.
    for (int i = 0; i < numSlots; ++i)
        slots.add ("unused");

    // Since each name carries its slot number, the order of the list does not matter.
    for (const auto& n : names)
        slots.set (n.first, n.second);

    return slots;
}

//==============================================================================
ShapeFX::ShapeFX (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id),
      LookupTableProcessor (mc, 1),
      slotNames (ShaperSlots::create ({ { 1, "Linear" }, { 2, "Atan" }, { 3, "Tanh" }, { 4, "Sin" }, { 5, "Asinh" },
                                        { 6, "Saturate" }, { 7, "Square" }, { 8, "SquareRoot" }, { 32, "Curve" } }))
{
    modChains.createChains();

    addAttribute ("BiasLeft", 0.0f);
    addAttribute ("BiasRight", 0.0f);
    addAttribute ("HighPass", 20.0f);
    addAttribute ("LowPass", 20000.0f);
    addAttribute ("Mode", 1.0f);
    addAttribute ("Oversampling", 1.0f);
    addAttribute ("Gain", 0.0f);
    addAttribute ("Reduce", 0.0f);
    addAttribute ("Autogain", 1.0f);
    addAttribute ("LimitInput", 1.0f);
    addAttribute ("Drive", 0.0f);
    addAttribute ("Mix", 1.0f);
    addAttribute ("BypassFilters", 0.0f);

    updateMix();
}

ShapeFX::~ShapeFX() = default;

void ShapeFX::setInternalAttribute (int index, float value)
{
    // Stored before updateMix, which reads the mix back from the attribute.
    BuiltInEffect<MasterEffectProcessor>::setInternalAttribute (index, value);

    if (index == Mix)
        updateMix();
}

// The two targets add up to 1: a mix of 0.3 gives 0.3 wet and 0.7 dry.
void ShapeFX::updateMix()
{
    const float mix = getAttribute (Mix);
    wetGain.setTargetValue (mix);
    dryGain.setTargetValue (1.0f - mix);
}

//==============================================================================
PolyshapeFX::PolyshapeFX (MainController* mc, const juce::String& id, int numVoices)
    : BuiltInEffect<VoiceEffectProcessor> (mc, id, numVoices),
      ProcessorWithStaticExternalData (mc, 2, 0),
      slotNames (ShaperSlots::create ({ { 1, "Linear" }, { 2, "Atan" }, { 4, "Sin" }, { 9, "TanCos" }, { 5, "Asinh" },
                                        { 10, "Chebichev1" }, { 11, "Chebichev2" }, { 12, "Chebichev3" },
                                        { 32, "Curve" }, { 33, "Asymetrical Curve" } }))
{
    modChains.addDeclaration (this, "Drive Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.createChains();

    // Record 0 belongs to the drive chain declared above, the only declaration here.
    modChains[0].expandToAudioRate = true;

    addAttribute ("Drive", 0.0f);
    addAttribute ("Mode", 1.0f);
    addAttribute ("Oversampling", 0.0f);
    addAttribute ("Bias", 0.0f);
}

PolyshapeFX::~PolyshapeFX() = default;

} // namespace kobu
