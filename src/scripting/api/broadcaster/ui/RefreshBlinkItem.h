#pragma once

#include "scripting/api/broadcaster/ComponentRefreshItem.h"
#include "scripting/api/broadcaster/ui/MapItemWithScriptComponentConnection.h"

namespace kobu::ScriptingObjects
{

/** The map item of one component of a refresh target: the mode as a label and an indicator
    that lights up fully whenever the target refreshed the component and fades by 0.05 per
    tick.
*/
class RefreshBlinkItem : public MapItemWithScriptComponentConnection
{
public:
    RefreshBlinkItem (ScriptingApi::Content::ScriptComponent* component, const juce::String& modeText,
                      ScriptBroadcaster::ComponentRefreshItem::RefCountedTime* refreshTime);

    /** An item for a child [component, refresh time, mode text] of a refresh target, else null
        (a body factory).
    */
    static ComponentWithPreferredSize* create (juce::Component* parent, const juce::var& child);

    /** The font of the label ("Menlo", 14). */
    static juce::Font getLabelFont();

    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    float getBlinkAlpha() const noexcept                    { return blinkAlpha; }

private:
    juce::String modeText;
    float blinkAlpha = 0.0f;
    ScriptBroadcaster::ComponentRefreshItem::RefCountedTime::Ptr refreshTime;
    juce::uint32 lastSeenTime = 0;
};

} // namespace kobu::ScriptingObjects
