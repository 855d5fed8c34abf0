#pragma once

#include "frontend/controller/TempoListener.h"
#include "modules/effects/BuiltInEffect.h"
#include "nodegraph/dsp/DelayLine.h"

namespace kobu
{

/** "Delay": a stereo feedback delay whose times follow the host tempo while tempo sync is on.

    The two delay-time attributes read the tempo index (in the tempo-name table) while tempo
    sync is on and the time in milliseconds while it is off; setting them sets the one that is
    in force. Its processing is not part of this build yet: it leaves the audio as it is.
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

    /** The capacity of each delay line. */
    static constexpr int delayLineCapacity = 65536;

    DelayEffect (MainController* mc, const juce::String& id);
    ~DelayEffect() override;

    juce::Identifier getType() const override               { return "Delay"; }
    juce::String getName() const override                   { return "Delay"; }
    juce::String getDescription() const override            { return "a stereo delay with tempo sync"; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float value) override;

    /** Restores TempoSync first, so that each delay time goes to the member it was stored
        from (tempo index or milliseconds).
    */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    bool hasTail() const override                           { return true; }
    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}

    void tempoChanged (double) override                     {}

    /** The delay times in milliseconds, kept while tempo sync is on. */
    float getDelayTimeMilliseconds (bool left) const noexcept { return left ? leftTimeMs.load() : rightTimeMs.load(); }

private:
    std::atomic<float> leftTimeMs { 300.0f }, rightTimeMs { 250.0f };
    std::atomic<int> leftTempoIndex { 6 }, rightTempoIndex { 5 };
    std::atomic<bool> tempoSync { true };

    DelayLine<delayLineCapacity> leftLine, rightLine;
};

} // namespace kobu
