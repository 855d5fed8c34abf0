#pragma once

#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace vantra::math
{

/** Maps every sample from an input range onto an output range: the part of the input between
    "InputStart" and "InputEnd" is stretched linearly onto "OutputStart" ... "OutputEnd", and
    inputs outside it are held at the ends. Equal input ends map everything onto OutputStart.

    y = OutputStart + clamp (x - InputStart, 0, |InputEnd - InputStart|) × scale

    The range and the scale are worked out at each parameter change, never while processing.
    One set of values serves every voice.

    Parameters: "InputStart", "InputEnd", "OutputStart", "OutputEnd".
*/
class map : public mothernode
{
public:
    static juce::String getDescription()            { return "A math operator that maps a signal from one range to another"; }

    void prepare (PrepareSpecs) noexcept {}
    void reset() noexcept {}

    float mapValue (float x) const noexcept
    {
        return outputStart + std::clamp (x - inputStart, 0.0f, inputRange) * scale;
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        for (int c = 0; c < d.numChannels; ++c)
        {
            auto* ch = d.channels[c];
            juce::FloatVectorOperations::add (ch, -inputStart, d.numSamples);
            juce::FloatVectorOperations::clip (ch, ch, 0.0f, inputRange, d.numSamples);
            juce::FloatVectorOperations::multiply (ch, scale, d.numSamples);
            juce::FloatVectorOperations::add (ch, outputStart, d.numSamples);
        }
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        for (auto& s : frame)
            s = mapValue (s);
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)      inputStart = (float) v;
        else if constexpr (P == 1) inputEnd = (float) v;
        else if constexpr (P == 2) outputStart = (float) v;
        else if constexpr (P == 3) outputEnd = (float) v;

        const auto d = inputEnd - inputStart;
        scale = inputStart != inputEnd ? (outputEnd - outputStart) * (1.0f / d) : 0.0f;
        inputRange = std::abs (d);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<map> b (*this, list);
        b.add<0> ("InputStart", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.add<1> ("InputEnd", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
        b.add<2> ("OutputStart", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.add<3> ("OutputEnd", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
    }

    float getInputRange() const noexcept            { return inputRange; }
    float getScale() const noexcept                 { return scale; }

private:
    float inputStart = 0.0f, inputEnd = 1.0f, outputStart = 0.0f, outputEnd = 1.0f;
    float inputRange = 1.0f, scale = 1.0f;
};

} // namespace vantra::math
