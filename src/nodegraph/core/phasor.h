#pragma once

#include "nodegraph/core/OscillatorState.h"
#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/dsp/NoteEvent.h"
#include "nodegraph/dsp/ParameterLimits.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <cmath>

namespace vantra::core
{

/** A naive ramp from 0 to 1 at a frequency, written over the first channel (other channels
    pass). With FM the incoming first-channel sample is a relative frequency deviation: 0 keeps
    the frequency, +1 doubles it, -1 halts the ramp; it acts on the next sample's phase.

    The voice record is the tone oscillator's, counted in cycles instead of table samples. The
    frequency comes from "Frequency" or from a note-on; "Freq Ratio" multiplies it (held within
    0.001 ... 100). "Gate" off stops block processing (the first channel passes) while frames
    go on; on again restarts the ramp at 0.

    With NV voices a change made while a voice renders reaches that voice, one made outside any
    voice (or before prepare) all of them.

    The frequency is not limited: a frequency at or above half the sample rate aliases (5000 Hz
    at 8 kHz steps 0.625 a sample), a negative one runs the ramp backwards. "Phase" is added to
    the phase as it is; a phase below 0 gives values in (-1, 0]. A frequency or a phase that is
    not a finite number (which no range stores) is ignored, so that the ramp never turns NaN.

    Parameters: "Gate", "Frequency", "Freq Ratio", "Phase".
*/
template <int NV, bool FM>
class phasor_base : public polyphonic_base
{
public:
    explicit phasor_base (const juce::Identifier& id) : polyphonic_base (id, true) {}

    static constexpr bool isPolyphonic()            { return NV > 1; }
    static constexpr bool isProcessingKobuEvent()   { return true; }

    /** The ramp value of a phase: its part after the point, truncated toward zero. */
    static float getRampValue (double p) noexcept   { return (float) (p - std::trunc (p)); }

    //==============================================================================
    void prepare (PrepareSpecs specs) noexcept
    {
        sampleRate = specs.sampleRate;
        voices.prepare (specs);

        if (sampleRate > 0.0)
        {
            const auto inc = frequency / sampleRate;
            voices.forEach ([inc] (OscillatorState& s) { s.increment = inc; });
        }

        ratio = kobu::ParameterLimits::ratio (ratio);
        voices.forEach ([r = ratio] (OscillatorState& s) { s.ratio = r; });
    }

    void reset() noexcept
    {
        voices.forEach ([] (OscillatorState& s) { s.phase = 0.0; });
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        auto& s = voices.get();

        if (s.gate == 0 || d.numSamples <= 0 || d.numChannels <= 0)
            return;

        const auto step = s.increment * s.ratio;
        auto uptime = s.phase;
        const auto offset = s.phaseOffset;
        auto* ch = d.channels[0];

        for (int i = 0; i < d.numSamples; ++i)
        {
            if constexpr (FM)
            {
                const auto m = (double) ch[i];
                ch[i] = getRampValue (uptime + offset);
                uptime = advance (uptime, step, m);
            }
            else
            {
                ch[i] = getRampValue (uptime + offset);
                uptime += step;
            }
        }

        s.phase = uptime;
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        auto& s = voices.get();

        if (frame.size() == 0)
            return;

        const auto old = s.phase;
        const auto step = s.increment * s.ratio;

        s.phase = advance (old, step, (double) frame[0]);

        frame[0] = getRampValue (old + s.phaseOffset);
    }

    /** The phase after one sample: one step, and with FM the input times the step more. An
        input that is not a number (or one that drives the phase beyond the double range) does
        not modulate, so the ramp never turns NaN for good.
    */
    static double advance (double phase, double step, [[maybe_unused]] double input) noexcept
    {
        const auto next = phase + step;

        if constexpr (FM)
        {
            const auto push = input * step;

            if (std::isfinite (push) && std::isfinite (next + push))
                return next + push;
        }

        return next;
    }

    void handleKobuEvent (kobu::KobuEvent& e) noexcept
    {
        if (! NoteEvent::isNoteOn (e))
            return;

        frequency = NoteEvent::getNoteOnFrequency (e);

        if (sampleRate > 0.0)
        {
            const auto inc = frequency / sampleRate;
            voices.forEach ([inc] (OscillatorState& s) { s.increment = inc; });
        }
    }

    //==============================================================================
    void setGate (double v) noexcept
    {
        const bool on = v > 0.5;

        voices.forEach ([on] (OscillatorState& s)
        {
            if (on && s.gate == 0)
                s.phase = 0.0;

            s.gate = on ? 1 : 0;
        });
    }

    void setFrequency (double v) noexcept
    {
        if (! std::isfinite (v))
            return;

        frequency = v;

        if (sampleRate > 0.0)
        {
            const auto inc = v / sampleRate;
            voices.forEach ([inc] (OscillatorState& s) { s.increment = inc; });
        }
    }

    void setFreqRatio (double v) noexcept
    {
        ratio = kobu::ParameterLimits::ratio (v);
        voices.forEach ([r = ratio] (OscillatorState& s) { s.ratio = r; });
    }

    void setPhase (double v) noexcept
    {
        if (std::isfinite (v))
            voices.forEach ([v] (OscillatorState& s) { s.phaseOffset = v; });
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)      setGate (v);
        else if constexpr (P == 1) setFrequency (v);
        else if constexpr (P == 2) setFreqRatio (v);
        else if constexpr (P == 3) setPhase (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<phasor_base> b (*this, list);
        b.template addWithNames<0> ("Gate", { "Off", "On" }, 1.0f);
        b.template add<1> ("Frequency", 20.0f, 20000.0f, 0.1f, 0.22990456f, 220.0f, "Frequency");
        b.template add<2> ("Freq Ratio", 1.0f, 16.0f, 1.0f, 1.0f, 1.0f);
        b.template add<3> ("Phase", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "NormalizedPercentage");
    }

    //==============================================================================
    const OscillatorState& getState (int voice) noexcept    { return voices[voice]; }
    double getFrequency() const noexcept                    { return frequency; }

private:
    double sampleRate = 44100.0;
    double frequency = 220.0;
    double ratio = 1.0;
    PolyData<OscillatorState, NV> voices;
};

/** "phasor": the plain ramp. */
template <int NV>
class phasor : public phasor_base<NV, false>
{
public:
    phasor() : phasor_base<NV, false> ("phasor") {}
    static juce::String getDescription()            { return "A oscillator that creates a naive ramp from 0...1"; }
};

/** "phasor_fm": the ramp with its frequency modulated by the first channel's input. */
template <int NV>
class phasor_fm : public phasor_base<NV, true>
{
public:
    phasor_fm() : phasor_base<NV, true> ("phasor_fm") {}
    static juce::String getDescription()            { return "A ramp oscillator with FM modulation from the input signal"; }
};

} // namespace vantra::core
