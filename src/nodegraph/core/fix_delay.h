#pragma once

#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/dsp/DelayLine.h"
#include "nodegraph/dsp/ParameterLimits.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <memory>
#include <vector>

namespace vantra::core
{

/** A delay of whole samples, one line per channel, that crossfades when its time changes.

    The longest delay is 65,535 samples (1000 ms at 96 kHz is limited to it). Preparing with a
    new channel count replaces the lines; prepare applies the delay time again at the new rate,
    and every prepare and reset silences the lines, so that the first `delay` outputs are 0. Channels without a line (more than were
    prepared) pass unchanged.

    Parameters: "DelayTime" (ms), "FadeTime" (samples of the crossfade).
*/
class fix_delay
{
public:
    using Line = DelayLine<65536>;

    static juce::String getDescription()            { return "a non-interpolating delay line"; }

    fix_delay() = default;
    fix_delay (const fix_delay&) = delete;
    fix_delay& operator= (const fix_delay&) = delete;

    //==============================================================================
    /** Makes one line per channel (keeping them when the count is the same), silences them and
        applies the delay time at the new rate. Not while the node is processed.
    */
    void prepare (PrepareSpecs specs)
    {
        const auto numChannels = std::max (specs.numChannels, 0);

        if ((int) lines.size() != numChannels)
        {
            lines.clear();

            for (int i = 0; i < numChannels; ++i)
                lines.push_back (std::make_unique<Line>());
        }

        // The delay is put in force before the lines are silenced: a crossfade from the old
        // read position of a new or reset line would let the undelayed input through.
        for (auto& l : lines)
        {
            l->setSampleRate (specs.sampleRate);
            l->setDelayTimeSeconds (delayTimeSeconds);
        }

        reset();
    }

    /** Silences every line; the next `delay` outputs are 0. */
    void reset() noexcept
    {
        for (auto& l : lines)
            l->clear();
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        const auto n = std::min (d.numChannels, (int) lines.size());

        for (int c = 0; c < n; ++c)
            lines[(size_t) c]->processBlock (d.channels[c], d.numSamples);
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        const auto n = std::min ((int) frame.size(), (int) lines.size());

        for (int c = 0; c < n; ++c)
            frame[(size_t) c] = lines[(size_t) c]->processSample (frame[(size_t) c]);
    }

    //==============================================================================
    void setDelayTime (double milliseconds) noexcept
    {
        delayTimeSeconds = milliseconds * 0.001;

        for (auto& l : lines)
            l->setDelayTimeSeconds (delayTimeSeconds);
    }

    void setFadeTime (double samples) noexcept
    {
        for (auto& l : lines)
            l->setFadeTimeSamples (kobu::ParameterLimits::toInt (samples));
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            setDelayTime (v);
        else if constexpr (P == 1)
            setFadeTime (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<fix_delay> b (*this, list);
        b.add<0> ("DelayTime", 0.0f, 1000.0f, 0.1f, 0.30103f, 100.0f, "Time");
        b.add<1> ("FadeTime", 0.0f, 1024.0f, 1.0f, 1.0f, 512.0f);
    }

    //==============================================================================
    int getNumLines() const noexcept                { return (int) lines.size(); }
    Line& getLine (int channel) noexcept            { return *lines[(size_t) channel]; }

private:
    std::vector<std::unique_ptr<Line>> lines;
    double delayTimeSeconds = 0.1;
};

} // namespace vantra::core
