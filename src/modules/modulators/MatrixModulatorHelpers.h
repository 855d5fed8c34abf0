#pragma once

#include "modules/modulators/MatrixModulator.h"

#include "core/modulation/MatrixIds.h"
#include "nodegraph/core/matrix_mod.h"
#include "update/IntervalSteps.h"

#include <cmath>

/*  What the parts of the matrix modulator share: the range trees' reading and writing, the
    control-rate block its nodes process, the names of its stored state and the connection item
    (MatrixModulator.cpp and the MatrixModulator*.cpp files beside it).
*/

namespace kobu
{

namespace matrixModulatorHelpers
{
    inline const juce::Identifier Inverted ("Inverted");

    /** Writes a range into its tree; "Inverted" is there only for an inverted range. */
    inline void storeRange (juce::ValueTree& v, const juce::NormalisableRange<double>& r, bool inverted, bool withStepSize)
    {
        v.setProperty ("min", r.start, nullptr);
        v.setProperty ("max", r.end, nullptr);

        if (withStepSize)
            v.setProperty ("stepSize", r.interval, nullptr);

        v.setProperty ("middlePosition", r.convertFrom0to1 (0.5), nullptr);

        if (inverted)
            v.setProperty (Inverted, true, nullptr);
        else
            v.removeProperty (Inverted, nullptr);
    }

    /** One channel of control-rate values, as a node processes it. */
    struct ControlBlock
    {
        float* channels[1];
        int numChannels = 1;
        int numSamples = 0;
    };

    /** Reads a range from its tree; a missing value keeps the fallback's. */
    inline juce::NormalisableRange<double> readRange (const juce::ValueTree& v, const juce::NormalisableRange<double>& fallback)
    {
        const double start = (double) v.getProperty ("min", fallback.start);
        const double end = (double) v.getProperty ("max", fallback.end);
        const double interval = juce::jmax (0.0, (double) v.getProperty ("stepSize", fallback.interval));

        if (! (end > start))
            return fallback;

        juce::NormalisableRange<double> r (start, end, interval);

        if (v.hasProperty ("middlePosition"))
        {
            const double mid = (double) v["middlePosition"];

            if (mid > start && mid < end)
                r.setSkewForCentre (mid);
        }

        return r;
    }

    /** True when the range tree says its range is inverted. */
    inline bool readInverted (const juce::ValueTree& v)
    {
        return (bool) v.getProperty (Inverted, false);
    }

    /** The base value normalised by the input range, flipped when the range is inverted: not
        clamped.
    */
    inline double normaliseInput (const juce::NormalisableRange<double>& r, bool inverted, double v)
    {
        const double span = r.end - r.start;

        if (span == 0.0)
            return v;

        double x;

        if (r.skew != 1.0)
        {
            x = std::pow (juce::jmax (0.0, (v - r.start) / span), r.skew);
        }
        else
        {
            if (r.interval != 0.0)
                v = kobu::IntervalSteps::truncateToStep (v, r.interval);

            x = (v - r.start) / span;
        }

        return inverted ? 1.0 - x : x;
    }

    inline const juce::Identifier CustomId ("CustomId");
    inline const juce::Identifier UseMidPositionAsZero ("UseMidPositionAsZero");
    inline const juce::Identifier TextConverter ("TextConverter");
} // namespace matrixModulatorHelpers

/** One connection of this target: its "Connection" tree and the node that runs it. */
struct MatrixModulator::Item
{
    /** The samples of the connection's plot. */
    static constexpr int displayLength = 5513;

    explicit Item (const juce::ValueTree& c) : connection (c)
    {
        displayBuffer->setRingBufferSize (1, displayLength);
    }

    /** Hands every property of the connection to the node. */
    void update()
    {
        const int mode = juce::roundToInt ((double) connection.getProperty (MatrixIds::Mode, 0));
        node.setMode ((double) mode);
        scale = mode == 0;
        bipolar = mode == 2;
        intensity = (float) (double) connection.getProperty (MatrixIds::Intensity, 1.0);
        node.setIntensity ((double) intensity);
        node.setAuxIntensity ((double) connection.getProperty (MatrixIds::AuxIntensity, 0.0));
        node.setInverted ((bool) connection.getProperty (MatrixIds::Inverted, false) ? 1.0 : 0.0);
        sourceIndex = juce::jlimit (-1, 64, juce::roundToInt ((double) connection.getProperty (MatrixIds::SourceIndex, -1)));
        node.setSourceIndex ((double) sourceIndex);
        node.setAuxIndex ((double) juce::jlimit (-1, 64, juce::roundToInt ((double) connection.getProperty (MatrixIds::AuxIndex, -1))));
    }

    juce::ValueTree connection;
    vantra::core::matrix_mod<256> node;
    SimpleRingBuffer::Ptr displayBuffer { new SimpleRingBuffer() };
    bool scale = true, bipolar = false;
    float intensity = 1.0f, intensityAtDragStart = 1.0f;
    int sourceIndex = -1;
};

} // namespace kobu
