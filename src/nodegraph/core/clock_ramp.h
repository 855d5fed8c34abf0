#pragma once

#include "frontend/controller/MasterClock.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "update/TempoListener.h"
#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/data/DisplayBufferBase.h"
#include "nodegraph/dsp/NoteEvent.h"
#include "nodegraph/dsp/ParameterLimits.h"
#include "nodegraph/network/DllBoundaryTempoSyncer.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <algorithm>
#include <cmath>

namespace vantra::core
{

/** A ramp from 0 to 1 locked to the host's musical position, a normalised modulation source.

    One cycle lasts a note value of the tempo table ("Tempo") times "Multiplier" quarter notes,
    and the phase follows the PPQ position the network's tempo source reports: the node joins
    that source at its first prepare and learns tempo, transport and position jumps from it; a
    later prepare at another sample rate computes the cycle's increment again.
    While the transport is stopped the node shows the value "Inactive" chooses (the last ramp
    value, 0 or 1). Before the song start (a pre-roll or count-in, with negative positions) the
    ramp runs on in the same phase, within 0 ... 1, into the bar at 0.

    "UpdateMode" decides what a change of the cycle length does while playing: "Synced" jumps
    to the phase of the current position under the new length, "Continuous" keeps the phase
    accumulated since the last resync.

    The ramp runs whether or not it is added to the first channel ("AddToSignal"). With NV
    voices each voice keeps its own phase; a note-on resynchronises its voice to the position at
    its time stamp and makes it the displayed voice.

    A tempo index outside the table counts as "1/4", a multiplier below 1 (0 or negative, which
    would stop or reverse the cycle and divide by zero) as 1.

    Parameters: "Tempo", "Multiplier", "AddToSignal", "UpdateMode", "Inactive".
*/
template <int NV>
class clock_ramp : public polyphonic_base,
                   public data::display_buffer_base<true>,
                   public kobu::TempoListener
{
public:
    clock_ramp() : polyphonic_base ("clock_ramp", true)
    {
        NodePropertyRegistry::addNodeWithProperty ("clock_ramp", "UseRingBuffer");
    }

    ~clock_ramp() override
    {
        // The network may have let its tempo source go first.
        if (joinedSyncer.get() != nullptr && tempoSyncer != nullptr)
            tempoSyncer->removeTempoListener (this);
    }

    static constexpr bool isPolyphonic()            { return NV > 1; }
    static juce::String getDescription()            { return "Creates a ramp signal that is synced to the KOBU clock"; }

    struct State
    {
        float values[3] { 0.0f, 0.0f, 1.0f };
        bool playing = false;
        bool continuous = false;
        double increment = 0.0;
        double elapsed = 0.0;
        double startPosition = 0.0;
        int tempoIndex = kobu::TempoSyncer::quarterIndex;
        double multiplier = 1.0;
        int inactiveMode = 0;
        double cycleFactor = 1.0;
        double pendingTempo = 0.0;
        double pendingSampleRate = 0.0;

        /** The value shown now: the ramp while playing, the hold value while stopped. */
        float getShownValue() const noexcept     { return playing ? values[0] : values[inactiveMode]; }

        float step() noexcept
        {
            if (pendingSampleRate != 0.0)
            {
                const auto secondsPerQuarter = kobu::TempoSyncer::getSecondsPerQuarter (pendingTempo);
                increment = 1.0 / ((double) kobu::TempoSyncer::getTempoFactor (kobu::TempoSyncer::quarterIndex)
                                   * secondsPerQuarter * pendingSampleRate);

                const int k = tempoIndex >= 0 && tempoIndex < kobu::TempoSyncer::numTempos ? tempoIndex
                                                                                           : kobu::TempoSyncer::quarterIndex;
                const auto m = multiplier >= 1.0 ? multiplier : 1.0;
                cycleFactor = 1.0 / ((double) kobu::TempoSyncer::getTempoFactor (k) * m);
                pendingTempo = pendingSampleRate = 0.0;
            }

            if (! playing)
                return values[inactiveMode];

            double x;

            if (continuous)
            {
                elapsed += increment * cycleFactor;
                x = cycleFactor * startPosition + elapsed;
            }
            else
            {
                elapsed += increment;
                x = cycleFactor * (elapsed + startPosition);
            }

            values[0] = wrapPhase (x);
            return values[0];
        }

        /** The phase of x within one cycle, 0 ... below 1.

            It is taken in double precision: late in a long song the position counts thousands
            of cycles, and a single-precision one would keep too few digits for the phase (at
            4800 quarter notes its steps are 0.002 apart, so a "1/16" ramp would rise in stairs
            of a dozen samples). It also holds for a position before the song start: a host
            reports negative positions during a pre-roll or count-in, where a plain remainder
            would go below 0 and leave the range of the normalised output.
        */
        static float wrapPhase (double x) noexcept
        {
            auto r = (float) (x - std::floor (x));
            return r < 1.0f ? r : 0.0f;     // just below a whole cycle rounds to 1: the next cycle's start
        }
    };

    //==============================================================================
    void prepare (PrepareSpecs specs) override
    {
        display_buffer_base::prepare (specs);
        const bool newRate = specs.sampleRate != sampleRate;
        sampleRate = specs.sampleRate;
        voiceIndex = specs.voiceIndex;
        states.prepare (specs);

        // The tempo source tells the tempo only when it changes: at a new sample rate the
        // increment is computed again here, or the cycle would run off the beat.
        if (newRate && tempoSyncer != nullptr)
            states.forEach ([this] (State& s) { markPending (s); });

        if (tempoSyncer == nullptr && specs.tempoSyncer != nullptr)
        {
            tempoSyncer = specs.tempoSyncer;
            joinedSyncer = specs.tempoSyncer;
            tempoSyncer->addTempoListener (this);
        }
    }

    void setExternalData (const brel::ExternalData& newData, int slotIndex) override
    {
        display_buffer_base::setExternalData (newData, slotIndex);

        if (ringBuffer != nullptr)
            ringBuffer->refreshPropertyObject();
    }

    void reset() noexcept
    {
        states.forEach ([] (State& s) { s.values[0] = 0.0f; });
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        auto& s = states.get();

        if (d.numChannels > 0)
        {
            auto* ch = d.channels[0];

            for (int i = 0; i < d.numSamples; ++i)
                ch[i] += s.step() * signalGain;
        }
        else
        {
            for (int i = 0; i < d.numSamples; ++i)
                s.step();
        }

        if (getCurrentVoice() == displayVoice)
            updateBuffer (s.getShownValue(), d.numSamples);
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        auto& s = states.get();
        const auto v = s.step();

        if (frame.size() > 0)
            frame[0] += v * signalGain;

        if (getCurrentVoice() == displayVoice)
            updateBuffer (s.getShownValue(), 1);
    }

    void handleKobuEvent (kobu::KobuEvent& e) noexcept
    {
        if constexpr (NV > 1)
        {
            if (! NoteEvent::isNoteOn (e))
                return;

            auto& s = states.get();
            displayVoice = getCurrentVoice();

            if (tempoSyncer != nullptr)
                s.startPosition = tempoSyncer->hasPositionFunction() ? tempoSyncer->getPositionInQuarters (NoteEvent::getTimestamp (e))
                                                                     : tempoSyncer->getLastPpqPosition();

            s.elapsed = 0.0;
        }
        else
        {
            juce::ignoreUnused (e);
        }
    }

    bool handleModulation (double& value) noexcept
    {
        value = (double) states.get().getShownValue();
        return true;
    }

    //==============================================================================
    void tempoChanged (double newTempo) override
    {
        tempo = newTempo;
        states.forEach ([this] (State& s) { s.pendingTempo = tempo; s.pendingSampleRate = sampleRate; });
    }

    void onTransportChange (bool isPlaying, double ppqPosition) override
    {
        states.forEach ([isPlaying] (State& s) { s.playing = isPlaying; });

        if (isPlaying)
            onResync (ppqPosition);
    }

    void onResync (double ppqPosition) override
    {
        states.forEach ([ppqPosition] (State& s) { s.startPosition = ppqPosition; s.elapsed = 0.0; });
    }

    //==============================================================================
    void setTempoIndex (double v) noexcept
    {
        const int index = kobu::ParameterLimits::toInt (v);
        states.forEach ([this, index] (State& s) { s.tempoIndex = index; markPending (s); });
    }

    void setMultiplier (double v) noexcept
    {
        states.forEach ([this, v] (State& s) { s.multiplier = v; markPending (s); });
    }

    void setAddToSignal (double v) noexcept         { signalGain = v > 0.5 ? 1.0f : 0.0f; }

    void setUpdateMode (double v) noexcept
    {
        const bool continuous = v < 0.5;
        states.forEach ([continuous] (State& s) { s.continuous = continuous; });
    }

    void setInactiveValue (double v) noexcept
    {
        const int mode = std::clamp (kobu::ParameterLimits::toInt (v), 0, 2);
        states.forEach ([mode] (State& s) { s.inactiveMode = mode; });
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)      setTempoIndex (v);
        else if constexpr (P == 1) setMultiplier (v);
        else if constexpr (P == 2) setAddToSignal (v);
        else if constexpr (P == 3) setUpdateMode (v);
        else if constexpr (P == 4) setInactiveValue (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<clock_ramp> b (*this, list);
        b.template addWithNames<0> ("Tempo", kobu::TempoSyncer::getTempoNames(), (float) kobu::TempoSyncer::getTempoIndexForName ("1/4"));
        b.template add<1> ("Multiplier", 1.0f, 16.0f, 1.0f, 1.0f, 1.0f);
        b.template addWithNames<2> ("AddToSignal", { "No", "Yes" }, 0.0f);
        b.template addWithNames<3> ("UpdateMode", { "Continuous", "Synced" }, 1.0f);
        b.template addWithNames<4> ("Inactive", { "Current", "Zero", "One" }, 0.0f);
    }

    //==============================================================================
    const State& getState (int voice) noexcept      { return states[voice]; }
    int getDisplayVoice() const noexcept            { return displayVoice; }

private:
    void markPending (State& s) const noexcept
    {
        s.pendingTempo = tempo;
        s.pendingSampleRate = sampleRate;
    }

    /** The index of the voice being rendered, clamped to 0 ... 256 (0 in the one-voice form). */
    int getCurrentVoice() const noexcept
    {
        if constexpr (NV > 1)
            return voiceIndex != nullptr ? std::clamp (voiceIndex->getVoiceIndex(), 0, 256) : 0;
        else
            return 0;
    }

    int displayVoice = 0;
    double tempo = 120.0;
    double sampleRate = 44100.0;
    float signalGain = 0.0f;
    brel::Types::DllBoundaryTempoSyncer* tempoSyncer = nullptr;
    juce::WeakReference<kobu::TempoListener> joinedSyncer;
    const brel::Types::PolyHandler* voiceIndex = nullptr;
    PolyData<State, NV> states;
};

} // namespace vantra::core
