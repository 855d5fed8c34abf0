#pragma once

#include "nodegraph/dsp/DelayChorus.h"
#include "nodegraph/jdsp/jwrapper.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <cmath>

namespace vantra::jdsp
{

/** A chorus over JUCE's chorus algorithm (kobu::DelayChorus computes juce::dsp::Chorus's samples
    in less time), for monophonic networks only (a polyphonic network gets the
    wrap::illegal_poly stand-in).

    Parameters: "CentreDelay" (ms), "Depth", "Feedback", "Rate" (Hz) and "Mix". Every value is
    clamped into what the JUCE chorus accepts before it gets there: the centre delay to
    1 ... 99.9 ms, depth and mix to 0 ... 1, feedback to -0.99 ... 0.99 and the rate to 0 and
    anything below 100 Hz. A value that is not a number acts as the lower end.

    The chorus accepts a feedback of -1 and 1 too, but its delay loop then keeps all it is fed:
    the output grows for as long as the chorus runs. So the node keeps the feedback below 1.

    The JUCE chorus keeps per-channel state for the channel count of its last prepare and a
    scratch buffer of the prepared block size. So the node processes a longer block in pieces
    of the prepared size, and refuses (leaves unchanged) a block or frame with more channels
    than it was prepared for, and everything before its first prepare with a usable rate and
    block size.
*/
class jchorus : public base::jwrapper<kobu::DelayChorus, 1>
{
public:
    static constexpr double maxCentreDelay = 99.9;
    static constexpr double maxFeedback = 0.99;

    /** The largest rate below 100 Hz, where the JUCE chorus stops accepting rates. */
    static constexpr float maxRate = 99.99f;

    jchorus() = default;

    static juce::String getDescription()        { return {}; }

    void prepare (PrepareSpecs specs) override
    {
        voiceIndex = specs.voiceIndex;

        if (specs.sampleRate <= 0.0 || specs.blockSize <= 0 || specs.numChannels <= 0)
        {
            preparedChannels = 0;
            preparedBlockSize = 0;
            return;
        }

        objects[0].prepare (toProcessSpec (specs));
        preparedChannels = specs.numChannels;
        preparedBlockSize = specs.blockSize;
    }

    void process (ProcessData& data) noexcept
    {
        processInPieces (data.channels, data.numChannels, data.numSamples);
    }

    template <size_t C>
    void processFrame (std::array<float, C>& frame) noexcept
    {
        float* channels[C];

        for (size_t c = 0; c < C; ++c)
            channels[c] = frame.data() + c;

        processInPieces (channels, (int) C, 1);
    }

    //==============================================================================
    void setCentreDelay (double ms) noexcept
    {
        objects[0].setCentreDelay ((float) clampValue (ms, 1.0, maxCentreDelay));
    }

    void setDepth (double v) noexcept       { objects[0].setDepth ((float) clampValue (v, 0.0, 1.0)); }
    void setFeedback (double v) noexcept    { objects[0].setFeedback ((float) clampValue (v, -maxFeedback, maxFeedback)); }
    void setRate (double hz) noexcept       { objects[0].setRate (juce::jmin (maxRate, (float) clampValue (hz, 0.0, 100.0))); }
    void setMix (double v) noexcept         { objects[0].setMix ((float) clampValue (v, 0.0, 1.0)); }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            setCentreDelay (v);
        else if constexpr (P == 1)
            setDepth (v);
        else if constexpr (P == 2)
            setFeedback (v);
        else if constexpr (P == 3)
            setRate (v);
        else if constexpr (P == 4)
            setMix (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list) override
    {
        parameter::DefinitionBuilder<jchorus> b (*this, list);
        b.add<0> ("CentreDelay", 0.0f, 100.0f, 0.0f, 1.0f, 7.0f, "Time");
        b.add<1> ("Depth", 0.0f, 1.0f, 0.0f, 1.0f, 0.25f, "NormalizedPercentage");
        b.add<2> ("Feedback", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, "NormalizedPercentage");
        b.add<3> ("Rate", 0.0f, 100.0f, 0.0f, 0.30103f, 1.0f, "Frequency");
        b.add<4> ("Mix", 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "NormalizedPercentage");
    }

    int getPreparedChannels() const noexcept    { return preparedChannels; }

private:
    static double clampValue (double v, double lo, double hi) noexcept
    {
        return std::isnan (v) ? lo : juce::jlimit (lo, hi, v);
    }

    void processInPieces (float* const* channels, int numChannels, int numSamples) noexcept
    {
        if (numChannels > preparedChannels || preparedBlockSize <= 0)
            return;

        float* piece[ProcessData::maxChannels];

        if (numChannels > ProcessData::maxChannels)
            return;

        for (int start = 0; start < numSamples; start += preparedBlockSize)
        {
            for (int c = 0; c < numChannels; ++c)
                piece[c] = channels[c] + start;

            processChannels (objects[0], piece, numChannels, juce::jmin (preparedBlockSize, numSamples - start));
        }
    }

    int preparedChannels = 0;
    int preparedBlockSize = 0;
};

} // namespace vantra::jdsp
