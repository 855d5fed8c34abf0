#pragma once

#include "scripting/components/ScriptComponent.h"

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    A toggle or momentary button of a script interface ("ScriptButton", made by
    Content.addButton).

    Its properties follow the 29 base ones (indexes 29 to 37, see Properties); a new button is
    128 x 28 and has "numStrips" "2" (a text) and "isMomentary" 0 (an integer). "min" and
    "max" are hidden; "isPluginParameter" is not, so a button can be a host parameter. Buttons of one "radioGroup" other than 0 switch each
    other off (ProcessorWithScriptingContent::applyControlValue()).

    setPopupData (data, [x, y, w, h]) keeps the description of a popup that the shown button
    opens; a position that is not such an array is a script error ("position must be an array
    with this structure: [x, y, w, h]"), after which the data is kept and the position is
    empty.
*/
class Content::ScriptButton : public Content::ScriptComponent
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptButton>;

    enum Properties
    {
        filmstripImage = ScriptComponent::numProperties,
        numStrips,
        isVertical,
        scaleFactor,
        radioGroup,
        isMomentary,
        enableMidiLearn,
        setValueOnClick,
        mouseCursor,
        numButtonProperties
    };

    ScriptButton (ProcessorWithScriptingContent* processor, const juce::Identifier& name, int x, int y);
    ~ScriptButton() override;

    static juce::Identifier getStaticObjectName()           { static const juce::Identifier name ("ScriptButton"); return name; }
    juce::Identifier getObjectName() const override         { return getStaticObjectName(); }

    /** Keeps the popup description and its position; throws the script error of the class
        description for a position that is not an array of four numbers.
    */
    void setPopupData (const juce::var& data, const juce::var& position);

    juce::var getPopupData() const                          { return popupData; }
    juce::Rectangle<int> getPopupPosition() const noexcept  { return popupPosition; }

    /** The image of "filmstripImage" (empty for the default look or an image that cannot be
        loaded).
    */
    const PooledImage& getFilmstripImage() const noexcept   { return filmstrip; }

    /** Loads the filmstrip of "filmstripImage"; every other property goes to the base. */
    void setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue,
                                                   juce::NotificationType notify = juce::sendNotification) override;

    /** The "radioGroup" as last stored; the audio thread reads it. */
    int getRadioGroup() const noexcept                      { return radioGroupCache.load(); }

    /** An active converter that names the values "Off" and "On". */
    ValueToTextConverter getValueToTextConverter() const override;

    /** "defaultValue" as a whole number (0 for one that is no finite number). */
    void resetValueToDefault() override;

    /** "filmstripImage": "Load new File", "Use default skin", then the pictures of the
        project's image pool; "mouseCursor": the twenty cursor names in index order.
    */
    juce::StringArray getOptionsForProperty (const juce::Identifier& id) const override;

    bool isAutomatable() const override                     { return true; }

protected:
    void deactivateDefaultProperties() override;
    void propertyStored (const juce::Identifier& id, const juce::var& newValue) override;

private:
    juce::Rectangle<int> popupPosition;
    juce::var popupData;
    PooledImage filmstrip;
    std::atomic<int> radioGroupCache { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptButton)
    JUCE_DECLARE_NON_COPYABLE (ScriptButton)
};

} // namespace kobu::ScriptingApi
