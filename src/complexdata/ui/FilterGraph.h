#pragma once

#include "complexdata/ui/ComplexDataEditorComponent.h"

namespace kobu
{

/** Shows the combined magnitude response of the filters that publish into a filter data
    object, on a logarithmic frequency axis from 20 Hz to 20 kHz (cut below half the sources'
    sample rate) and a decibel axis of +-maxDecibels.

    The graph repaints whenever the object announces new coefficients or a new sample rate;
    the object has copied its sources' records by then. Filters that are off count as flat.
    Band handles come with the full graph.
*/
class FilterGraph : public ComplexDataEditorComponent
{
public:
    static constexpr int defaultWidth = 256;
    static constexpr int defaultHeight = 128;

    static constexpr double minFrequency = 20.0;
    static constexpr double maxFrequency = 20000.0;
    static constexpr double maxDecibels = 24.0;

    /** The sample rate assumed while no source has set one. */
    static constexpr double defaultSampleRate = 44100.0;

    /** numBands: bands the graph draws handles for (none yet). */
    explicit FilterGraph (int numBands = 0);
    ~FilterGraph() override;

    void paint (juce::Graphics& g) override;

    /** The linear magnitude of all sources in series at a frequency in Hz (1 without data). */
    double getMagnitudeAt (double frequency) const;

    /** The frequency at a horizontal position from 0 to 1. */
    double getFrequencyAt (double normalisedX) const;

    int getNumBands() const noexcept                        { return numBands; }

    /** The response curve across the area, one point per pixel column; empty without data. */
    juce::Path createResponseCurve (juce::Rectangle<float> area) const;

private:
    double getSampleRate() const;

    const int numBands;

    JUCE_DECLARE_NON_COPYABLE (FilterGraph)
};

} // namespace kobu
