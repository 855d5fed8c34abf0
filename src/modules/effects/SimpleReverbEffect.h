#pragma once

#include "modules/effects/BuiltInEffect.h"
#include "nodegraph/dsp/CombAllPassReverb.h"

namespace kobu
{

/** "SimpleReverb": an algorithmic stereo reverb, JUCE's juce::Reverb as computed by
    CombAllPassReverb (the same samples in less time), whose six attributes
    are the reverb's parameters in its own 0 ... 1 units.

    WetLevel also sets the dry level to 1 - WetLevel; "DryLevel" is stored and read back as
    that, and setting it changes nothing. FreezeMode freezes the reverb from 0.5 on. After the
    reverb, the block is halved (the reverb's own dry path doubles the input).

    A one-channel routing is reverberated in mono.

    Threads: the attributes are atomics set from any thread; the audio thread hands changed
    values to the reverb before its next block.
*/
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
    juce::String getDescription() const override            { return "a algorithmic reverb based on Freeverb."; }

    /** The parameter of the index; 1 outside them. */
    float getAttribute (int index) const override;

    /** 1 for every index. */
    float getDefaultValue (int) const override              { return 1.0f; }

    /** Stores the value (WetLevel also the dry level; DryLevel nothing). */
    void setInternalAttribute (int index, float value) override;

    bool hasTail() const override                           { return true; }
    bool canBeSuspended() const override                    { return true; }

    /** The reverb takes the rate and is emptied. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** Empties the reverb's combs and all-passes. */
    void resetTail() override;

    void applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;

    /** The parameters that the attributes give (what the reverb gets at its next block). */
    juce::Reverb::Parameters getReverbParameters() const noexcept;

    /** The parameters the reverb itself holds. Audio thread (or while no audio runs). */
    const juce::Reverb::Parameters& getParametersInUse() const noexcept { return reverb.getParameters(); }

private:
    void applyChangedParameters() noexcept;

    CombAllPassReverb reverb;
    std::atomic<bool> parametersChanged { true };

    JUCE_DECLARE_NON_COPYABLE (SimpleReverbEffect)
};

} // namespace kobu
