/*
 * Copies the shown ring's values and supplies the drawing steps of the analyser displays. A ring
 * event or refreshNow() leads to refreshContent(), which fills shownValues. The drawing methods
 * are reached through getFor() and receive their colours as a Colours value, so they read no state
 * of the display and other displays can share them.
 */
#include "complexdata/ui/analyser_display.h"

#include "complexdata/SimpleRingBuffer.h"

namespace vantra::analyse::ui
{

analyser_display::analyser_display (int fixedWidth, int fixedHeight)
    : width (fixedWidth), height (fixedHeight)
{
    setColour (backgroundColourId, juce::Colour (0x00000000));
    setColour (fillColourId, juce::Colour (0x0dffffff));
    setColour (lineColourId, juce::Colour (0xe6ffffff));
    setSize (width, height);
}

analyser_display::~analyser_display() = default;

void analyser_display::refreshContent()
{
    auto* rb = getDataAs<kobu::SimpleRingBuffer>();

    // A missing ring or a negative read result empties the copy, so the values of an earlier ring
    // or event are not shown again.
    if (rb == nullptr || rb->read (shownValues) < 0)
        shownValues.setSize (0, 0);
}

analyser_display::Colours analyser_display::getColours() const
{
    return { findColour (backgroundColourId), findColour (fillColourId), findColour (lineColourId) };
}

void analyser_display::drawBackground (juce::Graphics& g, juce::Rectangle<int> area, const Colours& colours)
{
    g.setColour (colours.background);
    g.fillRect (area);
}

//==============================================================================
void analyser_display::LookAndFeelMethods::drawAnalyserBackground (juce::Graphics& g, juce::Component&, juce::Rectangle<float> area,
                                                                   const Colours& colours)
{
    g.setColour (colours.background);
    g.fillRect (area);
}

void analyser_display::LookAndFeelMethods::drawAnalyserPath (juce::Graphics& g, juce::Component&, const juce::Path& p,
                                                             const Colours& colours)
{
    if (p.isEmpty() || g.getClipBounds().isEmpty())
        return;

    g.setColour (colours.fill);
    g.fillPath (p);
}

void analyser_display::LookAndFeelMethods::drawGonioMeterDots (juce::Graphics& g, juce::Component&, const juce::RectangleList<float>& dots,
                                                               int historyIndex, const Colours& colours)
{
    // The fill colour, opaque for the newest generation and fading with age.
    static constexpr float alphas[] = { 1.0f, 0.5f, 0.3f, 0.2f, 0.1f, 0.05f };
    // Indices outside 0 to 5 take the nearest entry: index 9 reads 0.05, which becomes alpha 13 of
    // 255, and index 1 becomes 128. This alpha replaces the fill colour's own, so a nearly
    // transparent fill still gives visible dots.
    const auto alpha = alphas[juce::jlimit (0, 5, historyIndex)];

    g.setColour (colours.fill.withAlpha ((juce::uint8) juce::roundToInt (alpha * 255.0f)));
    g.fillRectList (dots);
}

void analyser_display::LookAndFeelMethods::drawAnalyserGrid (juce::Graphics& g, juce::Component&, const juce::Path& grid,
                                                             const Colours& colours)
{
    g.setColour (colours.line);
    g.strokePath (grid, juce::PathStrokeType (1.0f));
}

analyser_display::LookAndFeelMethods& analyser_display::LookAndFeelMethods::getFor (juce::Component* display)
{
    static LookAndFeelMethods defaults;

    // The cast goes across from the look-and-feel to this interface, so a look-and-feel takes part
    // by also deriving from LookAndFeelMethods.
    if (display != nullptr)
        if (auto* m = dynamic_cast<LookAndFeelMethods*> (&display->getLookAndFeel()))
            return *m;

    return defaults;
}

} // namespace vantra::analyse::ui
