/*
 * Shows the result of a value function and keeps it up to date. Each tick calls the function, and
 * a different result goes through updateText() into the text that getLabelText(), the width and
 * paint() are based on. The same tick also fades the highlight and, if the row has become too
 * narrow, starts a new layout from the top of the enclosing items.
 */
#include "scripting/api/broadcaster/ui/LiveUpdateVarBody.h"

#include "scripting/api/broadcaster/ui/ScriptBroadcasterDisplay.h"
#include "scripting/engine/ColourValueFromVar.h"

#include <cmath>

namespace kobu
{

juce::Font LiveUpdateVarBody::getLabelFont()
{
    return ScriptingObjects::ScriptBroadcaster::Display::getMonospacedFont();
}

// The base class is initialised before the members, so f is called for the first value before it
// is moved into valueFunction. An empty function gives a void value.
LiveUpdateVarBody::LiveUpdateVarBody (ValueFunction f, const juce::Identifier& labelId, PooledUIUpdater* updater)
    : SimpleVarBody (f != nullptr ? f() : juce::var()),
      SimpleTimer (updater),
      id (labelId),
      valueFunction (std::move (f))
{
    updateText();
}

void LiveUpdateVarBody::setDisplayMode (int newMode)
{
    displayMode = newMode;
    updateText();
}

void LiveUpdateVarBody::updateText()
{
    // The toggle text is only a flag: paint() tests it for "true", and getLabelText() leaves it
    // out.
    if (displayMode == toggleMode)
        text = (bool) value ? "true" : "";
    else
        text = getTextOf (value);
}

juce::String LiveUpdateVarBody::getLabelText() const
{
    juce::String label;

    if (! id.isNull())
        label << id.toString() << ": ";

    if (displayMode == textMode)
        label << text;

    return label;
}

int LiveUpdateVarBody::getPreferredWidth() const
{
    return (int) std::ceil (getLabelFont().getStringWidthFloat (getLabelText())) + 35;
}

void LiveUpdateVarBody::timerCallback()
{
    if (valueFunction != nullptr)
    {
        auto v = valueFunction();

        // The type counts too, so a change from the integer 1 to the double 1.0 lights the row.
        if (! v.equalsWithSameType (value))
        {
            blinkAlpha = 1.0f;
            value = v;
            updateText();

            // Only a lack of room starts a layout; a shorter text leaves the row at its width.
            if (getWidth() < getPreferredWidth())
            {
                // The outermost item that lays out its children takes its new size.
                juce::Component* outermost = nullptr;

                // The loop doesn't stop at the first match, because an inner item that grew alone
                // would no longer fit the items around it.
                for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
                    if (dynamic_cast<ComponentWithPreferredSize*> (c) != nullptr)
                        outermost = c;

                if (auto* sized = dynamic_cast<ComponentWithPreferredSize*> (outermost))
                {
                    const auto w = sized->getPreferredWidth(), h = sized->getPreferredHeight();

                    // setSize() with an unchanged size wouldn't call resized(), so the children
                    // are laid out directly in that case.
                    if (outermost->getWidth() == w && outermost->getHeight() == h)
                        outermost->resized();
                    else
                        outermost->setSize (w, h);
                }
            }
        }
    }

    // After a change this gives 0.95 at once, which differs from 1, so the new value is painted as
    // well.
    const auto next = juce::jmax (blinkAlpha - 0.05f, 0.0f);

    if (next != blinkAlpha)
    {
        blinkAlpha = next;
        repaint();
    }
}

void LiveUpdateVarBody::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().reduced (6, 8).toFloat();
    // The row rests at half strength and approaches full strength after a change; pill and text
    // share this factor.
    const auto a = juce::jlimit (0.0f, 1.0f, 0.5f + 0.5f * blinkAlpha);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) juce::roundToInt (0.7f * a * 255.0f)));
    g.fillRoundedRectangle (area, area.getHeight() * 0.5f);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) juce::roundToInt (a * 255.0f)));
    g.setFont (getLabelFont());
    g.drawText (getLabelText(), area.reduced (12.0f, 4.0f), juce::Justification::centredLeft, true);

    if (displayMode == textMode)
        return;

    // In a row 32 high the area is 16 high, so the circle is 14 across, with a dot of 10 or a
    // swatch of 12 inside it.
    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    const auto square = juce::Rectangle<float> (area.getRight() - s, area.getY(), s, s).reduced (1.0f);
    g.drawEllipse (square, 1.0f);

    if (displayMode == toggleMode)
    {
        if (text == "true")
            g.fillEllipse (square.reduced (2.0f));
    }
    else
    {
        g.setColour (juce::Colour (getColourValueFromVar (value)));
        g.fillEllipse (square.reduced (1.0f));
    }
}

} // namespace kobu
