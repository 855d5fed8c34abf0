#pragma once

#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <array>
#include <cmath>

namespace vantra::fx
{

/** Lowers the effective sample rate: every taken frame passes unchanged and is then held for
    "Counter" further samples, so the output changes every "Counter" + 1 samples.

    "Counter" is rounded to the nearest whole number (halves to the even one) and kept within
    1 ... 44100; a new factor takes effect at the next frame that is taken.

    Channels: the node holds one value for each of up to 16 channels. A block that lies wholly
    inside the running hold is filled with the held values of up to 16 channels; the
    frame-by-frame path handles one to eight channels. A block of more channels than a path
    handles passes unchanged and leaves the countdown as it was.

    In the 256-voice form each voice has its own factor, countdown and held values.
*/
template <int NV>
class sampleandhold : public polyphonic_base
{
public:
    static constexpr int maxHeldChannels = 16;
    static constexpr int maxFrameChannels = 8;
    static constexpr int maxHoldFactor = 44100;

    struct State
    {
        int holdFactor = 1;
        int countdown = 0;
        std::array<float, maxHeldChannels> held {};
    };

    sampleandhold() : polyphonic_base ("sampleandhold") {}

    static constexpr bool isPolyphonic()        { return NV > 1; }
    static juce::String getDescription()        { return "A sample and hold effect node"; }

    void prepare (PrepareSpecs specs) noexcept  { states.prepare (specs); }

    void reset() noexcept
    {
        states.forEach ([] (State& s)
        {
            s.countdown = 0;
            s.held.fill (0.0f);
        });
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        auto& s = states.get();
        const int numChannels = d.numChannels;
        const int numSamples = d.numSamples;

        if (numChannels <= 0 || numChannels > maxHeldChannels)
            return;

        if (numSamples < s.countdown)
        {
            for (int c = 0; c < numChannels; ++c)
                juce::FloatVectorOperations::fill (d.channels[c], s.held[(size_t) c], numSamples);

            s.countdown -= numSamples;
            return;
        }

        if (numChannels > maxFrameChannels)
            return;

        for (int i = 0; i < numSamples; ++i)
        {
            if (s.countdown != 0)
            {
                for (int c = 0; c < numChannels; ++c)
                    d.channels[c][i] = s.held[(size_t) c];

                --s.countdown;
            }
            else
            {
                for (int c = 0; c < numChannels; ++c)
                    s.held[(size_t) c] = d.channels[c][i];

                s.countdown = s.holdFactor;
            }
        }
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        static_assert (std::tuple_size_v<FD> <= (size_t) maxFrameChannels);
        auto& s = states.get();

        if (s.countdown != 0)
        {
            for (size_t c = 0; c < frame.size(); ++c)
                frame[c] = s.held[c];

            --s.countdown;
        }
        else
        {
            for (size_t c = 0; c < frame.size(); ++c)
                s.held[c] = frame[c];

            s.countdown = s.holdFactor;
        }
    }

    void setCounter (double v) noexcept
    {
        if (std::isnan (v))
            return;

        const auto factor = (int) juce::jlimit (1.0, (double) maxHoldFactor, std::nearbyint (v));
        states.forEach ([factor] (State& s) { s.holdFactor = factor; });
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            setCounter (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<sampleandhold> b (*this, list);
        b.template add<0> ("Counter", 1.0f, 64.0f, 1.0f, 1.0f, 1.0f);
    }

    const State& getState (int voice = 0) noexcept  { return states[voice]; }

private:
    PolyData<State, NV> states;
};

} // namespace vantra::fx
