#pragma once

#include "nodegraph/core/KobuDspBase.h"
#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/dsp/DelayLine.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <cmath>

namespace vantra::fx
{

/** Places a stereo signal by delaying one of its channels by up to 20 milliseconds.

    "Position" (-1 ... 1): a positive value delays the left channel (channel 0) by
    |position| x 20 ms, truncated to whole samples and cut at 2047, and moves the image to the
    right; a negative value delays the right channel (channel 1) instead; 0 delays neither. A
    change takes effect at once, without a crossfade; a value that is not a number leaves the
    delays as they are.

    A block or frame of two or more channels has its first two channels delayed, the others
    pass unchanged. A single channel has no partner to be placed against and passes unchanged.

    In the 256-voice form each voice has its own pair of delay lines; the position is one for
    the whole node. Processing never allocates: the lines are allocated with the node.
*/
template <int NV>
class haas : public KobuDspBase,
             public polyphonic_base
{
public:
    static constexpr double maxDelaySeconds = 0.02;

    using Line = ::DelayLine<2048>;

    struct Lines
    {
        Line left, right;
    };

    haas() : polyphonic_base ("haas") {}

    static constexpr bool isPolyphonic()        { return NV > 1; }
    static juce::String getDescription()        { return "A Haas effect (simulate stereo position using delay)"; }

    void prepare (PrepareSpecs specs) noexcept
    {
        lines.prepare (specs);

        lines.forEach ([&specs] (Lines& l)
        {
            for (auto* line : { &l.left, &l.right })
            {
                line->setSampleRate (specs.sampleRate);
                line->setFadeTimeSamples (0);
            }
        });

        setPosition (position);
    }

    void reset() noexcept
    {
        lines.forEach ([] (Lines& l)
        {
            for (auto* line : { &l.left, &l.right })
            {
                line->setFadeTimeSamples (0);
                line->clear();
            }
        });
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        if (d.numChannels < 2)
            return;

        auto& l = lines.get();
        l.left.processBlock (d.channels[0], d.numSamples);
        l.right.processBlock (d.channels[1], d.numSamples);
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        if constexpr (std::tuple_size_v<FD> >= 2)
        {
            auto& l = lines.get();
            frame[0] = l.left.processSample (frame[0]);
            frame[1] = l.right.processSample (frame[1]);
        }
    }

    void setPosition (double x) noexcept
    {
        position = x;

        if (std::isnan (x))
            return;

        const auto t = std::abs (x) * maxDelaySeconds;

        lines.forEach ([x, t] (Lines& l)
        {
            l.left.setDelayTimeSeconds (x > 0.0 ? t : 0.0);
            l.right.setDelayTimeSeconds (x < 0.0 ? t : 0.0);
        });
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            setPosition (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<haas> b (*this, list);
        b.template add<0> ("Position", -1.0f, 1.0f, 0.1f, 1.0f, 0.0f);
    }

    double getPosition() const noexcept         { return position; }
    Lines& getLines (int voice = 0) noexcept    { return lines[voice]; }

private:
    PolyData<Lines, NV> lines;
    double position = 0.0;
};

} // namespace vantra::fx
