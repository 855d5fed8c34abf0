// The preset browser's drawing by script paint functions (ScriptedLookAndFeel::Laf).

#include "scripting/laf/ui/ScriptedLookAndFeelLaf.h"

#include "frontend/controller/MainController.h"
#include "scripting/graphics/PathObject.h"

namespace kobu::ScriptingObjects
{

namespace scriptedPresetBrowserDetail
{
    juce::var colourToScriptValue (juce::Colour c)
    {
        // Widened to 64 bits because an ARGB value can exceed the range of a signed 32-bit
        // integer: opaque white, 0xFFFFFFFF, reaches the script as 4294967295 and not as -1.
        return (juce::int64) c.getARGB();
    }
} // namespace scriptedPresetBrowserDetail

// Starts the argument object that the draw methods below extend. A new one is made for each paint,
// so nothing a script writes into it carries over to the next call.
juce::DynamicObject::Ptr ScriptedLookAndFeel::Laf::createPresetBrowserObject (juce::Rectangle<int> area) const
{
    juce::DynamicObject::Ptr obj (new juce::DynamicObject());
    obj->setProperty ("area", rectangleToScriptValue (area.toFloat()));
    return obj;
}

// The script's names differ from the members behind them: itemColour carries highlightColour and
// itemColour2 carries modalBackgroundColour. The members are read at each call, so a changed
// colour shows with the next paint.
void ScriptedLookAndFeel::Laf::addPresetBrowserColours (juce::DynamicObject& obj) const
{
    using scriptedPresetBrowserDetail::colourToScriptValue;
    obj.setProperty ("bgColour", colourToScriptValue (backgroundColour));
    obj.setProperty ("itemColour", colourToScriptValue (highlightColour));
    obj.setProperty ("itemColour2", colourToScriptValue (modalBackgroundColour));
    obj.setProperty ("textColour", colourToScriptValue (textColour));
}

// Lets the script supply the icon's path and uses the built-in one when the function is not
// defined, the drawing lock is refused, the object is gone or the result is no path object.
juce::Path ScriptedLookAndFeel::Laf::createPresetBrowserIcons (const juce::String& id)
{
    // Static, so that the name is looked up in the string pool once and not at every call.
    static const juce::Identifier name ("createPresetBrowserIcons");

    if (functionDefined (name))
    {
        juce::var result;

        {
            // The hold covers get() and the script call, so the object can't go away between the
            // two. It ends with this block; result is declared outside it and keeps the returned
            // object alive for the cast below.
            const DrawingReadHold hold (getMainController());

            if (auto* o = hold.isLocked() ? get() : nullptr)
                result = o->callFunctionWithObject (name, juce::var (id));
        }

        // A function that returns nothing or a plain number gives a null object here, the cast
        // stays null and the built-in icon is used.
        if (auto* po = dynamic_cast<PathObject*> (result.getObject()))
            return po->getPath();
    }

    return PresetBrowserLookAndFeelMethods::createPresetBrowserIcons (id);
}

void ScriptedLookAndFeel::Laf::drawPresetBrowserBackground (juce::Graphics& g, juce::Component& browser)
{
    static const juce::Identifier name ("drawPresetBrowserBackground");

    if (functionDefined (name))
    {
        auto obj = createPresetBrowserObject (browser.getLocalBounds());
        addPresetBrowserColours (*obj);

        // The pattern of all draw methods here: only a true answer ends the drawing. On false the
        // built-in method below paints, so the widget is not left blank.
        if (callWithGraphics (g, name, obj, nullptr))
            return;
    }

    PresetBrowserLookAndFeelMethods::drawPresetBrowserBackground (g, browser);
}

// The area given to the script is that of the list, not the bounds of the column component. The
// component itself goes to the built-in drawing only.
void ScriptedLookAndFeel::Laf::drawPresetBrowserColumnBackground (juce::Graphics& g, juce::Component& column, int columnIndex,
                                                     juce::Rectangle<int> listArea, const juce::String& emptyText)
{
    static const juce::Identifier name ("drawPresetBrowserColumnBackground");

    if (functionDefined (name))
    {
        auto obj = createPresetBrowserObject (listArea);
        obj->setProperty ("columnIndex", columnIndex);
        obj->setProperty ("text", emptyText);
        addPresetBrowserColours (*obj);

        if (callWithGraphics (g, name, obj, nullptr))
            return;
    }

    PresetBrowserLookAndFeelMethods::drawPresetBrowserColumnBackground (g, column, columnIndex, listArea, emptyText);
}

void ScriptedLookAndFeel::Laf::drawPresetBrowserTag (juce::Graphics& g, juce::Component& tagButton, bool hover, bool blinking,
                                        bool value, bool selected, const juce::String& tagName, juce::Rectangle<int> position)
{
    static const juce::Identifier name ("drawPresetBrowserTag");

    if (functionDefined (name))
    {
        // The tag's own rectangle as the caller passed it; the bounds of tagButton are not
        // consulted.
        auto obj = createPresetBrowserObject (position);
        obj->setProperty ("text", tagName);
        obj->setProperty ("hover", hover);
        obj->setProperty ("blinking", blinking);
        obj->setProperty ("value", value);
        obj->setProperty ("selected", selected);
        addPresetBrowserColours (*obj);

        if (callWithGraphics (g, name, obj, nullptr))
            return;
    }

    PresetBrowserLookAndFeelMethods::drawPresetBrowserTag (g, tagButton, hover, blinking, value, selected, tagName, position);
}

void ScriptedLookAndFeel::Laf::drawPresetBrowserDialog (juce::Graphics& g, juce::Component& dialog, juce::Rectangle<int> area,
                                                    juce::Rectangle<int> labelArea, const juce::String& title,
                                                    const juce::String& command)
{
    static const juce::Identifier name ("drawPresetBrowserDialog");

    if (hasObject())
    {
        auto obj = createPresetBrowserObject (area);
        // Converted to floats like area, so a script can treat both rectangles alike.
        obj->setProperty ("labelArea", rectangleToScriptValue (labelArea.toFloat()));
        obj->setProperty ("title", title);
        obj->setProperty ("text", command);
        addPresetBrowserColours (*obj);

        if (callWithGraphics (g, name, obj, nullptr))
            return;
    }

    PresetBrowserLookAndFeelMethods::drawPresetBrowserDialog (g, dialog, area, labelArea, title, command);
}

// The script learns the row's place from columnIndex and rowIndex and its state from selected and
// hover; deleteMode is passed to the built-in drawing only.
void ScriptedLookAndFeel::Laf::drawPresetBrowserListItem (juce::Graphics& g, juce::Component& list, int columnIndex, int rowIndex,
                                             const juce::String& itemName, juce::Rectangle<int> position,
                                             bool rowIsSelected, bool deleteMode, bool hover)
{
    static const juce::Identifier name ("drawPresetBrowserListItem");

    if (functionDefined (name))
    {
        auto obj = createPresetBrowserObject (position);
        obj->setProperty ("columnIndex", columnIndex);
        obj->setProperty ("rowIndex", rowIndex);
        obj->setProperty ("text", itemName);
        obj->setProperty ("selected", rowIsSelected);
        obj->setProperty ("hover", hover);
        addPresetBrowserColours (*obj);

        if (callWithGraphics (g, name, obj, nullptr))
            return;
    }

    PresetBrowserLookAndFeelMethods::drawPresetBrowserListItem (g, list, columnIndex, rowIndex, itemName, position, rowIsSelected, deleteMode, hover);
}

// The icon is taken from the base class by a qualified call, so a script's own
// createPresetBrowserIcons has no influence on it. A script that wants another icon draws its own
// path.
void ScriptedLookAndFeel::Laf::drawPresetBrowserSearchBar (juce::Graphics& g, juce::Component& editor, juce::Rectangle<int> area)
{
    static const juce::Identifier name ("drawPresetBrowserSearchBar");

    if (functionDefined (name))
    {
        auto obj = createPresetBrowserObject (area);
        addPresetBrowserColours (*obj);

        // A new path object at every paint: the built-in icon, fitted into its square.
        auto icon = PresetBrowserLookAndFeelMethods::createPresetBrowserIcons ("searchIcon");
        // The square is fixed and does not follow area: it spans 6 to 24 horizontally and 5 to 23
        // vertically.
        scalePathInto (icon, { 6.0f, 5.0f, 18.0f, 18.0f });
        obj->setProperty ("icon", createPathObject (icon));

        if (callWithGraphics (g, name, obj, nullptr))
            return;
    }

    PresetBrowserLookAndFeelMethods::drawPresetBrowserSearchBar (g, editor, area);
}

} // namespace kobu::ScriptingObjects
