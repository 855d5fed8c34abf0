#pragma once

#include "scripting/api/broadcaster/ui/MapItemWithScriptComponentConnection.h"

namespace kobu::ScriptingObjects
{

/** The map item of a component whose properties a broadcaster watches or sets: the
    component's name over one live row per property (a colour swatch for colour properties,
    an on/off dot for "visible", "enabled" and "on", else the value as text). Its size follows
    its rows.
*/
class ComponentPropertyMapItem : public MapItemWithScriptComponentConnection
{
public:
    ComponentPropertyMapItem (ScriptingApi::Content::ScriptComponent* component, const juce::Array<juce::Identifier>& propertyIds);

    /** An item for a child {"component", "properties"} of a property source or target, laid
        out as the map shows it (rows stacked inside margins of 24 at the top and 5 elsewhere),
        else null (a body factory).
    */
    static ComponentWithPreferredSize* create (juce::Component* parent, const juce::var& child);

    /** The row's display mode for a property id. */
    static int getDisplayModeFor (const juce::Identifier& id);

    int getPreferredWidth() const override;
    int getPreferredHeight() const override;

    void resized() override                             { resizeChildren (this); }
    void timerCallback() override                       {}
    void paint (juce::Graphics& g) override;
};

} // namespace kobu::ScriptingObjects
