#pragma once

#include "nodegraph/core/OscillatorState.h"
#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/data/OscillatorDisplayProvider.h"
#include "nodegraph/dsp/NoteEvent.h"
#include "nodegraph/dsp/ParameterLimits.h"
#include "nodegraph/dsp/SharedSineTable.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace vantra::core
{

/** The white-noise source that every tone oscillator of the process draws from.

    One counter for the whole process, stepped atomically and hashed (SplitMix64), so that
    oscillators rendering on several threads at once neither tear its state nor draw the same
    value twice. Seeded randomly when the first oscillator is made.
*/
struct OscillatorNoise
{
    /** The next value in [0, 1). */
    static float next() noexcept
    {
        auto z = state.fetch_add (increment, std::memory_order_relaxed) + increment;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        return (float) (z >> 40) * (1.0f / 16777216.0f);
    }

    /** Seeds the source once per process (message thread). */
    static void seedOnce()
    {
        if (! seeded.exchange (true))
            state.store ((uint64_t) juce::Random().nextInt64(), std::memory_order_relaxed);
    }

    static constexpr uint64_t increment = 0x9e3779b97f4a7c15ull;
    static inline std::atomic<uint64_t> state { 1 };
    static inline std::atomic<bool> seeded { false };
};

/** A tone generator with five waveforms (sine, saw, square, triangle, noise) that adds its
    signal to the audio passing through: to both channels of a stereo signal, else to the first
    channel only.

    The frequency comes from "Frequency" or from the note of a note-on. Frequencies above half
    the sample rate are muted while the phase runs on. "Gate" off freezes and silences the
    oscillator; switching it on again restarts the cycle.

    Whatever range a network stores, the oscillator computes with a frequency above 0 and at
    most the sample rate (all above half of it is muted), a "Freq Ratio" within 0.001 ... 100
    and a "Phase" taken within its cycle (1.25 reads as 0.25); a "Mode" outside the list adds
    nothing.

    With NV voices each voice has its own state. Frequency, ratio, phase and gain set while a
    voice renders reach that voice, outside any voice all of them; before the first prepare
    only the first voice (prepare then carries the frequency and ratio to all). The gate and
    reset reach every voice outside any voice, before prepare too.

    Parameters: "Mode", "Frequency", "Freq Ratio", "Gate", "Phase", "Gain".

    The node is its own display: the provider's mode and phase are the node's mode and display
    state, so a display read always draws the current wave, ratio and phase offset; changes of
    mode, ratio, phase and gain tell the display to read again. The audio path writes nothing
    into the ring.
*/
template <int NV>
class oscillator : public kobu::OscillatorDisplayProvider,
                   public polyphonic_base
{
public:
    oscillator() : polyphonic_base ("oscillator", true)
    {
        OscillatorNoise::seedOnce();
    }

    static constexpr bool isPolyphonic()            { return NV > 1; }
    static constexpr bool isProcessingKobuEvent()   { return true; }
    static juce::String getDescription()            { return "A tone generator with multiple waveforms"; }

    static juce::StringArray getModeNames()         { return { "Sine", "Saw", "Triangle", "Square", "Noise" }; }

    //==============================================================================
    /** Takes the sample rate (and the voice handler) and carries frequency and ratio to the
        voices; the display ring keeps its own shape, and the refreshes that the settings ask
        for are sent once at the end.
    */
    void prepare (PrepareSpecs specs) override
    {
        sampleRate = specs.sampleRate;
        setRefreshDeferred (true);

        if constexpr (NV > 1)
        {
            voiceIndex = specs.voiceIndex;
            states.prepare (specs);

            allVoices = true;
            setFrequency (frequency);
            setPitchMultiplier (phase.ratio);
            allVoices = false;
        }
        else
        {
            if (sampleRate > 0.0)
            {
                phase.increment = getIncrement (frequency);
                states[0].increment = phase.increment;
            }

            states[0].ratio = phase.ratio;
            refreshDisplay();
        }

        setRefreshDeferred (false);
    }

    void reset() noexcept
    {
        states.forEach ([] (OscillatorState& s) { s.phase = 0.0; });
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        auto& s = states.get();
        const auto nyquistGate = getNyquistGate (s);

        if (s.gate == 0 || d.numChannels <= 0)
            return;

        const auto m = (int) mode;
        const auto* table = getSineTable();
        auto noise = [] { return OscillatorNoise::next(); };

        if (d.numChannels == 2)
        {
            auto* l = d.channels[0];
            auto* r = d.channels[1];

            for (int i = 0; i < d.numSamples; ++i)
            {
                const auto v = s.tick (m, table, noise) * s.gain * nyquistGate;
                l[i] += v;
                r[i] += v;
            }
        }
        else
        {
            auto* l = d.channels[0];

            for (int i = 0; i < d.numSamples; ++i)
                l[i] += s.tick (m, table, noise) * s.gain * nyquistGate;
        }
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        auto& s = states.get();
        const auto nyquistGate = getNyquistGate (s);

        if (s.gate == 0 || frame.size() == 0)
            return;

        const auto v = s.tick ((int) mode, getSineTable(), [] { return OscillatorNoise::next(); }) * s.gain * nyquistGate;

        if (frame.size() == 2)
        {
            frame[0] += v;
            frame[1] += v;
        }
        else
        {
            frame[0] += v;
        }
    }

    void handleKobuEvent (kobu::KobuEvent& e) noexcept
    {
        if (! NoteEvent::isNoteOn (e))
            return;

        const auto f = NoteEvent::getNoteOnFrequency (e);

        if constexpr (NV > 1)
        {
            setFrequency (f);
        }
        else
        {
            frequency = f;

            if (sampleRate > 0.0)
            {
                phase.increment = getIncrement (f);
                states[0].increment = phase.increment;
            }
        }
    }

    //==============================================================================
    /** The mode is the value truncated toward zero; a value beyond the list (however far)
        gives a mode that adds nothing.
    */
    void setMode (double v) noexcept
    {
        mode = (Mode) (v > -1.0 && v < (double) OscillatorState::numModes ? (int) v : -1);
        refreshDisplay();
    }

    void setFrequency (double v) noexcept
    {
        frequency = v;

        if (sampleRate > 0.0)
        {
            const auto inc = getIncrement (v);
            phase.increment = inc;
            forSelectedStates ([inc] (OscillatorState& s) { s.increment = inc; });
        }
    }

    void setPitchMultiplier (double v) noexcept
    {
        v = kobu::ParameterLimits::ratio (v);
        phase.ratio = v;
        forSelectedStates ([v] (OscillatorState& s) { s.ratio = v; });
        refreshDisplay();
    }

    void setGate (double v) noexcept
    {
        const int on = v > 0.5 ? 1 : 0;

        states.forEach ([on] (OscillatorState& s)
        {
            if (on != 0 && s.gate == 0)
                s.phase = 0.0;

            s.gate = on;
        });
    }

    /** The offset within one cycle: only the part after the point counts (the wave repeats). */
    void setPhase (double v) noexcept
    {
        const auto offset = (v - std::floor (v)) * OscillatorState::cycleLength;
        phase.phaseOffset = offset;
        forSelectedStates ([offset] (OscillatorState& s) { s.phaseOffset = offset; });
        refreshDisplay();
    }

    void setGain (double v) noexcept
    {
        const auto g = (float) v;
        phase.gain = g;
        forSelectedStates ([g] (OscillatorState& s) { s.gain = g; });
        refreshDisplay();
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)      setMode (v);
        else if constexpr (P == 1) setFrequency (v);
        else if constexpr (P == 2) setPitchMultiplier (v);
        else if constexpr (P == 3) setGate (v);
        else if constexpr (P == 4) setPhase (v);
        else if constexpr (P == 5) setGain (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<oscillator> b (*this, list);
        b.template addWithNames<0> ("Mode", getModeNames(), 0.0f);
        b.template add<1> ("Frequency", 20.0f, 20000.0f, 0.1f, 0.22990456f, 220.0f, "Frequency");
        b.template add<2> ("Freq Ratio", 1.0f, 16.0f, 1.0f, 1.0f, 1.0f);
        b.template addWithNames<3> ("Gate", { "Off", "On" }, 1.0f);
        b.template add<4> ("Phase", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "NormalizedPercentage");
        b.template add<5> ("Gain", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
    }

    //==============================================================================
    const OscillatorState& getState (int voice) noexcept    { return states[voice]; }

    /** The values the waveform display draws from (its phase stays 0). */
    const OscillatorState& getDisplayState() const noexcept { return phase; }

    int getMode() const noexcept                            { return (int) mode; }
    double getFrequency() const noexcept                    { return frequency; }

private:
    /** The phase step per sample of a frequency at the prepared rate. The frequency counts as
        above 0 and at most the sample rate: what lies above half the rate is muted anyway.
    */
    double getIncrement (double hz) const noexcept
    {
        return kobu::ParameterLimits::frequency (hz, sampleRate) / sampleRate * OscillatorState::cycleLength;
    }

    static float getNyquistGate (const OscillatorState& s) noexcept
    {
        return s.increment * s.ratio > OscillatorState::cycleLength * 0.5 ? 0.0f : 1.0f;
    }

    /** The states a frequency, ratio, phase or gain change reaches: the first one while no
        voice index is known, all of them inside prepare or outside any voice, else the voice's.
    */
    template <typename F>
    void forSelectedStates (F&& f) noexcept
    {
        if constexpr (NV == 1)
        {
            f (states[0]);
        }
        else
        {
            if (voiceIndex == nullptr)
            {
                f (states[0]);
            }
            else if (allVoices || voiceIndex->getVoiceIndex() == -1)
            {
                for (int i = 0; i < NV; ++i)
                    f (states[i]);
            }
            else
            {
                f (states[std::clamp (voiceIndex->getVoiceIndex(), 0, NV - 1)]);
            }
        }
    }


    double sampleRate = 44100.0;
    const brel::Types::PolyHandler* voiceIndex = nullptr;
    bool allVoices = false;
    PolyData<OscillatorState, NV> states;
    double frequency = 220.0;
};

} // namespace vantra::core
