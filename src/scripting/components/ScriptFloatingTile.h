#pragma once

#include "scripting/components/ScriptComponent.h"
#include "update/Dispatchable.h"

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    One of the framework's ready-made panels (a preset browser, a keyboard, a meter ...) on a
    script interface ("ScriptFloatingTile", made by Content.addFloatingTile).

    The component keeps the panel's description, its content data: a JSON object in the form
    of a floating tile's layout, whose "Type" names the panel and whose other members are the
    panel's settings. The properties are mirrored into it as they are set: "ContentType" as
    "Type", "Font" and "FontSize" under their names, the colours in its "ColourData" object
    ("itemColour" is stored as "itemColour1"), and the members of the JSON object of "Data"
    are merged in. setContentData() replaces the whole description.

    @code
    const var Browser = Content.addFloatingTile ("Browser", 0, 0);
    Browser.setContentData ({ "Type": "PresetBrowser", "ShowSaveButton": true });
    @endcode

    A new tile is 200 x 100, shows the "Empty" panel and is not saved in presets. Its value
    is only stored.

    Jobs of the main controller's dispatcher may target the tile: one that is still queued
    when the tile goes is dropped.
*/
class Content::ScriptFloatingTile : public Content::ScriptComponent,
                                    public kobu::Dispatchable
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptFloatingTile>;

    enum Properties
    {
        itemColour3 = ScriptComponent::numProperties,
        updateAfterInit,
        ContentType,
        Font,
        FontSize,
        Data,
        numTileProperties
    };

    ScriptFloatingTile (ProcessorWithScriptingContent* processor, const juce::Identifier& name, int x, int y);
    ~ScriptFloatingTile() override;

    static juce::Identifier getStaticObjectName()           { static const juce::Identifier name ("ScriptFloatingTile"); return name; }
    juce::Identifier getObjectName() const override         { return getStaticObjectName(); }

    /** Replaces the content data (the same object, not a copy). For an object, "ContentType"
        is sent again as its "Type", with a change message even when it is unchanged, so that
        the shown panel is built again from the new data.
    */
    void setContentData (const juce::var& data);

    /** The panel's description as the tile widget reads it. */
    const juce::var& getContentData() const noexcept        { return jsonData; }

    /** The "ColourData" key that a colour property is kept under, or an empty id. */
    static juce::Identifier getColourKey (const juce::Identifier& propertyId);

    /** The panel type names that "ContentType" offers. */
    static const juce::StringArray& getPanelTypeNames();

    void setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue,
                                                   juce::NotificationType notify = juce::sendNotification) override;

    /** "ContentType": the panel types of the tile factory; "Font": the framework's three
        font names, the loaded fonts and the system's families; the base's for the others.
    */
    juce::StringArray getOptionsForProperty (const juce::Identifier& id) const override;
    juce::var getValue() const override                     { return value; }
    void setValue (juce::var newValue) override             { value = newValue; }

protected:
    void deactivateDefaultProperties() override;

private:
    juce::DynamicObject& ensureObject();

    juce::var jsonData;
    juce::var value;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptFloatingTile)
    JUCE_DECLARE_NON_COPYABLE (ScriptFloatingTile)
};

} // namespace kobu::ScriptingApi
