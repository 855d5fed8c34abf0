#pragma once

#include "update/TempoListener.h"
#include "modules/effects/BuiltInEffect.h"
#include "nodegraph/dsp/DelayLine.h"

namespace kobu
{

/** "Delay": a stereo feedback delay whose times follow the host tempo while tempo sync is on.

    Each channel has its own delay line (up to 65,535 samples, about 1.49 s at 44.1 kHz, with a
    crossfade of 1024 samples when the time changes) and its own feedback:

        delayed = line (x + feedback * delayed)
        y       = x * dry + delayed * wet,   dry = min (1, 2 - 2 * Mix), wet = min (1, 2 * Mix)

    so that Mix 0 is the input alone, 0.5 both at full level and 1 the delayed signal alone.
    There is no filter in the feedback path: "LowPassFreq" and "HiPassFreq" are stored and
    saved only.

    Each channel keeps a time in milliseconds and a tempo index (of the tempo table); while
    "TempoSync" is on the delay-time attributes address the tempo index and the delay follows
    the host tempo, otherwise they address the milliseconds. A tempo index above 18 is taken
    as milliseconds and replaced by the nearest note value at the tempo (for both channels).
    Every tempo change while synced writes the synced lengths into the milliseconds, so that
    switching sync off keeps the delay that was heard.

    The first block after construction passes unprocessed.

    Threads: attributes are atomics set from any thread; the lines take delay changes through
    their own request slots. Tempo changes arrive on the audio thread.
*/
class DelayEffect : public BuiltInEffect<MasterEffectProcessor>,
                    public TempoListener
{
public:
    enum Parameters
    {
        DelayTimeLeft = 0,
        DelayTimeRight,
        FeedbackLeft,
        FeedbackRight,
        LowPassFreq,
        HiPassFreq,
        Mix,
        TempoSync,
        numParameters
    };

    /** The capacity of each delay line; the longest delay is one sample less. */
    static constexpr int delayLineCapacity = 65536;
    static constexpr int maxDelaySamples = delayLineCapacity - 1;

    DelayEffect (MainController* mc, const juce::String& id);
    ~DelayEffect() override;

    juce::Identifier getType() const override               { return "Delay"; }
    juce::String getName() const override                   { return "Delay"; }
    juce::String getDescription() const override            { return "A stereo delay effect"; }

    /** The delay times read the tempo index while synced, else the milliseconds; TempoSync 1
        or 0; 0 outside the attributes.
    */
    float getAttribute (int index) const override;

    /** 0 to 5 as getAttribute() reads them, Mix 0.5, TempoSync 1, 0 elsewhere. */
    float getDefaultValue (int index) const override;

    /** A delay time sets the tempo index (truncated) while synced, else the milliseconds;
        TempoSync is on for exactly 1. Both update the delays.
    */
    void setInternalAttribute (int index, float value) override;

    /** Restores TempoSync first, so that each delay time goes to the member it was stored
        from (tempo index or milliseconds).
    */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    bool hasTail() const override                           { return true; }

    /** The lines take the rate (their crossfade stays 1024 samples); then the delays are set. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    void resetTail() override;
    void applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;

    /** With sync on, the milliseconds become the synced lengths at the tempo (0 counts as
        120 bpm) and the delays follow.
    */
    void tempoChanged (double newTempo) override;

    /** The delay times in milliseconds, kept while tempo sync is on. */
    float getDelayTimeMilliseconds (bool left) const noexcept { return left ? leftTimeMs.load() : rightTimeMs.load(); }

    /** The delay in samples that the current settings give a line at its rate (what the line
        is asked for; a crossfade may still run towards it).
    */
    int getDelaySamples (bool left) const noexcept          { return left ? leftDelaySamples.load() : rightDelaySamples.load(); }

private:
    /** Computes both delays from the settings in force and asks the lines for them. */
    void updateDelayTimes() noexcept;

    void processChannel (float* data, int numSamples, DelayLine<delayLineCapacity>& line, float feedback,
                         double dry, double wet) noexcept;

    std::atomic<float> leftTimeMs { 300.0f }, rightTimeMs { 250.0f };
    std::atomic<int> leftTempoIndex { 6 }, rightTempoIndex { 5 };
    std::atomic<bool> tempoSync { true };
    std::atomic<double> tempo { 120.0 };     // the host's tempo, 120 bpm when it gives none
    std::atomic<int> leftDelaySamples { 0 }, rightDelaySamples { 0 };

    DelayLine<delayLineCapacity> leftLine, rightLine;
    bool skipNextBlock = true;   // audio thread

    JUCE_DECLARE_NON_COPYABLE (DelayEffect)
};

} // namespace kobu
