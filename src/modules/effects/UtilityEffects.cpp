/*
 * Builds a group of small master effects and keeps their attributes in step with the values
 * derived from them. The routing and empty effects only create their chains. The saturator,
 * analyser and metronome also override attribute access, because a dry amount, a ring buffer size
 * and a linear gain are held apart from the plain attribute values. Their setters update that
 * second value and also call the base class, so a change to one must keep both.
 */
#include "modules/effects/UtilityEffects.h"

#include "core/modulation/ModulatorFactories.h"

#include <cmath>

namespace kobu
{

RouteEffect::RouteEffect (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id)
{
    modChains.createChains();
}

RouteEffect::~RouteEffect() = default;

//==============================================================================
EmptyFX::EmptyFX (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id)
{
    modChains.createChains();
}

EmptyFX::~EmptyFX() = default;

//==============================================================================
SaturatorEffect::SaturatorEffect (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id)
{
    modChains.addDeclaration (this, "Saturation Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.createChains();

    // The chain can be fetched only once createChains() has run; the pointer is used again below
    // to limit which modulators it accepts.
    saturationChain = modChains.getChain (0);

    auto& record = modChains[0];
    record.expandToAudioRate = true;
    record.alwaysCopyMonophonicValues = true;

    addAttribute ("Saturation", 0.0f);
    addAttribute ("WetAmount", 1.0f);
    addAttribute ("PreGain", 0.0f);
    addAttribute ("PostGain", 0.0f);

    addEditorStateId ("SaturationChainShown");

    // Only time-variant modulators shape the saturation.
    saturationChain->setFactoryType (new TimeVariantModulatorFactoryType (Modulation::Gain, this));
}

SaturatorEffect::~SaturatorEffect() = default;

void SaturatorEffect::setInternalAttribute (int index, float value)
{
    BuiltInEffect<MasterEffectProcessor>::setInternalAttribute (index, value);

    // Dry and wet always add up to 1 after a change: a WetAmount of 0.3 stores a dry amount of
    // 0.7.
    if (index == WetAmount)
        dryAmount.store (1.0f - value);
}

//==============================================================================
AnalyserEffect::AnalyserEffect (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id),
      ProcessorWithStaticExternalData (mc, 0, 0)
{
    modChains.createChains();

    addAttribute ("PreviewType", 1.0f, "The index of the visualisation type.");
    addAttribute ("BufferSize", (float) SimpleRingBuffer::defaultRingBufferSize, "The buffer size of the internal ring buffer.");

    analyserBuffer = getDisplayBuffer (0);

    if (analyserBuffer != nullptr)
        analyserBuffer->setRingBufferSize (2, SimpleRingBuffer::defaultRingBufferSize);
}

AnalyserEffect::~AnalyserEffect() = default;

float AnalyserEffect::getAttribute (int index) const
{
    // The size is read from the ring buffer itself, so the caller sees the size in use even if a
    // requested one was not applied; without a buffer it is 0.
    if (index == BufferSize)
        return analyserBuffer != nullptr ? (float) analyserBuffer->getRingBufferSize() : 0.0f;

    return BuiltInEffect<MasterEffectProcessor>::getAttribute (index);
}

void AnalyserEffect::setInternalAttribute (int index, float value)
{
    if (index == BufferSize)
    {
        const int size = juce::roundToInt (value);

        // A value that rounds to 0 or below never reaches the ring buffer, which then keeps its
        // size: 0.4 rounds to 0 and is ignored here, 4096.4 asks for 4096.
        if (analyserBuffer != nullptr && size > 0)
            analyserBuffer->setRingBufferSize (2, size);
    }

    BuiltInEffect<MasterEffectProcessor>::setInternalAttribute (index, value);
}

//==============================================================================
MidiMetronome::MidiMetronome (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id)
{
    modChains.createChains();

    addAttribute ("Enabled", 0.0f);
    // The default is written as a gain but stored in decibels, as the attribute expects: 0.25 is
    // about -12 dB.
    addAttribute ("Volume", juce::Decibels::gainToDecibels (0.25f, -100.0f));
    addAttribute ("NoiseAmount", 0.5f);
}

MidiMetronome::~MidiMetronome() = default;

float MidiMetronome::getAttribute (int index) const
{
    // Converted back from the gain, with -100 dB as the floor in both directions: setting -120
    // stores a gain of 0, which reads back as -100.
    if (index == Volume)
        return juce::Decibels::gainToDecibels (volumeGain.load(), -100.0f);

    return BuiltInEffect<MasterEffectProcessor>::getAttribute (index);
}

void MidiMetronome::setInternalAttribute (int index, float value)
{
    if (index == Volume)
        volumeGain.store (juce::Decibels::decibelsToGain (value, -100.0f));

    BuiltInEffect<MasterEffectProcessor>::setInternalAttribute (index, value);
}

} // namespace kobu
