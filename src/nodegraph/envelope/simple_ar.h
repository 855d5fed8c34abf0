#pragma once

#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/envelope/envelope_base.h"
#include "nodegraph/envelope/simple_ar_base.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <type_traits>

namespace vantra::envelope
{

/** "envelope.simple_ar": a gate-driven envelope with an attack and a release time and no
    sustain level. While the gate is on it rises to 1.0 and stays there; when the gate goes off
    it falls to 0.0. The audio that passes through is multiplied by the envelope (one channel,
    or the first two of more; further channels pass unchanged), the value goes out as CV and
    the active state as Gate (envelope_base), and the display buffer hears of parameter and
    gate changes.

    The shape mixes a linear ramp (attack step 1 / attack samples, release step 0.9 / release
    samples) and a one-pole that covers 99 % of a step in its time: "AttackCurve" 0 is the
    one-pole, 0.5 the ramp, 1 the ramp raised to the power pi.

    The gate comes from notes (one voice: the key tracking of envelope_base; 256 voices: the
    voice's own note-on and note-off) or from the "Gate" parameter, which sets it directly.
    In the 256-voice form a parameter change, prepare or reset while a voice renders reaches
    that voice, outside any voice all of them.

    Audio thread: one tick per sample or frame, no allocation, no lock; exp() runs only when a
    time or the sample rate changes.
*/
template <int NV, typename ParameterType>
class simple_ar : public pimpl::envelope_base<ParameterType>,
                  public pimpl::simple_ar_base
{
public:
    using Base = pimpl::envelope_base<ParameterType>;
    using State = pimpl::simple_ar_base::State;

    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("simple_ar");
        return id;
    }

    simple_ar() : Base (getStaticId()) {}

    static juce::String getDescription()                    { return "A simple attack / release envelope"; }
    static constexpr bool isPolyphonic()                    { return NV > 1; }
    static constexpr bool isProcessingKobuEvent()           { return true; }

    //==============================================================================
    void initialise (void* node) override
    {
        Base::initialise (node);
    }

    void prepare (PrepareSpecs specs) override
    {
        preparedSpecs = specs;
        states.prepare (specs);

        states.forEach ([&specs] (State& s)
        {
            s.sampleRate = specs.sampleRate;
            s.recalculate();
        });

        reset();
    }

    void reset() noexcept
    {
        this->clearHeldNotes();
        states.forEach ([] (State& s) { s.comeToRest(); });
        this->sendGate (false);
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        auto& s = states.get();
        const bool wasActive = s.isActive;
        const int numShaped = std::min (d.numChannels, 2);

        if (! s.isSmoothing)
        {
            // Settled: every tick would return the target.
            s.lastValue = s.targetValue;

            if (s.lastValue != 1.0f && d.numSamples > 0)
                for (int c = 0; c < numShaped; ++c)
                    juce::FloatVectorOperations::multiply (d.channels[c], s.lastValue, d.numSamples);
        }
        else if (d.numChannels == 1)
        {
            auto* c = d.channels[0];

            for (int i = 0; i < d.numSamples; ++i)
            {
                s.lastValue = s.tick();
                c[i] *= s.lastValue;
            }
        }
        else if (d.numChannels >= 2)
        {
            auto* l = d.channels[0];
            auto* r = d.channels[1];

            for (int i = 0; i < d.numSamples; ++i)
            {
                s.lastValue = s.tick();
                l[i] *= s.lastValue;
                r[i] *= s.lastValue;
            }
        }

        this->updateOutputs (wasActive, s.isActive, s.lastValue);
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        auto& s = states.get();
        const bool wasActive = s.isActive;
        s.lastValue = s.tick();

        for (auto& sample : frame)
            sample *= s.lastValue;

        this->updateOutputs (wasActive, s.isActive, s.lastValue);
    }

    void handleKobuEvent (kobu::KobuEvent& e) noexcept
    {
        this->template handleGateEvent<NV> (e, false, [this] (double v) { setGate (v); });
    }

    //==============================================================================
    void setAttack (double v) noexcept
    {
        setDisplayValue (AttackIndex, v);
        const auto t = (float) v;

        states.forEach ([t] (State& s)
        {
            s.attackMs = t;
            s.recalculate();

            if (t == 0.0f)
                s.attackCoefficient = 0.0;
        });
    }

    void setRelease (double v) noexcept
    {
        setDisplayValue (ReleaseIndex, v);
        const auto t = (float) v;

        states.forEach ([t] (State& s)
        {
            s.releaseMs = t;
            s.recalculate();
        });
    }

    /** Opens (above 0.5) or closes the gate of the selected states. */
    void setGate (double v) noexcept
    {
        setDisplayValue (GateIndex, v);
        const bool on = v > 0.5;
        states.forEach ([on] (State& s) { s.setGate (on); });
    }

    void setAttackCurve (double v) noexcept
    {
        const auto c = std::clamp (std::isfinite (v) ? v : 0.0, 0.0, 1.0);
        setDisplayValue (CurveIndex, c);
        states.forEach ([c] (State& s) { s.curve = (float) c; });
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            setAttack (v);
        else if constexpr (P == 1)
            setRelease (v);
        else if constexpr (P == 2)
            setGate (v);
        else if constexpr (P == 3)
            setAttackCurve (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<simple_ar> b (*this, list);
        b.template add<0> ("Attack", 0.0f, 1000.0f, 0.1f, 0.30103f, 10.0f, "Time");
        b.template add<1> ("Release", 0.0f, 1000.0f, 0.1f, 0.30103f, 10.0f, "Time");
        b.template addWithNames<2> ("Gate", { "Off", "On" }, 0.0f);
        b.template add<3> ("AttackCurve", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "NormalizedPercentage");
    }

    //==============================================================================
    /** The state of a voice (0 for the one-voice form). */
    const State& getState (int voice = 0) noexcept          { return states[voice]; }

private:
    PolyData<State, NV> states;

    JUCE_DECLARE_NON_COPYABLE (simple_ar)
};

} // namespace vantra::envelope
