#pragma once

#include "modules/effects/BuiltInEffect.h"

#include <array>

namespace kobu
{

/** "Chorus": a stereo chorus. Each channel runs through its own short delay with feedback,
    swept by one shared parabolic oscillator, and the delayed signal is mixed in with inverted
    sign at a fixed level of 0.47 (the dry signal at 0.53).

    From the attributes (each 0 ... 1):

    - the oscillator runs at 10^(3 * Rate - 2) Hz (0.01 ... 10 Hz); below a Rate of 0.01 it
      stands at its centre, and the delay is fixed;
    - the depth D is 2000 * Width^2 samples; the delay is (1 - phase^2) * D * Delay plus the
      fixed part D * (1 - Delay), with the phase running over -1 ... 1;
    - the feedback factor is 1.9 * Feedback - 0.95 (so 0.5 gives none).

    The delayed sample interpolates linearly between two neighbours of rings of 2048 samples
    (enough for the largest depth). Setting Feedback restarts the oscillator at its centre.

    Threads: the attributes are atomics set from any thread; the audio thread derives its
    values from them at the start of each block.
*/
class ChorusEffect : public BuiltInEffect<MasterEffectProcessor>
{
public:
    enum Parameters
    {
        Rate = 0,
        Width,
        Feedback,
        Delay,
        numParameters
    };

    /** The length of each delay ring. */
    static constexpr int delayBufferLength = 2048;

    /** The level of the delayed signal (the dry signal has the rest). */
    static constexpr float wetLevel = 0.47f;

    ChorusEffect (MainController* mc, const juce::String& id);
    ~ChorusEffect() override;

    juce::Identifier getType() const override               { return "Chorus"; }
    juce::String getName() const override                   { return "Chorus"; }
    juce::String getDescription() const override            { return "A simple chorus effect."; }

    /** The stored value; 1 outside the attributes. */
    float getAttribute (int index) const override;

    /** No defaults of its own: the module base's 1 for every index. */
    float getDefaultValue (int) const override              { return 1.0f; }

    /** Stores the value; Feedback also restarts the oscillator. */
    void setInternalAttribute (int index, float value) override;

    void applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;

    //==============================================================================
    /** The values the attributes give at a sample rate. */
    struct DerivedValues
    {
        double increment = 0.0;     ///< oscillator phase per sample (0 for a fixed delay)
        double sweptDelay = 0.0;    ///< samples swept by the oscillator
        double fixedDelay = 0.0;    ///< samples always delayed
        float feedback = 0.0f;
    };

    /** The values that Rate, Width, Feedback and Delay give at the sample rate. */
    static DerivedValues computeDerivedValues (float rate, float width, float feedback, float delay, double sampleRate) noexcept;

    /** The last delayed sample of a channel (the feedback state). Audio thread. */
    float getFeedbackState (int channel) const noexcept     { return lastDelayed[(size_t) (channel & 1)]; }

private:
    std::array<std::array<float, delayBufferLength>, 2> rings {};
    std::array<float, 2> lastDelayed {};
    int writePosition = 0;
    double phase = 0.0;
    std::atomic<bool> restartOscillator { false };

    JUCE_DECLARE_NON_COPYABLE (ChorusEffect)
};

} // namespace kobu
