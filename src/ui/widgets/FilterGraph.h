#pragma once

#include "complexdata/FilterDataObject.h"
#include "complexdata/ui/ComplexDataEditorComponent.h"
#include "complexdata/ui/DefaultCurvePath.h"
#include "ui/laf/PopupLookAndFeel.h"

namespace kobu
{

/** Shows the magnitude response of one or more filters as one curve: the product of the
    responses of its bands, on a logarithmic frequency axis from fMin (20 Hz) to fMax (20 kHz)
    and a decibel axis with 0 dB at the vertical centre and gainRange dB on the first of
    numGridLines horizontal grid lines, with the frequency grid (30, 40 ... 10000 Hz) and gain
    labels while showLines is set.

    It is fed in one of two ways:
    - given a FilterDataObject (setComplexDataUIBase()), it keeps one band per source of the
      object and follows its DisplayIndex events: a source whose record is all +0.0 (off) is
      left out of the curve;
    - by its owner, which appends bands with addFilter() and feeds each with setCoefficients()
      (a set equal bit for bit to the band's last one changes nothing; a new band draws flat
      until its first set arrives).

    Each band is evaluated at its own sample rate (the one it was fed with; 44100 Hz until
    then), across the whole axis. Band changes rebuild the curve on the message loop, once for
    any number of changes; a resize rebuilds it at once. While bypassed, or without bands, the
    curve is the flat line. The tooltip names the frequency under the mouse and the gain of
    all bands there.

    Drawing goes through FilterGraph::LookAndFeelMethods: those of the look-and-feel given with
    setSpecialLookAndFeel() (the graph's own DefaultLookAndFeel until another is given, as a
    script's tile does), else the component's look-and-feel's, else the defaults. Style sheets
    address the graph as ".filtergraph".

    Colours: bgColour (1024, 0xff333333) the background with useFlatDesign, itemColour1 (1025,
    white) the curve's outline and itemColour2 (1026, 0x80ffffff) its fill with useFlatDesign;
    itemColour3 (1027, 0x33ffffff) and textColour (1028, white) for replaced drawing methods.
*/
class FilterGraph : public ComplexDataEditorComponent,
                    public juce::SettableTooltipClient,
                    public juce::AsyncUpdater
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

    /** The look-and-feel every graph makes for itself: the default drawing methods. */
    struct DefaultLookAndFeel : public PopupLookAndFeel,
                                public LookAndFeelMethods
    {
    };

    class Panel;

    enum ColourIds
    {
        bgColour = 1024,
        itemColour1,
        itemColour2,
        itemColour3,
        textColour
    };

    enum PathType { FilledPath = 0, StrokedPath = 1 };

    /** One band: the record its response is computed from and the rate it is evaluated at. */
    struct FilterResponseData
    {
        /** Stores the record, and its coefficients as the last ones given. */
        void setCoefficients (const FilterDataObject::CoefficientData& newData);

        /** The linear magnitude at a frequency in Hz. */
        double getMagnitude (double frequency) const;

        juce::IIRCoefficients currentCoefficients;
        FilterDataObject::CoefficientData data;
        double sampleRate = 44100.0;
        bool enabled = true;
    };

    /** numFiltersToShow: the number of filters the graph stands for until bands change it. */
    explicit FilterGraph (int numFiltersToShow = 0);
    ~FilterGraph() override;

    //==============================================================================
    // Display options: an owner sets them and then calls refreshFilterPath() and repaint().
    float gainRange = 18.0f;      ///< dB at the top grid line (and its negative at the lowest)
    float pathMargin = 0.0f;      ///< how far outside the component the curve starts and ends
    bool minimalPath = true;      ///< not joined to the 0 dB line; a fill closes to the bottom
    int pathType = FilledPath;
    int numGridLines = 7;
    bool showLines = true;
    bool useFlatDesign = false;

    /** The ends of the frequency axis in Hz. */
    static constexpr float minFrequency = 20.0f;
    static constexpr float maxFrequency = 20000.0f;
    float fMin = minFrequency, fMax = maxFrequency;

    //==============================================================================
    /** Follows a filter data object with one band per source (null, or another kind of data,
        leaves the graph without bands).
    */
    void setComplexDataUIBase (ComplexDataUIBase* newData) override;

    /** A DisplayIndex event of the data object: the bands take its current records. */
    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override;

    /** Appends a band that draws flat until its first setCoefficients(). */
    void addFilter();

    /** Feeds band i with a record made for the sample rate; nothing happens when the index
        names no band or the record's coefficients equal the band's last ones bit for bit.
    */
    void setCoefficients (int bandIndex, double sampleRate, const FilterDataObject::CoefficientData& record);

    /** Removes every band (an owner whose filter lost bands starts again). */
    void removeAllBands();

    int getNumBands() const noexcept                        { return bands.size(); }
    FilterResponseData* getBand (int bandIndex) const noexcept { return bands[bandIndex]; }

    /** The record of a band (an empty one for an index that names no band). */
    FilterDataObject::CoefficientData getBandCoefficients (int bandIndex) const;

    /** Sets a band's enabled flag and rebuilds the curve (a band that is off is left out). */
    void setBandEnabled (int bandIndex, bool shouldBeEnabled);
    bool isBandEnabled (int bandIndex) const;

    /** The flat curve while bypassed. */
    void setBypassed (bool shouldBeBypassed);
    bool isBypassed() const noexcept                        { return bypassed; }

    /** Rebuilds the curve from the bands. */
    void refreshFilterPath();
    const juce::Path& getFilterPath() const noexcept        { return filterPath; }

    /** The grid: the horizontal lines, then the vertical ones. */
    juce::Path createGridPath() const;

    /** The axes in pixels of the graph's size. */
    float freqToX (float frequency) const;
    float xToFreq (float x) const;
    float gainToY (float decibels) const;

    /** The product of the magnitudes of the enabled bands at a frequency in Hz, each rounded
        to single precision, as the curve draws it (1 without bands).
    */
    float getMagnitudeAt (float frequency) const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;

    void handleAsyncUpdate() override;

private:
    float pixelsPerDecibel() const;
    void setFlatPath();
    void markPathDirty();

    bool pathDirty = false;
    FilterDataObject::Ptr filterData;
    juce::OwnedArray<FilterResponseData> bands;
    juce::Path gridPath, filterPath;
    int numFilters = 0;
    bool bypassed = false;

    JUCE_DECLARE_NON_COPYABLE (FilterGraph)
};

} // namespace kobu
