/*
 * Shows a button component as a circle with a label, filled while the button is on. The tick
 * copies the component's state into the item and repaints only when it flips; paint() uses that
 * copy and the stored text, so it never needs the component itself.
 */
#include "scripting/api/broadcaster/ui/RadioButtonItem.h"

#include "identifiers/StaticTypefaces.h"

namespace kobu::ScriptingObjects
{

RadioButtonItem::RadioButtonItem (ScriptingApi::Content::ScriptComponent* button, const juce::String& t)
    : MapItemWithScriptComponentConnection (button, 100, 28), text (t)
{
}

ComponentWithPreferredSize* RadioButtonItem::create (juce::Component*, const juce::var& child)
{
    // The text is read once, here; later changes to the component's "text" property don't reach
    // the item.
    if (auto* c = dynamic_cast<ScriptingApi::Content::ScriptComponent*> (child.getObject()))
        return new RadioButtonItem (c, c->getPropertyValue ("text").toString());

    return nullptr;
}

void RadioButtonItem::timerCallback()
{
    auto* c = component.get();
    // A deleted component counts as off.
    const auto nowOn = c != nullptr && (bool) c->getValue();

    if (nowOn != on)
    {
        on = nowOn;
        repaint();
    }
}

void RadioButtonItem::paint (juce::Graphics& g)
{
    // The circle is centred in a square at the left end. At 100 x 28, s is 28, the circle of 8
    // starts at (10, 10) and the text at x = 28.
    const auto s = (float) juce::jmin (getWidth(), getHeight());
    const juce::Rectangle<float> circle ((s - 8.0f) / 2.0f, ((float) getHeight() - 8.0f) / 2.0f, 8.0f, 8.0f);

    // The cast selects the withAlpha() that takes 0 to 255; the float one expects 0 to 1. Circle,
    // dot and text share the colour.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (on ? 0xCC : 0x66)));
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));
    g.drawEllipse (circle, 1.0f);

    if (on)
        g.fillEllipse (circle.reduced (2.0f));

    g.drawText (text, juce::Rectangle<float> (s, 0.0f, juce::jmax (0.0f, (float) getWidth() - s), (float) getHeight()),
                juce::Justification::centredLeft, true);
}

} // namespace kobu::ScriptingObjects
