#pragma once

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/data/DisplayBufferBase.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <algorithm>

namespace vantra::core
{

/** A rising ramp from 0 to 1 with a period in milliseconds, a normalised modulation source.

    While "Gate" is on the ramp is added to every channel, published as the modulation value
    and written to the display. Passing 1 it restarts at "LoopStart", so it cycles over 0 ... 1,
    over the upper part of the range, or (loop start 1) rises once and holds 1. Opening the gate
    restarts at 0; closing it puts the ramp back to 0 and silences it.

    After a block the value published and drawn is the next value the ramp would give (it may
    lie above 1 by less than one increment, the wrap coming at the next sample); the frame path
    publishes the value it wrote.

    With NV voices each voice has its own ramp: a change made while a voice renders reaches that
    voice, one made outside any voice (or before prepare) all of them.

    Parameters: "PeriodTime" (ms), "LoopStart", "Gate".
*/
template <int NV>
class ramp : public data::display_buffer_base<true>,
             public polyphonic_base
{
public:
    ramp() : polyphonic_base ("ramp")
    {
        NodePropertyRegistry::addNodeWithProperty ("ramp", "UseRingBuffer");
    }

    static constexpr bool isPolyphonic()            { return NV > 1; }
    static juce::String getDescription()            { return "Creates a ramp signal that can be used as modulation source"; }

    /** The per-sample increment of a period (ms) at a sample rate: 1 / seconds, at most
        99999.99999999999 Hz, over the rate, and never below 1e-7.
    */
    static double getIncrement (double periodMs, double sampleRate) noexcept
    {
        const auto s = periodMs * 0.001;
        const auto f = s > 0.00001 ? 1.0 / s : 99999.99999999999;
        return std::max (f / sampleRate, 0.0000001);
    }

    struct State
    {
        double position = 0.0;
        double increment = 10.0 / 44100.0;
        double loopStart = 0.0;
        bool active = false;
        float modValue = 0.0f;
        int changed = 0;
    };

    //==============================================================================
    void prepare (PrepareSpecs specs) override
    {
        display_buffer_base::prepare (specs);
        voiceIndex = specs.voiceIndex;
        states.prepare (specs);
        sampleRate = specs.sampleRate;
        updateIncrements();
    }

    void setExternalData (const brel::ExternalData& newData, int slotIndex) override
    {
        display_buffer_base::setExternalData (newData, slotIndex);

        if (ringBuffer != nullptr)
            ringBuffer->refreshPropertyObject();
    }

    void reset() noexcept
    {
        states.forEach ([] (State& s) { s.position = 0.0; });
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        auto& s = states.get();

        if (! s.active)
        {
            updateBuffer (s.position, d.numSamples);
            return;
        }

        const auto start = s.position;
        auto v = start;

        for (int c = 0; c < d.numChannels; ++c)
        {
            auto* ch = d.channels[c];
            v = start;

            for (int i = 0; i < d.numSamples; ++i)
            {
                if (v > 1.0)
                    v = s.loopStart;

                ch[i] += (float) v;
                v += s.increment;
            }
        }

        s.position = v;
        s.modValue = (float) v;
        s.changed = 1;
        updateBuffer (v, d.numSamples);
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        auto& s = states.get();

        if (! s.active)
            return;

        const auto old = s.position;
        s.position = old + s.increment;
        auto out = old;

        if (out > 1.0)
        {
            out = s.loopStart;
            s.position = s.loopStart;
        }

        for (auto& x : frame)
            x += (float) out;

        s.modValue = (float) out;
        s.changed = 1;
        updateBuffer (out, 1);
    }

    bool handleModulation (double& value) noexcept
    {
        if constexpr (NV > 1)
        {
            if (voiceIndex == nullptr || voiceIndex->getVoiceIndex() < 0)
                return false;
        }

        auto& s = states.get();

        if (s.changed == 0)
            return false;

        s.changed = 0;
        value = (double) s.modValue;
        return true;
    }

    //==============================================================================
    void setPeriodTime (double ms) noexcept
    {
        if (ms <= 0.0)
            return;

        periodTime = ms;
        updateIncrements();
    }

    void setLoopStart (double v) noexcept
    {
        const auto l = v < 0.0 ? 0.0 : std::min (v, 1.0);
        states.forEach ([l] (State& s) { s.loopStart = l; });
    }

    void setGate (double v) noexcept
    {
        const bool on = v > 0.5;

        states.forEach ([on] (State& s)
        {
            if (s.active != on)
            {
                s.active = on;
                s.position = 0.0;
            }
        });
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)      setPeriodTime (v);
        else if constexpr (P == 1) setLoopStart (v);
        else if constexpr (P == 2) setGate (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<ramp> b (*this, list);
        b.template add<0> ("PeriodTime", 0.1f, 1000.0f, 0.1f, 1.0f, 100.0f, "Time");
        b.template add<1> ("LoopStart", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "NormalizedPercentage");
        b.template addWithNames<2> ("Gate", { "Off", "On" }, 1.0f);
    }

    //==============================================================================
    const State& getState (int voice) noexcept      { return states[voice]; }

private:
    void updateIncrements() noexcept
    {
        if (periodTime > 0.0 && sampleRate > 0.0)
        {
            const auto inc = getIncrement (periodTime, sampleRate);
            states.forEach ([inc] (State& s) { s.increment = inc; });
        }
    }

    double sampleRate = 44100.0;
    double periodTime = 100.0;
    const brel::Types::PolyHandler* voiceIndex = nullptr;
    PolyData<State, NV> states;
};

} // namespace vantra::core
