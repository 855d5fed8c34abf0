#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "modules/effects/BuiltInEffect.h"

/*  The reverbs: the algorithmic reverb and the convolution reverb.

    Their processing is not part of this build yet: each effect has the state that a fresh or
    restored module has and leaves the audio as it is.
*/

namespace kobu
{

//==============================================================================
/** "SimpleReverb": an algorithmic reverb whose six attributes are the reverb's parameters. */
class SimpleReverbEffect : public BuiltInEffect<MasterEffectProcessor>
{
public:
    enum Parameters
    {
        RoomSize = 0,
        Damping,
        WetLevel,
        DryLevel,
        Width,
        FreezeMode,
        numParameters
    };

    SimpleReverbEffect (MainController* mc, const juce::String& id);
    ~SimpleReverbEffect() override;

    juce::Identifier getType() const override               { return "SimpleReverb"; }
    juce::String getName() const override                   { return "Simple Reverb"; }
    juce::String getDescription() const override            { return "a simple algorithmic reverb"; }

    /** Stores the value and hands the parameter set to the reverb. */
    void setInternalAttribute (int index, float value) override;

    bool hasTail() const override                           { return true; }
    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}

    const juce::Reverb::Parameters& getReverbParameters() const noexcept { return parameters; }

private:
    void updateReverbParameters();

    juce::Reverb reverb;
    juce::Reverb::Parameters parameters;
};

//==============================================================================
/** "Convolution": a convolution reverb with one audio file as its impulse response. */
class ConvolutionEffect : public BuiltInEffect<MasterEffectProcessor>,
                          public ProcessorWithSingleStaticExternalData,
                          public ComplexDataUIUpdaterBase::EventListener
{
public:
    enum Parameters
    {
        DryGain = 0,
        WetGain,
        Latency,
        ImpulseLength,
        ProcessInput,
        UseBackgroundThread,
        Predelay,
        HiCut,
        Damping,
        FFTType,
        numParameters
    };

    ConvolutionEffect (MainController* mc, const juce::String& id);
    ~ConvolutionEffect() override;

    juce::Identifier getType() const override               { return "Convolution"; }
    juce::String getName() const override                   { return "Convolution Reverb"; }
    juce::String getDescription() const override            { return "a convolution reverb"; }

    /** ImpulseLength always reads 1. */
    float getAttribute (int index) const override;

    bool hasTail() const override                           { return true; }
    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}

    /** The impulse response changed (its preparation is not part of this build yet). */
    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType, juce::var) override {}
};

} // namespace kobu
