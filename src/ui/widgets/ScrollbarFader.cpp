/*
 * Draws scroll bars as a rounded thumb and fades them out once they have rested for a while. When
 * a bar with something to scroll moves, all registered bars turn opaque and one shared timer
 * starts over; it first waits out the delay and then, with fading set, lowers the alpha step by
 * step. The first bar in the list sets the alpha for the rest.
 */
#include "ui/widgets/ScrollbarFader.h"

namespace kobu
{

void ScrollbarFader::Laf::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                         bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                         bool isMouseOver, bool isMouseDown)
{
    // Pressed is tested before hovered, as a pressed thumb usually has the mouse over it too.
    const auto alpha = (juce::uint8) (isMouseDown ? 0x80 : (isMouseOver ? 0x66 : 0x4c));

    g.setColour (backgroundColour);
    g.fillAll();

    g.setColour (juce::Colours::white.withAlpha (alpha));

    auto thumb = isScrollbarVertical
                   ? juce::Rectangle<float> ((float) x, (float) (y + juce::jmin (height, thumbStartPosition)), (float) width, (float) juce::jmax (thumbSize, 0))
                   : juce::Rectangle<float> ((float) (x + juce::jmin (width, thumbStartPosition)), (float) y, (float) juce::jmax (thumbSize, 0), (float) height);

    // For a vertical bar 12 wide at y 0, a thumb 50 long starting at 30 gets inset 4: it is drawn
    // 4 wide and 42 long from 34, with corner radius 2.
    const auto inset = thumb.getWidth() > 10.0f ? 4.0f : 2.0f;
    thumb = { thumb.getX() + inset, thumb.getY() + inset,
              juce::jmax (thumb.getWidth() - 2.0f * inset, 0.0f), juce::jmax (thumb.getHeight() - 2.0f * inset, 0.0f) };

    g.fillRoundedRectangle (thumb, juce::jmin (thumb.getWidth(), thumb.getHeight()) * 0.5f);
}

//==============================================================================
ScrollbarFader::~ScrollbarFader()
{
    // The bars refer to laf, a member of this object, so those that still exist must let go of it
    // here.
    for (auto& sb : scrollBars)
    {
        if (auto* bar = sb.getComponent())
        {
            bar->removeListener (this);
            bar->setLookAndFeel (nullptr);
        }
    }
}

void ScrollbarFader::addScrollBarToFade (juce::ScrollBar& scrollBar)
{
    scrollBar.addListener (this);
    scrollBar.setLookAndFeel (&laf);
    scrollBars.add (&scrollBar);
}

void ScrollbarFader::scrollBarMoved (juce::ScrollBar* scrollBar, double)
{
    if (scrollBar == nullptr)
        return;

    // The whole range is in view, so there is nothing to scroll and the bars are not brought up.
    if (scrollBar->getRangeLimit() == scrollBar->getCurrentRange())
        return;

    scrollBar->setAlpha (1.0f);

    for (auto& sb : scrollBars)
        if (auto* bar = sb.getComponent())
            bar->setAlpha (1.0f);

    // Also breaks off a running fade: the timer starts over with the full delay.
    fading = false;
    startTimer (fadeDelayMilliseconds);
}

void ScrollbarFader::timerCallback()
{
    // The first call after the delay switches to the step interval and goes straight on to the
    // first step.
    if (! fading)
    {
        fading = true;
        startTimer (fadeStepMilliseconds);
    }

    if (scrollBars.isEmpty() || scrollBars.getFirst() == nullptr)
    {
        // The first bar is gone: the others keep their alpha.
        fading = false;
        stopTimer();
        return;
    }

    // Held at fadedAlpha, so the last step lands exactly on it and the test below stops the timer.
    const auto alpha = juce::jmax (fadedAlpha, scrollBars.getFirst()->getAlpha() - 0.05f);

    // A component keeps its alpha in 8 bits and repaints only when they change.
    for (auto& sb : scrollBars)
        if (auto* bar = sb.getComponent())
            bar->setAlpha (alpha);

    if (alpha <= fadedAlpha)
    {
        fading = false;
        stopTimer();
    }
}

} // namespace kobu
