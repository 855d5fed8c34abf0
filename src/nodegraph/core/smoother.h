#pragma once

#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/dsp/NoteEvent.h"
#include "nodegraph/dsp/ParameterLimits.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <atomic>
#include <cmath>

namespace vantra::core
{

/** Smooths the first channel of the signal with a one-pole low-pass whose time is set in
    milliseconds (cut-off 1000 / time Hz); a time of 0 passes the signal unchanged. Other
    channels pass unchanged.

    Every reset and note-on starts the filter again from "DefaultValue", so a voice's signal
    always glides from there rather than from the last value of the voice before it.

    A negative time, which a network may store, counts as 0 (no smoothing), as in the
    control nodes' smoothers: its pole would lie outside the unit circle.

    With NV voices each voice has its own filter (see PolyData for which voices a change
    reaches).

    Threads: the pole and the on/off switch may be set from any thread while the audio thread
    filters; they are single atomic values, so the filter never sees half a change.

    Parameters: "SmoothingTime" (ms), "DefaultValue".
*/
template <int NV>
class smoother : public polyphonic_base
{
public:
    /** One voice's filter: y = (1 - c) x + c y[n-1]. */
    struct Filter
    {
        /** Computes the pole for a time in ms; nothing while the rate is not known. */
        void setTime (float ms) noexcept
        {
            time = ms;
            enabled.store (ms != 0.0f, std::memory_order_relaxed);

            if (sampleRate > 0.0f)
                pole.store (std::exp ((1000.0f / ms) * -6.2831855f / sampleRate), std::memory_order_relaxed);
        }

        float filter (float x, float c) noexcept
        {
            const auto a0 = 1.0f - c;
            const auto b1 = -c;
            const auto y = a0 * x - b1 * state;
            lastOutput = state = y;
            return y;
        }

        std::atomic<bool> enabled { false };
        std::atomic<float> pole { 0.0f };
        float sampleRate = -1.0f;
        float time = 0.0f;
        float lastOutput = 0.0f;
        float state = 0.0f;
    };

    smoother() : polyphonic_base ("smoother") {}

    static constexpr bool isPolyphonic()            { return NV > 1; }
    static juce::String getDescription()            { return "Smoothes the input signal using a low pass filter"; }

    //==============================================================================
    void prepare (PrepareSpecs specs)
    {
        filters.prepare (specs);

        filters.forEach ([this, &specs] (Filter& f)
        {
            f.sampleRate = (float) specs.sampleRate;
            f.setTime ((float) smoothingTime);
        });
    }

    void reset() noexcept
    {
        filters.forEach ([v = defaultValue] (Filter& f) { f.lastOutput = f.state = v; });
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        auto& f = filters.get();

        if (d.numSamples <= 0 || d.numChannels <= 0 || ! f.enabled.load (std::memory_order_relaxed))
            return;

        const auto c = f.pole.load (std::memory_order_relaxed);
        auto* x = d.channels[0];

        for (int i = 0; i < d.numSamples; ++i)
            x[i] = f.filter (x[i], c);
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        auto& f = filters.get();

        if (frame.size() > 0 && f.enabled.load (std::memory_order_relaxed))
            frame[0] = f.filter (frame[0], f.pole.load (std::memory_order_relaxed));
    }

    void handleKobuEvent (kobu::KobuEvent& e) noexcept
    {
        if (NoteEvent::isNoteOn (e))
        {
            auto& f = filters.get();
            f.lastOutput = f.state = defaultValue;
        }
    }

    //==============================================================================
    void setSmoothingTime (double ms) noexcept
    {
        ms = kobu::ParameterLimits::time (ms);
        smoothingTime = ms;
        filters.forEach ([ms] (Filter& f) { f.setTime ((float) ms); });
    }

    void setDefaultValue (double v) noexcept
    {
        defaultValue = (float) v;

        if (smoothingTime <= 0.0)
            filters.forEach ([d = defaultValue] (Filter& f) { f.lastOutput = f.state = d; });
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            setSmoothingTime (v);
        else if constexpr (P == 1)
            setDefaultValue (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<smoother> b (*this, list);
        b.template add<1> ("DefaultValue", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "NormalizedPercentage");
        b.template add<0> ("SmoothingTime", 0.0f, 2000.0f, 0.1f, 0.23137821f, 100.0f, "Time");
    }

    //==============================================================================
    Filter& getFilter (int voice) noexcept          { return filters[voice]; }

private:
    double smoothingTime = 100.0;
    float defaultValue = 0.0f;
    PolyData<Filter, NV> filters;
};

} // namespace vantra::core
