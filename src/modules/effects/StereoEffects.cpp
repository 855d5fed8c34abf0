/*
 * Sets up the state of a stereo panner and a phaser: each constructor declares one modulation
 * chain, creates it, configures its record and then adds the attributes in the order of the
 * Parameters enum that indexes them.
 */
#include "modules/effects/StereoEffects.h"

#include "complexdata/ValueToTextConverter.h"

namespace kobu
{

StereoEffect::StereoEffect (MainController* mc, const juce::String& id, int numVoices)
    : BuiltInEffect<VoiceEffectProcessor> (mc, id, numVoices)
{
    modChains.addDeclaration (this, "Pan Modulation", ModulatorChainList::Kind::Normal, Modulation::Pan);
    modChains.createChains();

    auto& panRecord = modChains[0];
    panRecord.expandToAudioRate = true;
    panRecord.alwaysCopyMonophonicValues = true;

    panRecord.getChain()->setTextConverter (effectText::makeConverter (this, [] (StereoEffect& e, float v)
    {
        // The chain's value scales Pan before it is shown: 0.5 with Pan at -40 reads as a balance
        // of -20.
        return ValueToTextHelpers::balanceToText ((double) juce::roundToInt (v * e.getAttribute (Pan)));
    }));

    addAttribute ("Pan", 100.0f);
    addAttribute ("Width", 100.0f);

    addEditorStateId ("PanChainShown");
}

StereoEffect::~StereoEffect() = default;

//==============================================================================
PhaseFX::PhaseFX (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id)
{
    modChains.addDeclaration (this, "Phase Modulation", ModulatorChainList::Kind::Normal, Modulation::Combined);
    modChains.createChains();

    phaseChain = modChains.getChain (0);

    auto& record = modChains[0];
    record.expandToAudioRate = true;
    record.alwaysCopyMonophonicValues = true;
    record.clipToUnitRange = true;

    phaseChain->setTextConverter (effectText::makeConverter (this, [] (PhaseFX& e, float v)
    {
        // The modulation value moves linearly from the first frequency to the second: with 400 and
        // 1600, a value of 0.25 shows 700 Hz. If Frequency2 is the lower one, the text runs
        // downwards as the value rises.
        const float f1 = e.getAttribute (Frequency1);
        const float f2 = e.getAttribute (Frequency2);
        return ValueToTextHelpers::frequencyToText ((double) (f1 + v * (f2 - f1)));
    }));

    addAttribute ("Frequency1", 400.0f);
    addAttribute ("Frequency2", 1600.0f);
    addAttribute ("Feedback", 0.7f);
    addAttribute ("Mix", 1.0f);

    addEditorStateId ("PhaseModulationChainShown");
}

PhaseFX::~PhaseFX() = default;

} // namespace kobu
