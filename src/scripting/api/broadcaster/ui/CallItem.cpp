/*
 * Shows one call site as a row with a goto button, an activity square and the member's name.
 * Script runs change the site's atomics; timerCallback() polls them, compares them with the values
 * it saw last and asks for a repaint only when the picture changes. getColour() turns the fade
 * level into the alpha that paint() draws with.
 */
#include "scripting/api/broadcaster/ui/CallItem.h"

#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"
#include "scripting/api/broadcaster/ui/ScriptBroadcasterDisplay.h"
#include "scripting/api/broadcaster/ui/DebugableObjectItem.h"

#include <cmath>

namespace kobu::ScriptingObjects
{

namespace
{
    // Runs while the SimpleTimer base is being built, before the callItem member exists, so it
    // works on the raw pointer. A missing site, processor or main controller gives a null updater.
    PooledUIUpdater* getUpdaterOfCall (CallItem::ScriptCallItem* c)
    {
        auto* mc = c != nullptr && c->processor != nullptr ? c->processor->getMainController() : nullptr;
        return mc != nullptr ? mc->getGlobalUIUpdater() : nullptr;
    }
}

juce::Font CallItem::getTextFont()
{
    return ScriptingObjects::ScriptBroadcaster::Display::getMonospacedFont();
}

CallItem::CallItem (ScriptCallItem* c)
    : SimpleTimer (getUpdaterOfCall (c)),
      gotoButton ("goto", nullptr, *this),
      callItem (c)
{
    // In a row 24 high the text starts at 6 + 24 = 30, so the added 50 leaves 20 pixels beyond the
    // measured name.
    preferredWidth = (int) std::ceil (getTextFont().getStringWidthFloat (c != nullptr ? c->memberId.toString() : juce::String())) + 50;
    addAndMakeVisible (gotoButton);

    gotoButton.onClick = [this]
    {
        // A click does nothing until an owner has set onGoto.
        if (onGoto != nullptr && callItem != nullptr)
            onGoto (*callItem);
    };
}

ComponentWithPreferredSize* CallItem::create (juce::Component*, const juce::var& child)
{
    if (auto* c = dynamic_cast<ScriptCallItem*> (child.getObject()))
        return new CallItem (c);

    return nullptr;
}

juce::Path CallItem::createPath (const juce::String&) const
{
    return DebugableObjectItem::createGotoIcon();
}

void CallItem::timerCallback()
{
    if (callItem == nullptr)
        return;

    const auto active = callItem->active.load();

    if (active != lastActive)
    {
        lastActive = active;
        repaint();
    }

    auto current = fadeLevel;
    const auto count = callItem->callCount.load();

    // Only a difference matters, so several runs between two ticks give one flash. The level
    // restarts at 1 and is lowered in the same tick, so the brightest level drawn is 0.95, and the
    // fade takes about 20 ticks.
    if (count != lastCallCount)
    {
        lastCallCount = count;
        repaintMarked = true;
        current = 1.0f;
    }

    const auto next = juce::jmax (0.0f, current - 0.05f);

    // Compared with current rather than fadeLevel, so a new run repaints even if the level was at
    // 0.95 already. At rest both values are 0 and an idle row asks for no repaint.
    if (next != current)
    {
        fadeLevel = next;
        repaintMarked = true;
        repaint();
    }
}

juce::Colour CallItem::getColour() const
{
    // The row dims but never vanishes: level 0 gives 0.2 and alpha 51, level 0.5 gives 0.6 and
    // alpha 153, level 1 gives 255.
    const auto term = 0.2f + 0.8f * fadeLevel;
    const auto alpha = term <= 0.0f ? 0 : (term >= 1.0f ? 255 : juce::roundToInt (term * 255.0f));
    return juce::Colours::white.withAlpha ((juce::uint8) alpha);
}

void CallItem::resized()
{
    const auto m = juce::jmin (getWidth(), getHeight());
    gotoButton.setBounds (5, 5, juce::jmax (0, m - 10), juce::jmax (0, getHeight() - 10));
}

void CallItem::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto x0 = juce::jmin (w, 6);
    // The square's side follows the row height unless the width is smaller. At a height of 24 the
    // frame is 8 by 8 and the filling 4 by 4.
    const auto s = juce::jmin (w - x0, h);

    g.setColour (getColour());
    g.drawRect (x0 + 8, 8, juce::jmax (0, s - 16), juce::jmax (0, h - 16), 1);

    if (callItem != nullptr && callItem->active.load())
        g.fillRect (x0 + 10, 10, juce::jmax (0, s - 20), juce::jmax (0, h - 20));

    g.setFont (getTextFont());
    g.drawText (callItem != nullptr ? callItem->memberId.toString() : juce::String(), x0 + s, 0, w - x0 - s, h,
                juce::Justification::centredLeft, true);
}

} // namespace kobu::ScriptingObjects
