#pragma once

#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/data/DisplayBufferBase.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <array>
#include <cmath>
#include <type_traits>

namespace vantra::dynamics
{

/** Follows the level of the audio that passes through, with separate attack and release
    times, and sends it as a normalised modulation signal; with "ProcessSignal" on the audio is
    replaced by the envelope.

    Per sample, the magnitude x (the larger one of two channels) pulls the envelope with the
    attack coefficient while it is above the envelope, else with the release coefficient:
    envelope = x + c * (envelope - x). A coefficient covers 99 % of a step in its time; a
    time of 0 follows at once.

    One or two channels are followed; any other count leaves the audio and the envelope as
    they are. A sample that is not finite leaves the envelope as it is. Every handleModulation() writes the last value into the display buffer, once for
    every sample it stands for (a block's length, or 1 after a frame), and sends it when a
    block or frame has run since the last call.

    In the multi-voice form each voice has its own times and envelope: a parameter change,
    prepare or reset while a voice renders reaches that voice, outside any voice all of them.
    Processing and handleModulation() never allocate; exp() runs only in the setters and
    prepare().
*/
template <int NV>
class envelope_follower : public data::display_buffer_base<true>,
                          public polyphonic_base
{
public:
    /** ln (0.01): a coefficient exp (ln (0.01) / samples) covers 99 % of a step in that time. */
    static constexpr double logOfOnePercent = -4.605170185988091;

    envelope_follower() : polyphonic_base ("envelope_follower") {}

    /** The state of one voice. A sample rate of -1 means not prepared. */
    struct State
    {
        float attack = 20.0f;
        float release = 50.0f;
        double sampleRate = -1.0;
        double attackCoefficient = -1.0;
        double releaseCoefficient = -1.0;
        double envelope = 0.0;

        void updateCoefficients() noexcept
        {
            attackCoefficient = coefficientFor (attack, sampleRate);
            releaseCoefficient = coefficientFor (release, sampleRate);
        }

        void step (double x) noexcept
        {
            // A sample that is not a number (or infinite) would stay in the envelope for good.
            if (! std::isfinite (x))
                return;

            const auto c = x > envelope ? attackCoefficient : releaseCoefficient;
            envelope = x + c * (envelope - x);
        }
    };

    /** The one-pole coefficient of a time in milliseconds; 0 for a time of 0 or below. */
    static double coefficientFor (float timeMs, double sampleRate) noexcept
    {
        if (! (timeMs > 0.0f) || ! (sampleRate > 0.0))
            return 0.0;

        return std::exp (logOfOnePercent / (sampleRate * (double) timeMs * 0.001));
    }

    //==============================================================================
    void prepare (PrepareSpecs specs) override
    {
        display_buffer_base::prepare (specs);
        states.prepare (specs);

        states.forEach ([&specs] (State& s)
        {
            s.sampleRate = specs.sampleRate;

            if (s.sampleRate != -1.0)
                s.updateCoefficients();
        });
    }

    void reset() noexcept
    {
        states.forEach ([] (State& s) { s.envelope = 0.0; });
    }

    /** Connects the display buffer and switches it to the property object this node asks for. */
    void setExternalData (const brel::ExternalData& newData, int slotIndex) override
    {
        display_buffer_base::setExternalData (newData, slotIndex);

        if (ringBuffer != nullptr)
            ringBuffer->refreshPropertyObject();
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        auto& s = states.get();

        if (d.numChannels == 1)
        {
            for (int i = 0; i < d.numSamples; ++i)
                update (s, d.channels[0][i]);
        }
        else if (d.numChannels == 2)
        {
            for (int i = 0; i < d.numSamples; ++i)
                update (s, d.channels[0][i], d.channels[1][i]);
        }

        pendingSamples = d.numSamples;
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        auto& s = states.get();

        if constexpr (std::tuple_size_v<FD> == 1)
            update (s, frame[0]);
        else if constexpr (std::tuple_size_v<FD> == 2)
            update (s, frame[0], frame[1]);
    }

    bool handleModulation (double& value) noexcept
    {
        updateBuffer ((double) pendingValue, pendingSamples);

        if (pendingChanged == 0)
            return false;

        pendingChanged = 0;
        value = (double) pendingValue;
        return true;
    }

    //==============================================================================
    void setAttack (double ms) noexcept
    {
        const auto t = (float) ms;

        states.forEach ([t] (State& s)
        {
            s.attack = t;

            if (t == 0.0f)
                s.attackCoefficient = 0.0;
            else if (s.sampleRate != -1.0)
                s.updateCoefficients();
        });
    }

    void setRelease (double ms) noexcept
    {
        const auto t = (float) ms;

        states.forEach ([t] (State& s)
        {
            s.release = t;

            if (s.sampleRate != -1.0)
                s.updateCoefficients();
        });
    }

    void setProcessSignal (double v) noexcept       { processSignal = v > 0.5; }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            setAttack (v);
        else if constexpr (P == 1)
            setRelease (v);
        else if constexpr (P == 2)
            setProcessSignal (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<envelope_follower> b (*this, list);
        b.template add<0> ("Attack", 0.0f, 1000.0f, 0.1f, 0.2313782f, 20.0f, "Time");
        b.template add<1> ("Release", 0.0f, 1000.0f, 0.1f, 0.2313782f, 20.0f, "Time");
        b.template addWithNames<2> ("ProcessSignal", { "Off", "On" }, 0.0f);
    }

    //==============================================================================
    /** The state of a voice (0 for the one-voice form). */
    const State& getState (int voice) noexcept      { return states[voice]; }

    bool isProcessingSignal() const noexcept        { return processSignal; }

private:
    void publish (float v) noexcept
    {
        pendingValue = v;
        pendingChanged = 1;
        pendingSamples = 1;
    }

    void update (State& s, float& sample) noexcept
    {
        s.step (std::abs ((double) sample));
        const auto v = (float) s.envelope;

        if (processSignal)
            sample = v;

        publish (v);
    }

    void update (State& s, float& left, float& right) noexcept
    {
        s.step (std::fmax (std::abs ((double) left), std::abs ((double) right)));
        const auto v = (float) s.envelope;

        if (processSignal)
            left = right = v;

        publish (v);
    }

    PolyData<State, NV> states;
    int pendingChanged = 0;
    float pendingValue = 0.0f;
    int pendingSamples = 0;
    bool processSignal = false;

    JUCE_DECLARE_NON_COPYABLE (envelope_follower)
};

} // namespace vantra::dynamics
