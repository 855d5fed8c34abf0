#include "nodegraph/data/ui/osc_display.h"

namespace kobu
{

namespace
{
    /** The id under which the slot editor hands its display the node's colour. */
    constexpr int nodeColourId = (int) 0xff123532;
} // namespace

OscillatorDisplayProvider::osc_display::osc_display()
{
    setColour (backgroundColourId, juce::Colour (0xff1d1d1d));
    setColour (fillColourId, juce::Colours::white.withAlpha (0.15f));
    setColour (lineColourId, juce::Colours::white.withAlpha (0.8f));
    setSize (fixedWidth, fixedHeight);
}

OscillatorDisplayProvider::osc_display::~osc_display()
{
    detachFromRingBuffer();
    setLookAndFeel (nullptr);
}

juce::Colour OscillatorDisplayProvider::osc_display::getColourForAnalyserBase (int colourId) const
{
    switch (colourId)
    {
        case bgColour:      return findColour (backgroundColourId);
        case itemColour1:   return findColour (fillColourId);
        case itemColour2:   return isColourSpecified (nodeColourId) ? findColour (nodeColourId).withAlpha (0.9f)
                                                                    : findColour (lineColourId);
        default:            return juce::Colour (0x00000000);
    }
}

juce::Rectangle<int> OscillatorDisplayProvider::osc_display::getDrawingArea() const
{
    // Centred in the width less 10 on each side and in the height less 3 above and below,
    // with the halves truncated toward zero (a display narrower than the margins centres its
    // area on x = 10).
    const int w = juce::jmin (getWidth(), maxAreaWidth) - 6;
    const int h = getHeight() - 6;
    const int x = (juce::jmax (getWidth() - 20, 0) - w) / 2 + 10;
    const int y = (juce::jmax (getHeight() - 6, 0) - h) / 2 + 3;
    return { x, y, juce::jmax (0, w), juce::jmax (0, h) };
}

juce::Path OscillatorDisplayProvider::osc_display::createPath (const juce::AudioSampleBuffer& values,
                                                               juce::Rectangle<float> target, float startValue)
{
    juce::Path p;
    const int n = values.getNumChannels() > 0 ? values.getNumSamples() : 0;

    if (n == 0)
        return p;

    const auto* v = values.getReadPointer (0);
    p.startNewSubPath (0.0f, startValue);

    for (int i = 0; i < n; ++i)
        p.lineTo ((float) i, -v[i]);

    p.lineTo ((float) (n - 1), 0.0f);

    const auto bounds = p.getBounds();

    if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f && ! target.isEmpty())
        p.scaleToFit (target.getX(), target.getY(), target.getWidth(), target.getHeight(), false);

    return p;
}

void OscillatorDisplayProvider::osc_display::refresh()
{
    copyRingBuffer();
    rebuildPath();
}

void OscillatorDisplayProvider::osc_display::rebuildPath()
{
    path = createPath (shownValues, getDrawingArea().toFloat(), 0.0f);
    repaint();
}

void OscillatorDisplayProvider::osc_display::resized()
{
    rebuildPath();
}

void OscillatorDisplayProvider::osc_display::paint (juce::Graphics& g)
{
    // The look-and-feel the editor gives the display draws it (the node editor's panel, grid
    // and curve); without one the display's own colours do.
    auto& methods = getLookAndFeelMethods();

    const auto area = getDrawingArea().toFloat();
    const auto background = area.expanded (3.0f);
    methods.drawAnalyserBackground (g, *this, background.withSize (juce::jmax (0.0f, background.getWidth()),
                                                                    juce::jmax (0.0f, background.getHeight())));

    juce::Path grid;
    grid.addRectangle (area);
    methods.drawAnalyserGrid (g, *this, grid);

    const auto bounds = path.getBounds();

    if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
        methods.drawAnalyserPath (g, *this, path);
}

} // namespace kobu
