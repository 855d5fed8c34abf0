/*
 * Shows a refresh as a dot that lights up and fades. create() unpacks a child array into an item
 * that shares the target's refresh time; timerCallback() polls that time, turns a change into an
 * alpha, and paint() draws the alpha. Since the time is polled, several refreshes between two
 * ticks show as one blink.
 */
#include "scripting/api/broadcaster/ui/RefreshBlinkItem.h"

#include "identifiers/StaticTypefaces.h"

#include <cmath>

namespace kobu::ScriptingObjects
{

juce::Font RefreshBlinkItem::getLabelFont()
{
    return juce::Font (StaticTypefaces::findByFamilyName ("Menlo", false)).withHeight (14.0f);
}

// The width leaves the label 18 pixels to spare: of the extra 50, the border takes 10 and the
// circle's square 22 (32 high less 10).
RefreshBlinkItem::RefreshBlinkItem (ScriptingApi::Content::ScriptComponent* c, const juce::String& text,
                                    ScriptBroadcaster::ComponentRefreshItem::RefCountedTime* time)
    : MapItemWithScriptComponentConnection (c, (int) std::ceil (getLabelFont().getStringWidthFloat (text)) + 50, 32),
      modeText (text), refreshTime (time)
{
}

ComponentWithPreferredSize* RefreshBlinkItem::create (juce::Component*, const juce::var& child)
{
    auto* a = child.getArray();

    if (a == nullptr || a->isEmpty())
        return nullptr;

    auto* c = dynamic_cast<ScriptingApi::Content::ScriptComponent*> (a->getReference (0).getObject());

    if (c == nullptr)
        return nullptr;

    // Without a refresh time the item still shows its label but never blinks.
    auto* time = a->size() > 1 ? dynamic_cast<ScriptBroadcaster::ComponentRefreshItem::RefCountedTime*> (a->getReference (1).getObject()) : nullptr;
    return new RefreshBlinkItem (c, a->size() > 2 ? a->getReference (2).toString() : juce::String(), time);
}

void RefreshBlinkItem::timerCallback()
{
    if (refreshTime != nullptr)
    {
        const auto t = refreshTime->lastTime.load();

        if (t != lastSeenTime)
        {
            lastSeenTime = t;
            blinkAlpha = 1.0f;
        }
    }

    // The tick that sees a refresh also fades it once: 1.0 becomes 0.95, painted as alpha 242.
    const auto next = juce::jmax (blinkAlpha - 0.05f, 0.0f);

    // Once the alpha rests at 0, an idle item costs no repaints.
    if (next == blinkAlpha)
        return;

    blinkAlpha = next;
    repaint();
}

void RefreshBlinkItem::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().reduced (5).toFloat();
    const auto square = area.removeFromLeft (juce::jmin (area.getHeight(), area.getWidth()));

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xCC));
    g.drawEllipse (square.reduced (5.0f), 1.0f);
    g.setFont (getLabelFont());
    g.drawText (modeText, area, juce::Justification::centredLeft, true);

    const auto alpha = blinkAlpha <= 0.0f ? 0 : (blinkAlpha >= 1.0f ? 255 : juce::roundToInt (blinkAlpha * 255.0f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) alpha));
    g.fillEllipse (square.reduced (8.0f));
}

} // namespace kobu::ScriptingObjects
