#pragma once

#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/data/DisplayBufferBase.h"
#include "nodegraph/parameter/Definition.h"

#include <juce_core/juce_core.h>

namespace vantra::dynamics
{

/** A two-threshold compressor: below the low threshold it raises quiet signals by the low ratio
    (or lowers them further with a ratio below 1), above the high threshold it compresses by the
    high ratio with the output capped at full scale, and it leaves the level alone in between.
    Both corners have a soft knee.

    The level of a frame is the largest magnitude of its channels, optionally the RMS over the
    last 30 ms, smoothed with the attack time while it rises and the release time while it
    falls (a rise that stays below the low threshold is followed at once). The gain is the
    curve's target level over that level, limited to -24 ... 24; the audio is multiplied by it
    and the gain, limited to 0 ... 1, is sent as the modulation signal and written into the
    display (once per sample of a block; frames only send it).

    Parameters may be set before or after prepare(): before the first prepare they apply at
    once; afterwards the five curve parameters move over 50 ms of processed frames, while the
    low threshold's effect on the envelope and the times apply at once.

    Channels: a block has its first two channels processed with one gain (one channel when it
    has only one); further channels pass unchanged. Frames of one or two channels.

    Threads: processing, reset and handleModulation() belong to the audio thread and never
    allocate; prepare() allocates the RMS window only when its length changes to another size
    than the one allocated. Setters run on whichever thread changes a parameter.
*/
class updown_comp : public data::display_buffer_base<true>
{
public:
    /** A value that moves linearly to a new target over a number of advances. */
    struct ramped_value
    {
        float current = 0.0f;
        float target = 0.0f;
        float step = 0.0f;
        float stepDivider = 0.0f;
        int rampLength = 0;
        int remainingSteps = 0;

        void set (float v) noexcept;

        /** Returns the value in use and moves one step on. */
        float advance() noexcept;

        /** Stands at the target at once. */
        void jump() noexcept;

        void setRampLength (int numSteps) noexcept;
    };

    /** The static transfer curve on linear levels, with its five ramped parameters. */
    struct Curve
    {
        ramped_value lowThreshold, lowRatio, highThreshold, highRatio, knee;

        /** The target level for a detected level; advances every parameter by one step. */
        float getTargetLevel (float x) noexcept;
    };

    /** Levels below this (about -82 dB) fade towards unity so that silence stays silence. */
    static constexpr float silenceLevel = 7.943284e-05f;
    static constexpr float maxGain = 24.0f;
    static constexpr double rampTimeMs = 50.0;
    static constexpr double rmsWindowSeconds = 0.03;

    updown_comp();
    ~updown_comp() override;

    static juce::String getDescription()    { return "A compressor with adjustable knee, RMS detection and upwards compression"; }

    void prepare (PrepareSpecs specs) override;
    void reset() noexcept;

    void setExternalData (const brel::ExternalData& newData, int slotIndex) override;

    void process (ProcessData& d) noexcept;

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        if constexpr (std::tuple_size_v<FD> == 1)
            frame[0] *= computeGain (std::abs (frame[0]));
        else if constexpr (std::tuple_size_v<FD> == 2)
        {
            const auto g = computeGain (juce::jmax (std::abs (frame[0]), std::abs (frame[1])));
            frame[0] *= g;
            frame[1] *= g;
        }
    }

    bool handleModulation (double& value) noexcept;

    //==============================================================================
    void setLowThreshold (double dB) noexcept;
    void setLowRatio (double v) noexcept;
    void setHighThreshold (double dB) noexcept;
    void setHighRatio (double v) noexcept;
    void setKnee (double v) noexcept;
    void setAttack (double ms) noexcept;
    void setRelease (double ms) noexcept;
    void setRMS (double v) noexcept;

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)       setLowThreshold (v);
        else if constexpr (P == 1)  setLowRatio (v);
        else if constexpr (P == 2)  setHighThreshold (v);
        else if constexpr (P == 3)  setHighRatio (v);
        else if constexpr (P == 4)  setKnee (v);
        else if constexpr (P == 5)  setAttack (v);
        else if constexpr (P == 6)  setRelease (v);
        else if constexpr (P == 7)  setRMS (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list);

    //==============================================================================
    /** A dB value as a linear gain: 0 at -100 dB and below. */
    static float thresholdGain (double dB) noexcept;

    /** The one-pole coefficient that covers 99 % of a step in a time (0 for no time). */
    static double coefficientFor (double timeMs, double sampleRate) noexcept;

    const Curve& getCurve() const noexcept          { return curve; }
    double getEnvelope() const noexcept             { return envelope; }
    double getAttackCoefficient() const noexcept    { return attackCoefficient; }
    double getReleaseCoefficient() const noexcept   { return releaseCoefficient; }
    int getRmsWindowLength() const noexcept         { return rmsLength; }
    bool isRMS() const noexcept                     { return rms; }
    float getModValue() const noexcept              { return modValue; }

private:
    float computeGain (float magnitude) noexcept;
    void updateCoefficients() noexcept;

    double attack = 0.0, release = 0.0, sampleRate = 0.0;
    double attackCoefficient = 0.0, releaseCoefficient = 0.0;
    double lowThresholdGain = 0.0;
    double envelope = 0.0;
    int changed = 0;
    float modValue = 0.0f;
    Curve curve;
    bool rms = false;

    juce::HeapBlock<double> rmsValues;
    int rmsCapacity = 0, rmsLength = 0, rmsWriteIndex = 0;
    double rmsSum = 0.0, rmsReciprocal = 0.0;

    JUCE_DECLARE_NON_COPYABLE (updown_comp)
};

} // namespace vantra::dynamics
