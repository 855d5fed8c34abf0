#pragma once

#include "complexdata/FilterDataObject.h"
#include "complexdata/ui/ComplexDataEditorComponent.h"

#include <vector>

namespace kobu
{

/** The shared default style of the curves of the complex-data editors (filter graph, table
    editor, envelope graphs): a light 1-pixel stroke, a faint frame around the curve's bounds,
    a gradient fill and a soft glow. A path whose bounds are not finite draws nothing.
*/
void drawDefaultCurvePath (juce::Graphics& g, const juce::Path& p);

/** Shows the combined magnitude response of the filters that publish into a filter data
    object, on a logarithmic frequency axis from 20 Hz to 20 kHz (cut below half the sources'
    sample rate) and a decibel axis on which gainRange dB lies on the first of numGridLines
    horizontal grid lines, with the frequency grid (30, 40 ... 10000 Hz) and gain labels.

    The graph rebuilds its curve whenever the object announces new coefficients or a new
    sample rate (the object has copied its sources' records by then) and when it is resized.
    Filters that are off count as flat; without filters, or bypassed, the curve is the flat
    line. Drawing goes through FilterGraph::LookAndFeelMethods.

    Without a data object the graph draws its own bands instead: coefficient records that an
    owner copies in from a module (addBand(), setBandCoefficients()), each of which can be
    switched off; their sample rate is the one given with setSampleRate().
*/
class FilterGraph : public ComplexDataEditorComponent,
                    public juce::SettableTooltipClient
{
public:
    /** The drawing of the graph; the defaults are the graph's own look. */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        virtual void drawFilterBackground (juce::Graphics& g, FilterGraph& graph);
        virtual void drawFilterPath (juce::Graphics& g, FilterGraph& graph, const juce::Path& p);
        virtual void drawFilterGridLines (juce::Graphics& g, FilterGraph& graph, const juce::Path& p);
    };

    struct DefaultLookAndFeel : public juce::LookAndFeel_V3,
                                public LookAndFeelMethods
    {
    };

    class Panel;

    enum PathType { FilledPath = 0, StrokedPath = 1 };

    float gainRange = 18.0f;      ///< dB at the top grid line (and its negative at the lowest)
    float pathMargin = 0.0f;      ///< how far outside the component the curve starts and ends
    bool minimalPath = true;      ///< not joined to the 0 dB line; a fill closes to the bottom
    int pathType = FilledPath;
    int numGridLines = 7;
    bool showLines = true;
    bool useFlatDesign = false;
    juce::Colour bgColour { 0xff222222 }, itemColour1 { 0xffd3d3d3 }, itemColour2 { 0x33ffffff };

    /** The flat curve while bypassed. */
    void setBypassed (bool shouldBeBypassed);
    bool isBypassed() const noexcept                        { return bypassed; }

    //==============================================================================
    /** Appends a band: a second-order low-pass at 100 Hz until its coefficients are set. */
    void addBand();

    /** Removes every band. */
    void removeAllBands();

    /** The number of bands added. */
    int getNumBands() const noexcept                        { return (int) bands.size(); }

    /** Sets the record of a band (nothing happens for an index that names no band) and the
        sample rate the bands are drawn at; the curve is rebuilt.
    */
    void setBandCoefficients (int bandIndex, double sampleRate, const FilterDataObject::CoefficientData& record);

    /** The record of a band (an empty one for an index that names no band). */
    FilterDataObject::CoefficientData getBandCoefficients (int bandIndex) const;

    /** A band that is off counts as flat. */
    void setBandEnabled (int bandIndex, bool shouldBeEnabled);
    bool isBandEnabled (int bandIndex) const;

    /** The sample rate of the bands (without a data object); 0 or less keeps the default. */
    void setSampleRate (double newSampleRate);

    /** Rebuilds the curve (owners call it after changing the display options). */
    void refreshFilterPath();
    const juce::Path& getFilterPath() const noexcept        { return filterPath; }

    /** The grid: the horizontal lines, then the vertical ones. */
    juce::Path createGridPath() const;

    /** The axes in pixels of the graph's size. */
    float freqToX (float frequency) const;
    float xToFreq (float x) const;
    float gainToY (float decibels) const;

    static constexpr int defaultWidth = 256;
    static constexpr int defaultHeight = 128;

    static constexpr double minFrequency = 20.0;
    static constexpr double maxFrequency = 20000.0;
    static constexpr double maxDecibels = 24.0;

    /** The sample rate assumed while no source has set one. */
    static constexpr double defaultSampleRate = 44100.0;

    /** numBandSlots: the bands the graph makes room for. */
    explicit FilterGraph (int numBandSlots = 0);
    ~FilterGraph() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;

    /** The linear magnitude of all sources in series at a frequency in Hz (1 without data). */
    double getMagnitudeAt (double frequency) const;

    /** The frequency at a horizontal position from 0 to 1. */
    double getFrequencyAt (double normalisedX) const;

    /** The response curve across the area, one point per pixel column; empty without data. */
    juce::Path createResponseCurve (juce::Rectangle<float> area) const;

private:
    void refreshContent() override                          { refreshFilterPath(); }
    double getSampleRate() const;
    std::vector<FilterDataObject::CoefficientData> collectActiveRecords() const;
    double getTopFrequency() const;
    float pixelsPerDecibel() const;

    juce::Path filterPath;
    bool bypassed = false;
    DefaultLookAndFeel ownLookAndFeel;

    struct Band
    {
        FilterDataObject::CoefficientData record;
        bool enabled = true;
    };

    std::vector<Band> bands;
    double bandSampleRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE (FilterGraph)
};

} // namespace kobu
