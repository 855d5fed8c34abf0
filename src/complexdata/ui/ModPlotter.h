#pragma once

#include "complexdata/ui/ComponentWithDefinedSize.h"
#include "complexdata/ui/RingBufferComponentBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu
{

/** The small display of a ring that records a modulation signal (the plain ring kind): one
    column per pixel over the whole ring, inside a 2-pixel margin.

    Unipolar it draws each column's peak magnitude (0 at the bottom, 1 at the top). A display
    that meets a negative value turns bipolar for good and draws each column's value of larger
    magnitude against a range that widens to every value it has seen (it never shrinks).
    Owners may fix the range and the polarity (fixedRange, range, bipolar): a fixed range
    clamps the values into it. Values that are not normal numbers count as 0.

    Colours: 0 the background (0x4c000000), 1 the curve (0xff999999), 2 the grid (0x4c000000),
    which the ring displays' colour ids 12, 13 and 14 name. The plotter draws through the
    ring displays' LookAndFeelMethods: the background, then the curve.
*/
class ModPlotter : public juce::Component,
                   public RingBufferComponentBase,
                   public ComponentWithDefinedSize
{
public:
    static constexpr int defaultWidth = 256;
    static constexpr int defaultHeight = 80;

    enum ColourIds { backgroundColour = 0, curveColour = 1, gridColour = 2 };

    ModPlotter();
    ~ModPlotter() override;

    juce::Rectangle<int> getFixedBounds() const override    { return { 0, 0, defaultWidth, defaultHeight }; }

    void paint (juce::Graphics& g) override;

    /** Colours 0, 1 and 2 for bgColour, itemColour1 and itemColour2; transparent otherwise. */
    juce::Colour getColourForAnalyserBase (int colourId) const override;

    /** Builds the curve from a copy of the ring (when there is a ring) and repaints. */
    void refresh() override;

    /** The outline of the values last copied from the ring (closed along the bottom). */
    const juce::Path& getCurve() const noexcept             { return curve; }

    /** Builds the curve from values as the display does from its ring's copy. */
    void buildCurve (const float* values, int numValues, bool isClear);

    /** Makes the modulation plotter the default display of the plain ring kind (1000) in the
        RingBufferDisplayFactory: panels and tiles of such rings show it, while editors with a
        display of their own (a node's data slot) keep theirs. The editor calls it once at
        start-up.
    */
    static void registerAsDefaultDisplay();

    bool bipolar = false;
    juce::Range<float> range { 0.0f, 1.0f };
    bool fixedRange = false;

private:
    juce::Path curve;

    JUCE_DECLARE_NON_COPYABLE (ModPlotter)
};

} // namespace kobu
