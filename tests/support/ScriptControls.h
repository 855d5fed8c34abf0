#pragma once

// Controls that a test adds to a script content from C++, at any moment (a script's add calls
// work only while its onInit runs).

#include "scripting/components/ScriptButton.h"
#include "scripting/components/ScriptSlider.h"

namespace kobu::test
{

/** A slider ("ScriptSlider") or a button ("ScriptButton") whose first value is also its
    "defaultValue" (when it is a number); an existing control of that name is returned as it
    is (null when it is of the other kind).
*/
inline ScriptingApi::Content::ScriptComponent* addControl (ScriptingApi::Content& content, const juce::Identifier& type,
                                                           const juce::String& name, const juce::var& value,
                                                           bool saveInPreset = true)
{
    using Content = ScriptingApi::Content;

    const auto wasAllowed = content.isAllowedToAddComponents();
    content.setAllowedToAddComponents (true);

    Content::ScriptComponent* c = nullptr;

    if (type == Content::ScriptButton::getStaticObjectName())
        c = content.addComponentOfType<Content::ScriptButton> (name, 0, 0);
    else
        c = content.addComponentOfType<Content::ScriptSlider> (name, 0, 0);

    content.setAllowedToAddComponents (wasAllowed);

    if (c != nullptr)
    {
        if (value.isDouble() || value.isInt() || value.isInt64() || value.isBool())
            c->setScriptObjectPropertyWithChangeMessage ("defaultValue", value);

        c->setScriptObjectPropertyWithChangeMessage ("saveInPreset", saveInPreset);
        c->setValue (value);
    }

    return c;
}

} // namespace kobu::test
