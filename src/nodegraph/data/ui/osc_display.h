#pragma once

#include "nodegraph/data/OscillatorDisplayProvider.h"
#include "complexdata/ui/ComponentWithDefinedSize.h"
#include "complexdata/ui/RingBufferComponentBase.h"

namespace kobu
{

/** Draws one read of an oscillator's display ring: the cycle of the current wave that the
    ring's property object computes, as a filled outline from -1 at the bottom to 1 at the top.

    The drawing area is centred, at most 180 pixels wide, inset by 3 pixels; every event of the
    ring (the node's display refresh) and every layout reads the ring again and rebuilds the
    path.

    It draws through the ring displays' LookAndFeelMethods: in a node's slot editor the node
    editor's panel, grid and curve. The grid is the outline of the drawing area.

    Colours: backgroundColourId, fillColourId and lineColourId, which answer the ring displays'
    ids 12, 13 and 14; the editor that embeds it gives it the node's colour under its own id,
    which then takes the line's place.
*/
class OscillatorDisplayProvider::osc_display : public juce::Component,
                                               public RingBufferComponentBase,
                                               public ComponentWithDefinedSize
{
public:
    enum ColourIds { backgroundColourId = 0x1001, fillColourId = 0x1003, lineColourId = 0x1004 };

    static constexpr int fixedWidth = 300;
    static constexpr int fixedHeight = 60;
    static constexpr int maxAreaWidth = 186;

    osc_display();
    ~osc_display() override;

    juce::Rectangle<int> getFixedBounds() const override   { return { 0, 0, fixedWidth, fixedHeight }; }

    /** Where the wave is drawn: min (width, 186) - 6 wide and height - 6 high, centred in the
        width less 10 on each side, 3 from the top.
    */
    juce::Rectangle<int> getDrawingArea() const;

    /** The path of the last read, scaled into the drawing area. */
    const juce::Path& getWavePath() const noexcept          { return path; }

    /** Builds the path of the values: from (0, start) through (i, -value[i]) to (last, 0),
        scaled without keeping proportions to fill the target (when it has an extent).
    */
    static juce::Path createPath (const juce::AudioSampleBuffer& values, juce::Rectangle<float> target, float startValue);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Reads the ring (empty without one) and rebuilds the path. */
    void refresh() override;

    /** The display's background, fill and line (or node) colour for 12, 13 and 14. */
    juce::Colour getColourForAnalyserBase (int colourId) const override;

private:
    void rebuildPath();

    juce::Path path;

    JUCE_DECLARE_NON_COPYABLE (osc_display)
};

} // namespace kobu
