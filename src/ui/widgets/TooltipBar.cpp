/*
 * Shows the tooltip of the component under the mouse as a line of text, driven by a timer that
 * polls instead of by mouse events. Each tick goes through update(), which either takes a new text
 * at full strength or hands over to fadeStep(). The text, alpha and fading flag are the whole
 * state: an empty text means that there is nothing to fade or paint. Painting is left to the
 * look-and-feel, which is the bar's own unless another one is set.
 */
#include "ui/widgets/TooltipBar.h"

#include "identifiers/StaticTypefaces.h"
#include "ui/widgets/ModalBaseWindow.h"

namespace kobu
{

namespace tooltipBarHelpers
{
    /** A circle with an "i" in it, in a unit square. */
    juce::Path createInfoIcon()
    {
        juce::Path p;
        // With even-odd filling the second circle cuts the first into a ring, while the dot and
        // the stem, lying inside both circles, are filled again.
        p.setUsingNonZeroWinding (false);
        p.addEllipse (0.0f, 0.0f, 1.0f, 1.0f);
        p.addEllipse (0.1f, 0.1f, 0.8f, 0.8f);
        p.addEllipse (0.44f, 0.2f, 0.12f, 0.12f);
        p.addRoundedRectangle (0.44f, 0.4f, 0.12f, 0.4f, 0.04f);
        return p;
    }

    juce::Colour fadedBy (juce::Colour c, float alpha)
    {
        // The bar's alpha goes up to 3, so the product is limited: a colour alpha of 204 would
        // reach 612 and is held at 255, while one of 51 gives 153.
        const auto a = juce::jlimit (0, 255, juce::roundToInt ((float) c.getAlpha() * alpha));
        return c.withAlpha ((juce::uint8) a);
    }
} // namespace tooltipBarHelpers

//==============================================================================
TooltipBar::DefaultLookAndFeel::DefaultLookAndFeel()
    : icon (tooltipBarHelpers::createInfoIcon())
{
}

void TooltipBar::DefaultLookAndFeel::drawTooltipBar (juce::Graphics& g, TooltipBar& bar, const juce::String& textToShow, float barAlpha)
{
    using tooltipBarHelpers::fadedBy;

    g.setColour (fadedBy (bar.findColour (backgroundColour), barAlpha));
    g.fillAll();

    auto textArea = bar.getLocalBounds().withTrimmedLeft (4);

    if (bar.isShowingInfoIcon())
    {
        auto p = icon;
        const auto side = (float) (bar.getHeight() - 8);

        // The icon gets 4 pixels of space above and below; at a height of 8 its side would be 0,
        // so it is not scaled.
        if (bar.getHeight() >= 9 && ! p.isEmpty())
            p.applyTransform (p.getTransformToScaleToFit ({ 4.0f, 4.0f, side, side }, true));

        g.setColour (fadedBy (bar.findColour (iconColour), barAlpha));
        g.fillPath (p);

        textArea = juce::Rectangle<int> (28, 0, bar.getWidth() - 24, bar.getHeight());
    }

    g.setColour (fadedBy (bar.findColour (textColour), barAlpha));
    g.setFont (bar.getFont());
    g.drawText (textToShow, textArea, juce::Justification::centredLeft, true);
}

//==============================================================================
TooltipBar::TooltipBar()
    : font (StaticTypefaces::getDefaultFont (14.0f))
{
    setColour (backgroundColour, juce::Colour (0xff383838));
    setColour (iconColour, juce::Colour (0x33ffffff));
    setColour (textColour, juce::Colour (0xccffffff));

    setInterceptsMouseClicks (false, false);
    setLookAndFeel (&defaultLookAndFeel);
    startTimer (refreshIntervalMs);
}

TooltipBar::~TooltipBar()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

void TooltipBar::timerCallback()
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // A touch or pen source counts as no component, which lets a shown text fade.
    update (source.isMouse() ? source.getComponentUnderMouse() : nullptr);
}

void TooltipBar::update (juce::Component* componentUnderMouse)
{
    auto* window = dynamic_cast<juce::Component*> (ModalBaseWindow::findFor (this));

    if (window == nullptr)
        return;

    auto* client = dynamic_cast<juce::TooltipClient*> (componentUnderMouse);

    if (client == nullptr || ! window->isParentOf (componentUnderMouse))
    {
        // Called on each tick without a tooltip, also long after the text has gone; fadeStep()
        // then returns at once.
        fadeStep();
        return;
    }

    const auto tooltip = client->getTooltip();

    if (tooltip.isEmpty())
    {
        fadeStep();
        return;
    }

    fading = false;
    alpha = 3.0f;

    if (tooltip != text)
    {
        text = tooltip;
        repaint();
    }
}

void TooltipBar::fadeStep()
{
    if (text.isEmpty())
        return;

    if (fading)
    {
        // The first tick without a tooltip only starts the fade at 3; ten ticks later alpha is
        // about 2.
        alpha -= 0.1f;

        if (alpha <= 0.0f)
        {
            alpha = 0.0f;
            fading = false;
            text = {};
        }
    }
    else
    {
        fading = true;
        alpha = 3.0f;
    }

    repaint();
}

void TooltipBar::paint (juce::Graphics& g)
{
    if (text.isEmpty())
        return;

    // With a look-and-feel that lacks these methods the bar draws nothing.
    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        methods->drawTooltipBar (g, *this, text, alpha);
}

} // namespace kobu
