#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "modules/effects/BuiltInEffect.h"

/*  The small effects: routing, the empty slot filler, the saturator, the analyser and the
    metronome.

    The saturator's, the analyser's and the metronome's processing is not part of this build
    yet: they have the state that a fresh or restored module has and leave the audio as it is.
*/

namespace kobu
{

//==============================================================================
/** "RouteFX": its routing matrix is its whole state; the audio passes unchanged. */
class RouteEffect : public BuiltInEffect<MasterEffectProcessor>
{
public:
    RouteEffect (MainController* mc, const juce::String& id);
    ~RouteEffect() override;

    juce::Identifier getType() const override               { return "RouteFX"; }
    juce::String getName() const override                   { return "Routing Matrix"; }
    juce::String getDescription() const override            { return "a routing matrix that sends channels to other channels"; }

    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}
};

//==============================================================================
/** "EmptyFX": what an empty effect slot holds; no attributes, no processing. */
class EmptyFX : public BuiltInEffect<MasterEffectProcessor>
{
public:
    EmptyFX (MainController* mc, const juce::String& id);
    ~EmptyFX() override;

    juce::Identifier getType() const override               { return "EmptyFX"; }
    juce::String getName() const override                   { return "Empty"; }
    juce::String getDescription() const override            { return "an empty effect that does nothing"; }

    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}
};

//==============================================================================
/** "Saturator": a saturation with pre and post gain, whose amount only time-variant
    modulators may modulate.
*/
class SaturatorEffect : public BuiltInEffect<MasterEffectProcessor>
{
public:
    enum Parameters
    {
        Saturation = 0,
        WetAmount,
        PreGain,
        PostGain,
        numParameters
    };

    SaturatorEffect (MainController* mc, const juce::String& id);
    ~SaturatorEffect() override;

    juce::Identifier getType() const override               { return "Saturator"; }
    juce::String getName() const override                   { return "Saturator"; }
    juce::String getDescription() const override            { return "a saturation effect"; }

    /** WetAmount also sets the dry amount (1 - wet). */
    void setInternalAttribute (int index, float value) override;

    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}

    float getDryAmount() const noexcept                     { return dryAmount.load(); }
    ModulatorChain* getSaturationChain() const noexcept     { return saturationChain; }

private:
    std::atomic<float> dryAmount { 0.0f };
    ModulatorChain* saturationChain = nullptr;
};

//==============================================================================
/** "Analyser": writes its input into a display buffer for an analyser display. */
class AnalyserEffect : public BuiltInEffect<MasterEffectProcessor>,
                       public ProcessorWithStaticExternalData
{
public:
    enum Parameters
    {
        PreviewType = 0,
        BufferSize,
        numParameters
    };

    AnalyserEffect (MainController* mc, const juce::String& id);
    ~AnalyserEffect() override;

    juce::Identifier getType() const override               { return "Analyser"; }
    juce::String getName() const override                   { return "Analyser"; }
    juce::String getDescription() const override            { return "a signal analyser"; }

    /** BufferSize reads the display buffer's length. */
    float getAttribute (int index) const override;

    /** BufferSize resizes the display buffer (two channels). */
    void setInternalAttribute (int index, float value) override;

    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}

    SimpleRingBuffer* getAnalyserBuffer() const noexcept    { return analyserBuffer.get(); }

private:
    SimpleRingBuffer::Ptr analyserBuffer;
};

//==============================================================================
/** "MidiMetronome": clicks on the beats of a MIDI player. Volume is kept as a gain factor and
    read in decibels.
*/
class MidiMetronome : public BuiltInEffect<MasterEffectProcessor>
{
public:
    enum Parameters
    {
        Enabled = 0,
        Volume,
        NoiseAmount,
        numParameters
    };

    MidiMetronome (MainController* mc, const juce::String& id);
    ~MidiMetronome() override;

    juce::Identifier getType() const override               { return "MidiMetronome"; }
    juce::String getName() const override                   { return "MidiMetronome"; }
    juce::String getDescription() const override            { return "a metronome that follows a MIDI player"; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float value) override;

    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}

    float getVolumeGain() const noexcept                    { return volumeGain.load(); }

private:
    std::atomic<float> volumeGain { 0.25f };
};

} // namespace kobu
