#pragma once

#include "nodegraph/core/OscillatorState.h"
#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/dsp/NoteEvent.h"
#include "nodegraph/dsp/SharedSineTable.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <cmath>

namespace vantra::core
{

/** A sine oscillator whose phase is driven by its input: it reads the first channel's sample,
    replaces it with its own sine value and adds the sample times the "Modulator" depth to its
    phase, so a constant input c raises the frequency by c × Modulator × 0.05 × the sample
    rate. Other channels pass.

    The frequency is "Frequency" times "FreqMultiplier", or a note-on's frequency times the
    multiplier. "Gate" off resets the phase and lets the block pass.

    The node always keeps 256 voices (it is marked polyphonic, registered once): a change made
    while a voice renders reaches that voice, one made outside any voice all of them.

    A frequency or note that arrives before the first prepare waits for it: the increments are
    taken from the last frequency once the sample rate is known, so the node never runs with an
    increment divided by a rate of 0.

    The phase step is the frequency over the sample rate, without a limit: a frequency above
    half the sample rate (18 kHz at 32 kHz) plays the sine that it folds back to (14 kHz), as
    a frequency below 0 plays the sine backwards; so does a "FreqMultiplier" below 0. A
    frequency that is not a number counts as 0 Hz, a multiplier that is none as 1, and the
    phase stays finite whatever the frequency, the multiplier or a large "Modulator" drive it
    to, so every sample is a value of the sine table.

    Parameters: "Frequency", "Modulator", "FreqMultiplier", "Gate".
*/
class fm
{
public:
    static constexpr int NumVoices = 256;
    static constexpr bool isPolyphonic()            { return true; }
    static constexpr bool isProcessingKobuEvent()   { return true; }
    static juce::String getDescription()            { return "A FM oscillator that uses the signal input as FM source"; }

    /** The phase added per unit of input at a "Modulator" value, in table samples. */
    static double getDepth (double modulator) noexcept  { return modulator * OscillatorState::cycleLength * 0.05; }

    //==============================================================================
    void prepare (PrepareSpecs specs) noexcept
    {
        sampleRate = specs.sampleRate;
        states.prepare (specs);
        depths.prepare (specs);

        if (sampleRate > 0.0)
        {
            const auto inc = getIncrement (frequency);

            for (int i = 0; i < NumVoices; ++i)
                states[i].increment = inc;
        }
    }

    void reset() noexcept
    {
        states.forEach ([] (OscillatorState& s) { s.phase = 0.0; });
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        if (states.get().gate == 0 || d.numChannels <= 0)
            return;

        auto* ch = d.channels[0];

        for (int i = 0; i < d.numSamples; ++i)
            tick (ch[i]);
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        if (frame.size() > 0)
            tick (frame[0]);
    }

    void handleKobuEvent (kobu::KobuEvent& e) noexcept
    {
        if (NoteEvent::isNoteOn (e))
            setBaseFrequency (NoteEvent::getNoteOnFrequency (e));
    }

    //==============================================================================
    void setFrequency (double v) noexcept           { setBaseFrequency (v); }

    void setModulator (double v) noexcept
    {
        const auto depth = getDepth (v);
        depths.forEach ([depth] (double& d) { d = depth; });
    }

    void setFreqMultiplier (double v) noexcept
    {
        // Any multiplier (a negative one plays the sine backwards); one that is not a number
        // leaves the frequency as it is.
        const auto r = std::isnan (v) ? 1.0 : v;
        states.forEach ([r] (OscillatorState& s) { s.ratio = r; });
    }

    void setGate (double v) noexcept
    {
        const int on = v > 0.5 ? 1 : 0;
        states.forEach ([on] (OscillatorState& s) { s.gate = on; s.phase *= (double) on; });
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)      setFrequency (v);
        else if constexpr (P == 1) setModulator (v);
        else if constexpr (P == 2) setFreqMultiplier (v);
        else if constexpr (P == 3) setGate (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<fm> b (*this, list);
        b.add<0> ("Frequency", 20.0f, 20000.0f, 0.1f, 0.22990456f, 20.0f);
        b.add<1> ("Modulator", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.add<2> ("FreqMultiplier", 1.0f, 12.0f, 1.0f, 1.0f, 1.0f);
        b.add<3> ("Gate", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    }

    //==============================================================================
    const OscillatorState& getState (int voice) noexcept    { return states[voice]; }
    double getDepthOf (int voice) noexcept                   { return depths[voice]; }

private:
    /** The phase step of a frequency at the prepared rate, in table samples: any frequency,
        held only to a finite step.
    */
    double getIncrement (double f) const noexcept
    {
        const auto inc = f / sampleRate * OscillatorState::cycleLength;
        return std::isnan (inc) ? 0.0 : juce::jlimit (-maxIncrement, maxIncrement, inc);
    }

    void setBaseFrequency (double f) noexcept
    {
        frequency = f;

        if (sampleRate > 0.0)
        {
            const auto inc = getIncrement (f);
            states.forEach ([inc] (OscillatorState& s) { s.increment = inc; });
        }
    }

    /** One sample of the selected voice: the sine read of the phase, then the input's push. */
    void tick (float& sample) noexcept
    {
        auto& s = states.get();

        if (s.gate == 0)
            return;

        const auto in = (double) sample;
        auto old = s.phase;

        // Far from 0 the phase keeps no fraction of a table step: taking whole cycles off it
        // (which is exact) reads the same sample and keeps the next step finite.
        if (std::abs (old) >= wrapThreshold)
            old = std::fmod (old, OscillatorState::cycleLength);

        s.phase = old + juce::jlimit (-maxIncrement, maxIncrement, s.increment * s.ratio);

        sample = OscillatorState::readSine (sineTable.get(), old + s.phaseOffset);

        // A sample that is not a number, or a push beyond the double range, is no push: one
        // bad input sample must not leave the phase, and every later sample, NaN.
        const auto push = in * depths.get();

        if (std::isfinite (push) && std::isfinite (s.phase + push))
            s.phase += push;
    }

    /** The largest phase step, far beyond any frequency: a phase below 2^52 plus it stays
        finite.
    */
    static constexpr double maxIncrement = 1.0e300;
    static constexpr double wrapThreshold = 4503599627370496.0;    // 2^52

    double sampleRate = 0.0;
    double frequency = 20.0;
    PolyData<OscillatorState, NumVoices> states;
    PolyData<double, NumVoices> depths;
    kobu::SharedSineTable::Reference sineTable;
};

} // namespace vantra::core
