#pragma once

#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/SampleReader.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/data/DataBase.h"
#include "nodegraph/data/ScopedDataReadLock.h"
#include "nodegraph/dsp/NoteEvent.h"
#include "nodegraph/dsp/ParameterLimits.h"
#include "nodegraph/parameter/DefinitionBuilder.h"
#include "complexdata/ExternalData.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace vantra::core
{

/** Plays the content of its audio-file slot, for one or NV voices.

    Modes ("PlaybackMode"): "Static" loops the file (between its loop points when it has any)
    from its start at a fixed speed, added to the signal; "Signal in" reads the file at the
    position that the first channel's signal (0 to 1) gives and replaces the signal; "MIDI"
    restarts on every note-on at the note's speed, added to the signal. A multi-sample set plays
    the sample that matches the note, velocity and round-robin group 1.

    The data is read under the data object's lock unless another thread writes it (other
    readers share it): a block that meets a writer is left as it is. Parameters: "PlaybackMode", "Gate", "RootFrequency", "FreqRatio".
*/
template <int NV>
class file_player : public data::base,
                    public polyphonic_base
{
public:
    static constexpr int numEventSamples = 256;

    file_player() : polyphonic_base ("file_player", true)
    {
        for (auto& s : eventSamples)
            s.rrGroup = 1;
    }

    static constexpr bool isPolyphonic()            { return NV > 1; }
    // The node hears note-ons in "MIDI" mode through the events every node is given, but its
    // box does not show it as an event node (its family lists it without events).
    static constexpr bool isProcessingKobuEvent()   { return false; }
    static juce::String getDescription()            { return "A simple file player with multiple playback modes"; }

    enum class Mode : int { Static = 0, SignalIn, Midi };

    struct PlaybackState
    {
        double position = 0.0;
        double increment = 0.0;
        double speedFactor = 1.0;
    };

    //==============================================================================
    void prepare (PrepareSpecs newSpecs)
    {
        specs = newSpecs;
        states.prepare (specs);

        if (specs.sampleRate > 0.0)
            rateRatio = externalData.sampleRate / specs.sampleRate;

        startPlayback();
    }

    void reset() noexcept
    {
        startPlayback();
    }

    void setExternalData (const brel::ExternalData& d, int slotIndex) override
    {
        data::base::setExternalData (d, slotIndex);
        dataObject.store (d.obj);

        if (specs.numChannels > 0 && specs.sampleRate > 0.0 && specs.blockSize > 0)
        {
            rateRatio = externalData.sampleRate / specs.sampleRate;
            states.prepare (specs);
        }

        states.forEach ([] (PlaybackState& s) { s.position = 0.0; s.increment = 0.0; });
        startPlayback();
    }

    void handleKobuEvent (kobu::KobuEvent& e) noexcept
    {
        if (mode != (int) Mode::Midi || ! NoteEvent::isNoteOn (e))
            return;

        auto& s = getEventSample();
        auto& state = states.get();

        if (externalData.getEventSample (s, (double) NoteEvent::getTransposedNoteNumber (e), NoteEvent::getVelocity (e)))
            state.increment = s.getPitchRatio();
        else
            state.increment = NoteEvent::getNoteOnFrequency (e) / rootFrequency;

        state.position = 0.0;
    }

    //==============================================================================
    template <typename PD>
    void process (PD& d) noexcept
    {
        if (d.numChannels != 1 && d.numChannels != 2)
            return;

        data::ScopedDataReadLock sl (dataObject.load());

        if (! sl.isLocked() || ! externalData.isCurrent())
            return;

        const auto& s = getEventSample();
        const bool valid = externalData.hasUsableData() && ! s.left.isEmpty();
        const bool stereo = d.numChannels == 2;

        if (! valid)
        {
            if (mode == (int) Mode::SignalIn)
                for (int c = 0; c < d.numChannels; ++c)
                    std::fill (d.channels[c], d.channels[c] + d.numSamples, 0.0f);

            return;
        }

        if (mode == (int) Mode::SignalIn)
        {
            if (d.numSamples > 0)
                setDisplayIndex (std::clamp (d.channels[0][0], 0.0f, 1.0f) * (double) s.left.numSamples);

            for (int i = 0; i < d.numSamples; ++i)
            {
                const auto x = d.channels[0][i];
                d.channels[0][i] = SampleReader::readNormalised (s.left, x);

                if (stereo)
                    d.channels[1][i] = SampleReader::readNormalised (s.right, x);
            }

            return;
        }

        auto& state = states.get();
        setDisplayIndex (SampleReader::loopedDisplayIndex (s, state.position));

        if (state.increment == 0.0)
            return;

        for (int i = 0; i < d.numSamples; ++i)
        {
            const auto v = advance (state, s);

            if (stereo)
            {
                d.channels[0][i] += v[0];
                d.channels[1][i] += v[1];
            }
            else
            {
                d.channels[0][i] += v[0];
            }
        }
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        data::ScopedDataReadLock sl (dataObject.load());

        if (! sl.isLocked() || ! externalData.isCurrent())
            return;

        const auto& s = getEventSample();
        const bool updateDisplay = displayCounter++ >= 1024;

        if (updateDisplay)
            displayCounter = 0;

        if (mode == (int) Mode::SignalIn)
        {
            if (s.left.isEmpty())
            {
                for (auto& x : frame)
                    x = 0.0f;

                return;
            }

            const auto x = frame[0];

            if (updateDisplay)
                setDisplayIndex (std::clamp (x, 0.0f, 1.0f) * (double) s.left.numSamples);

            frame[0] = SampleReader::readNormalised (s.left, x);

            if constexpr (std::tuple_size_v<FD> > 1)
                frame[1] = SampleReader::readNormalised (s.right, x);

            return;
        }

        if (mode != (int) Mode::Static && mode != (int) Mode::Midi)
            return;

        auto& state = states.get();

        if (updateDisplay && s.left.numSamples > 0)
            setDisplayIndex (std::fmod (state.position * rateRatio, (double) s.left.numSamples));

        if (state.increment == 0.0)
            return;

        const auto v = advance (state, s);
        frame[0] += v[0];

        if constexpr (std::tuple_size_v<FD> > 1)
            frame[1] += v[1];
    }

    //==============================================================================
    void setPlaybackMode (double v) noexcept
    {
        mode = kobu::ParameterLimits::toInt (v);
        startPlayback();
    }

    void setGate (double v) noexcept
    {
        const bool on = v > 0.5;
        states.forEach ([on] (PlaybackState& s)
        {
            if (on)
            {
                s.position = 0.0;
                s.increment = 1.0;
            }
            else
            {
                s.increment = 0.0;
            }
        });
    }

    void setRootFrequency (double v) noexcept       { rootFrequency = std::clamp (v, 20.0, 8000.0); }

    void setFreqRatio (double v) noexcept
    {
        states.forEach ([v] (PlaybackState& s) { s.speedFactor = v; });
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)      setPlaybackMode (v);
        else if constexpr (P == 1) setGate (v);
        else if constexpr (P == 2) setRootFrequency (v);
        else if constexpr (P == 3) setFreqRatio (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<file_player> b (*this, list);
        b.template addWithNames<0> ("PlaybackMode", { "Static", "Signal in", "MIDI" }, 0.0f);
        b.template addWithNames<1> ("Gate", { "Off", "On" }, 1.0f);
        b.template add<2> ("RootFrequency", 20.0f, 2000.0f, 0.0f, 1.0f, 440.0f, "Frequency");
        b.template add<3> ("FreqRatio", 0.0f, 2.0f, 0.01f, 1.0f, 1.0f);
    }

    //==============================================================================
    const PlaybackState& getPlaybackState (int voice) noexcept  { return states[voice]; }
    double getRateRatio() const noexcept                        { return rateRatio; }
    double getRootFrequency() const noexcept                    { return rootFrequency; }
    int getMode() const noexcept                                { return mode; }

private:
    std::array<float, 2> advance (PlaybackState& state, const brel::EventSample& s) noexcept
    {
        const auto old = state.position;
        state.position = old + state.increment * state.speedFactor;
        return SampleReader::readLooped (s, old * rateRatio);
    }

    brel::EventSample& getEventSample() noexcept
    {
        return eventSamples[(size_t) SampleReader::getVoice (specs.voiceIndex, numEventSamples)];
    }

    /** Restarts the voices in scope at the pitch of a note 64 (except in "MIDI" mode). */
    void startPlayback() noexcept
    {
        if (mode == (int) Mode::Midi)
            return;

        const int v = specs.voiceIndex != nullptr ? specs.voiceIndex->getVoiceIndex() : -1;

        auto start = [this] (PlaybackState& state, brel::EventSample& s)
        {
            if (externalData.getEventSample (s, 64.0, 1))
                state.increment = s.getPitchRatio();

            state.position = 0.0;
        };

        if (v >= 0)
        {
            start (states.get(), eventSamples[(size_t) std::min (v, numEventSamples - 1)]);
            return;
        }

        // Outside a voice: every voice, each with its own record (the one-voice form's single
        // record goes with the first).
        for (int i = 0; i < NV; ++i)
            start (states[i], eventSamples[(size_t) std::min (i, numEventSamples - 1)]);
    }

    void setDisplayIndex (double position) noexcept
    {
        if (externalData.obj != nullptr)
            externalData.obj->setDisplayIndex (position);
    }

    std::array<brel::EventSample, (size_t) numEventSamples> eventSamples {};
    double rateRatio = 1.0;
    double rootFrequency = 440.0;
    int displayCounter = 0;
    int mode = 0;
    PolyData<PlaybackState, NV> states;
    PrepareSpecs specs;
    /** The slot's data object, for finding its lock before anything else is read. */
    std::atomic<kobu::ComplexDataUIBase*> dataObject { nullptr };
};

} // namespace vantra::core
