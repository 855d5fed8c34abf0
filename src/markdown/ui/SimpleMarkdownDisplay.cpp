/*
 * Connects a markdown renderer to a scrolling viewport. A new text, or a new layout reported by
 * the renderer, goes through updateLayout(), which may change the display's height and ends in
 * resized(), where the inner component gets the size of the text. That component passes painting
 * and mouse events to the renderer, using its own bounds as the document area.
 */
#include "markdown/ui/SimpleMarkdownDisplay.h"

#include "markdown/ui/MarkdownElements.h"

namespace kobu
{

SimpleMarkdownDisplay::SimpleMarkdownDisplay()
    : renderer ({})
{
    // The content is a member of the display, so the viewport must not delete it.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (13);
    fader.addScrollBarToFade (viewport.getVerticalScrollBar());
    addAndMakeVisible (viewport);
    renderer.addListener (this);
    viewport.addScrollListener (&renderer);
}

SimpleMarkdownDisplay::~SimpleMarkdownDisplay()
{
    // The renderer is declared before the content and so outlives it on destruction; it has to let
    // go of the component while that still exists.
    renderer.setTargetComponent (nullptr);
    masterReference.clear();
}

void SimpleMarkdownDisplay::setText (const juce::String& newText)
{
    renderer.setTargetComponent (&content);

    {
        // A markdownParsed() call made during setText() is ignored, so the text is laid out once,
        // by updateLayout() below, after the flag is false again.
        const juce::ScopedValueSetter<bool> svs (settingText, true);
        renderer.setText (newText);
    }

    updateLayout();
}

void SimpleMarkdownDisplay::markdownParsed (const juce::Result&)
{
    if (! settingText)
        updateLayout();
}

void SimpleMarkdownDisplay::updateLayout()
{
    if (resizeToFit && getWidth() > 0)
    {
        const auto w = (float) juce::jmax (0, getWidth() - 2 * margin);
        const auto h = renderer.getHeightForWidth (w, true);
        setSize (getWidth(), (int) h + 2 * margin);
    }

    // setSize() doesn't call resized() when the size stays the same, yet the text may be a
    // different one, so the layout is run here directly.
    resized();
}

float SimpleMarkdownDisplay::getHeightForWidth (float width)
{
    // The text's width inside the margins and, when the display scrolls, beside the scroll bar
    // (as resized() lays it out).
    const auto beside = 2.0f * (float) margin + (resizeToFit ? 0.0f : (float) viewport.getScrollBarThickness());
    // With a margin of 10 and a bar of 13, a width of 300 leaves 267 for the text. A width of 0
    // stays 0 instead of turning negative.
    const auto textWidth = width > 0.0f ? juce::jmax (0.0f, width - beside) : 0.0f;
    return renderer.getHeightForWidth (textWidth) + 2.0f * (float) margin;
}

void SimpleMarkdownDisplay::paint (juce::Graphics& g)
{
    if (bgColour.getAlpha() != 0)
        g.fillAll (bgColour);
}

void SimpleMarkdownDisplay::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    viewport.setBounds (margin, margin, juce::jmax (0, getWidth() - 2 * margin), juce::jmax (0, getHeight() - 2 * margin));
    // The bar's room is kept free even when the text is short, so the line breaks don't depend on
    // whether the bar shows.
    const auto w = resizeToFit ? viewport.getWidth() : juce::jmax (0, viewport.getWidth() - viewport.getScrollBarThickness());
    const auto h = renderer.getHeightForWidth ((float) w, true);
    content.setSize (w, (int) h);
    renderer.updateCreatedComponents();
    repaint();
}

void SimpleMarkdownDisplay::InternalComp::paint (juce::Graphics& g)
{
    // Every element is drawn: the viewport clips what is not shown.
    display.renderer.draw (g, {}, getLocalBounds().toFloat());
}

void SimpleMarkdownDisplay::InternalComp::mouseMove (const juce::MouseEvent& e)
{
    const auto link = display.renderer.getLinkForMouseEvent (e, getLocalBounds().toFloat());
    setMouseCursor (link.isValid() ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void SimpleMarkdownDisplay::InternalComp::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;

    display.renderer.navigateFromMouseEvent (e, getLocalBounds().toFloat(), {});
}

} // namespace kobu
