#pragma once

#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <cmath>

namespace vantra::fx
{

/** Quantises every sample onto a grid of steps of 2 to the power of minus the bit depth.

    Parameters:
    - "BitDepth" (4 ... 16, clamped by the setter to 1 ... 16; fractional depths give steps that
      are not whole powers of two);
    - "Mode": "DC" rounds up onto the grid and shifts down by half a step (silence becomes
      -step / 2), "Bipolar" truncates towards zero (silence stays 0, the curve is symmetric).

    Every channel of a block or frame uses the same depth; there is no state between samples.
    In the 256-voice form each voice has its own depth, while the mode is one for all voices.
*/
template <int NV>
class bitcrush : public polyphonic_base
{
public:
    bitcrush() : polyphonic_base ("bitcrush") {}

    static constexpr bool isPolyphonic()        { return NV > 1; }
    static juce::String getDescription()        { return "A bitcrusher effect node"; }

    void prepare (PrepareSpecs specs) noexcept  { bitDepth.prepare (specs); }
    void reset() noexcept {}

    template <typename PD>
    void process (PD& d) noexcept
    {
        const auto depth = bitDepth.get();

        for (int c = 0; c < d.numChannels; ++c)
            crush (d.channels[c], d.numSamples, depth);
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        crush (frame.data(), (int) frame.size(), bitDepth.get());
    }

    void setBitDepth (double v) noexcept
    {
        const auto depth = juce::jlimit (1.0f, 16.0f, (float) v);

        // A value that is not a number keeps the depth.
        if (! std::isnan (depth))
            bitDepth.forEach ([depth] (float& d) { d = depth; });
    }

    void setMode (double v) noexcept            { bipolar = v > 0.5; }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            setBitDepth (v);
        else if constexpr (P == 1)
            setMode (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<bitcrush> b (*this, list);
        b.template add<0> ("BitDepth", 4.0f, 16.0f, 0.1f, 1.0f, 16.0f);
        b.template addWithNames<1> ("Mode", { "DC", "Bipolar" }, 0.0f);
    }

    float getBitDepth (int voice = 0) noexcept  { return bitDepth[voice]; }
    bool isBipolar() const noexcept             { return bipolar; }

private:
    void crush (float* data, int numSamples, float depth) const noexcept
    {
        const float a = std::pow (2.0f, depth);
        const float s = 1.0f / a;

        if (bipolar)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const auto x = data[i];
                data[i] = x > 0.0f ? s * std::floor (a * x) : s * std::ceil (a * x);
            }
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
                data[i] = (float) ((double) (std::ceil (a * data[i]) * s) - (double) s * 0.5);
        }
    }

    PolyData<float, NV> bitDepth { initialDepths() };
    bool bipolar = false;

    static PolyData<float, NV> initialDepths() noexcept
    {
        PolyData<float, NV> d;
        d.forEach ([] (float& x) { x = 16.0f; });
        return d;
    }
};

} // namespace vantra::fx
