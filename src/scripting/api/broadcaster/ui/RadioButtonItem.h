#pragma once

#include "scripting/api/broadcaster/ui/MapItemWithScriptComponentConnection.h"

namespace kobu::ScriptingObjects
{

/** The map item of one button of a radio group: a circle, filled while the button is on, and
    the button's text. It repaints when the button's state changes.
*/
class RadioButtonItem : public MapItemWithScriptComponentConnection
{
public:
    RadioButtonItem (ScriptingApi::Content::ScriptComponent* button, const juce::String& text);

    /** An item for a component child (100 by 28, with its "text"), else null (a body factory). */
    static ComponentWithPreferredSize* create (juce::Component* parent, const juce::var& child);

    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    bool isOn() const noexcept                      { return on; }

private:
    juce::String text;
    bool on = false;
};

} // namespace kobu::ScriptingObjects
