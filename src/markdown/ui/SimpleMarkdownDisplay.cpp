#include "markdown/ui/SimpleMarkdownDisplay.h"

#include "markdown/ui/MarkdownElements.h"

namespace kobu
{

SimpleMarkdownDisplay::SimpleMarkdownDisplay()
    : renderer ({})
{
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
    renderer.setTargetComponent (nullptr);
    masterReference.clear();
}

void SimpleMarkdownDisplay::setText (const juce::String& newText)
{
    renderer.setTargetComponent (&content);

    {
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

    resized();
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
    const auto link = display.renderer.getLinkForPosition (e.position, getLocalBounds().toFloat());
    setMouseCursor (link.isValid() ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void SimpleMarkdownDisplay::InternalComp::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;

    const auto link = display.renderer.getLinkForPosition (e.position, getLocalBounds().toFloat());

    if (link.isValid())
        display.renderer.gotoLink (link.withRoot ({}));
}

} // namespace kobu
