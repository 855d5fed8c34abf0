/*
 * Draws a script component as two lines of text beside a value bar. The tick samples the
 * component's value into lastValue and raises blinkAlpha on a change; paint() then takes the bar's
 * width and brightness from these two fields and only the texts from the component. The component
 * is held weakly, so both check it before use.
 */
#include "scripting/api/broadcaster/ui/ComponentValueDisplay.h"

#include "identifiers/StaticTypefaces.h"

namespace kobu::ScriptingObjects
{

ComponentValueDisplay::ComponentValueDisplay (ScriptingApi::Content::ScriptComponent* c)
    : MapItemWithScriptComponentConnection (c, defaultWidth, defaultHeight)
{
}

ComponentWithPreferredSize* ComponentValueDisplay::create (juce::Component*, const juce::var& child)
{
    if (auto* c = dynamic_cast<ScriptingApi::Content::ScriptComponent*> (child.getObject()))
        return new ComponentValueDisplay (c);

    return nullptr;
}

void ComponentValueDisplay::timerCallback()
{
    auto* c = component.get();
    const auto v = c != nullptr ? (float) (double) c->getValue() : 0.0f;

    // lastValue starts at 0, so a component that already holds another value flashes on its first
    // tick. A deleted component reads as 0.
    if (v != lastValue)
    {
        lastValue = v;
        blinkAlpha = 1.0f;
    }

    // A change has just set 1, and the same tick lowers it to 0.95, so the repaint below needs no
    // separate call for the new value.
    const auto next = juce::jmax (0.0f, blinkAlpha - 0.05f);

    if (next != blinkAlpha)
    {
        blinkAlpha = next;
        repaint();
    }
}

void ComponentValueDisplay::paint (juce::Graphics& g)
{
    auto* c = component.get();

    if (c == nullptr)
        return;

    const auto area = getLocalBounds().reduced (8);
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    const auto k = juce::jmin (w, 50);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xCC));
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));
    g.drawText (c->getPropertyValue ("text").toString(), 8, 8, w - k, h / 2, juce::Justification::centredLeft, true);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4C));
    g.setFont (juce::Font (StaticTypefaces::findByFamilyName ("Menlo", false)).withHeight (14.0f));
    g.drawText (c->getObjectName().toString(), 8, 8 + h / 2, w - k, h - h / 2, juce::Justification::centredLeft, true);

    // At the default 170 x 52, w is 154, h is 36 and k is 50, so the frame starts at x = 2 + 104 +
    // 8 = 114 and y = 11 + 8 = 19.
    const auto x = (float) ((k - 45) / 2 + (w - k) + 8);
    const auto y = (float) ((h - 14) / 2 + 8);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, 0.2f + 0.8f * blinkAlpha) * 255.0f)));
    g.drawRoundedRectangle ({ x, y, 45.0f, 14.0f }, 7.0f, 1.0f);
    // The widest bar, 39, leaves 3 pixels to the frame on either side (3 + 39 + 3 = 45).
    g.fillRoundedRectangle ({ x + 3.0f, y + 3.0f, getBarWidth (lastValue), 8.0f }, 4.0f);
}

} // namespace kobu::ScriptingObjects
