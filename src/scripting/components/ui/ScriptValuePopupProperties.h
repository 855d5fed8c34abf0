#pragma once

#include "frontend/controller/ControlledObject.h"
#include "ui/tiles/ObjectWithDefaultProperties.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

class MainController;

//==============================================================================
/** The look of the value popups of one interface, made from the content's value-popup
    data ("fontName", "fontSize", "borderSize", "borderRadius", "margin", "bgColour",
    "itemColour", "itemColour2", "textColour"); a name the data does not hold keeps its
    default. Shared by the content component and its popups
    (ScriptCreatedComponentWrapper::ValuePopup::Properties).

    Message thread only.
*/
class ScriptValuePopupProperties : public ObjectWithDefaultProperties,
                                   public ControlledObject,
                                   public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptValuePopupProperties>;

    /** The nine defaults, and the font of "Default" at 14 (without a controller: the
        framework's default font).
    */
    explicit ScriptValuePopupProperties (MainController* mc);

    /** Each property from the object, else its default; then the font from "fontName"
        and "fontSize".
    */
    void fromDynamicObject (const juce::var& data) override;

    /** The property of that name (void for other names). */
    juce::var getProperty (const juce::Identifier& id) const;

    /** The names in order. */
    static const juce::Array<juce::Identifier>& getPropertyIds();

    /** The default of a property (void for other names). */
    static juce::var getDefaultValue (const juce::Identifier& id);

    /** ("borderRadius", "borderSize", "margin"). */
    juce::Rectangle<float> getGeometry() const;

    float getFloat (const juce::Identifier& id) const;
    juce::Colour getColour (const juce::Identifier& id) const;

    /** The text's width in the font (measured by the controller's font registry when the
        font is one of its names).
    */
    float getTextWidth (const juce::String& text) const;

    juce::Font font;

private:
    int indexOf (const juce::Identifier& id) const;
};

} // namespace kobu
