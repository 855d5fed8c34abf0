#pragma once

#include "scripting/components/ScriptComponent.h"

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    A picture of the image pool on a script interface ("ScriptImage", made by
    Content.addImage): the whole picture or one strip of it ("offset", a filmstrip frame),
    drawn with "alpha" and a blend mode.

    A new image is 50 x 50 and not saved in presets. "blendMode" is one of the names of
    ImageEffects::getBlendModeNames(); any other mode than "Normal" shows a copy of the picture
    blended into a cleared image with that mode, and a name that is not in the list shows a
    cleared picture. Without a loaded picture the image shows the missing-image placeholder of
    its size.
*/
class Content::ScriptImage : public Content::ScriptComponent
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptImage>;

    enum Properties
    {
        alpha = ScriptComponent::numProperties,
        fileName,
        offset,
        scale,
        blendMode,
        allowCallbacks,
        popupMenuItems,
        popupOnRightClick,
        numImageProperties
    };

    ScriptImage (ProcessorWithScriptingContent* processor, const juce::Identifier& name, int x, int y);
    ~ScriptImage() override;

    static juce::Identifier getStaticObjectName()           { static const juce::Identifier name ("ScriptImage"); return name; }
    juce::Identifier getObjectName() const override         { return getStaticObjectName(); }

    /** Loads the picture of a pool reference; an empty reference releases it. Sets
        "fileName".
    */
    void setImageFile (const juce::String& reference);

    /** The picture to show (see the class comment). */
    juce::Image getCurrentImage() const;

    /** The picture drawn as the widget draws it: the strip from "offset", scaled to the width,
        with "alpha" clamped to 0 ... 1.
    */
    void drawImage (juce::Graphics& g, juce::Rectangle<int> area) const;

    int getBlendModeIndex() const noexcept                  { return blendModeIndex; }

    /** "popupMenuItems", one entry per line, blank ones removed. */
    juce::StringArray getPopupMenuItemList() const;

    juce::StringArray getOptionsForProperty (const juce::Identifier& id) const override;
    juce::String getValueAsString() const override;

    /** Loads the picture of "fileName" and rebuilds the blended picture for "blendMode"; every
        property then goes to the base.
    */
    void setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue,
                                                   juce::NotificationType notify = juce::sendNotification) override;

protected:
    void deactivateDefaultProperties() override;

private:
    void rebuildBlendedImage();

    PooledImage imageHandle;
    int blendModeIndex = 0;
    juce::Image blendedImage;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptImage)
    JUCE_DECLARE_NON_COPYABLE (ScriptImage)
};

} // namespace kobu::ScriptingApi
