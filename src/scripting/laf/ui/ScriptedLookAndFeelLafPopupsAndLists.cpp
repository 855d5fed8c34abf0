// How the script paints the hover popups of sliders, the message boxes and their icons,
// the MIDI file dropper and the script table lists.

#include "scripting/laf/ui/ScriptedLookAndFeelLaf.h"

#include "scripting/laf/ui/ScriptedLookAndFeelLafHelpers.h"

#include "complexdata/SliderPackData.h"
#include "ui/widgets/SliderPack.h"
#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"
#include "scripting/api/ApiClass.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "scripting/graphics/ScriptRectangle.h"
#include "ui/laf/ExplicitColours.h"
#include "ui/laf/ModulationDisplayProperties.h"
#include "core/modules/Processor.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/PanelWithProcessorConnection.h"
#include "ui/tiles/FloatingTileContent.h"
#include "ui/widgets/KoSlider.h"

#include <cmath>
#include <utility>

#include <type_traits>

namespace kobu::ScriptingObjects
{

using namespace scriptedLafHelpers;


namespace
{
    juce::var scriptedLafRectangleObject (juce::Rectangle<int> r)
    {
        // This calls the free kobu function and not the Laf member of the same name that the other
        // rectangles go through, and it passes true as second argument. Do not swap one for the
        // other without comparing their results.
        return kobu::rectangleToScriptValue (r.toFloat(), true);
    }

    /** The popup: the drawings take it as their component. */
    juce::Component* scriptedLafPopupOf (KoSlider& s)
    {
        // The popup is looked for among the slider's siblings, as it is a child of the slider's
        // parent and not of the slider. The first one in child order is taken.
        if (auto* parent = s.getParentComponent())
            for (auto* c : parent->getChildren())
                if (auto* popup = dynamic_cast<KoSlider::HoverPopup*> (c))
                    return popup;

        // Without a parent or an open popup the slider itself is the component, so callers never
        // get null.
        return &s;
    }
} // namespace

// Turns the script's answer into layout data key by key. The result starts with the defaults of
// PositionData, and a key that is missing leaves its field alone, so a script may return only what
// it wants to change.
ScriptedLookAndFeel::Laf::PositionData ScriptedLookAndFeel::Laf::readModulatorDragData (const juce::var& result)
{
    PositionData d;

    // A function that returns nothing, or a call that never took place, ends here with the plain
    // defaults.
    if (! result.isObject())
        return d;

    d.margin = (int) result.getProperty ("margin", d.margin);

    if (result.hasProperty ("labelArea"))
        d.textBounds = getIntRectangleFromVar (result["labelArea"]);

    // The value is cleaned before it is limited, because jlimit lets NaN through. The range stops
    // above zero, so a setting of 0 or less becomes 0.01 and 250 becomes 100.
    if (result.hasProperty ("mouseSensitivity"))
        d.dragSensitivity = juce::jlimit (0.01f, 100.0f, sanitiseFloat ((float) (double) result["mouseSensitivity"]));

    if (result.hasProperty ("dragDirection"))
    {
        // The match is exact and case matters. "Diagonal" has no branch of its own: like a
        // misspelt word, it ends in the last case, the drag in both directions. A missing key does
        // not get here and keeps the default style.
        const auto direction = result["dragDirection"].toString();
        // The popup measures LinearBar (2) horizontally, LinearBarVertical (3) vertically.
        d.dragStyle = direction == "Horizontal" ? (int) juce::Slider::LinearBar
                    : direction == "Vertical"   ? (int) juce::Slider::LinearBarVertical
                                                : (int) juce::Slider::RotaryHorizontalVerticalDrag;
    }

    // getArray() gives null for a missing key or a value that is no array, and the row bounds then
    // stay as they are.
    if (auto* areas = result["dragAreas"].getArray())
    {
        for (const auto& a : *areas)
        {
            const auto r = getIntRectangleFromVar (a);

            // Areas without a size are left out and not stored as empty rows. The later ones move
            // up: of three areas with a zero width in the second, two rows remain and the third
            // area is row 1.
            if (r.getWidth() > 0 && r.getHeight() > 0)
                d.rowBounds.add (r);
        }
    }

    return d;
}

// Lets the script lay out the popup before it is drawn. It is offered the default layout, the
// positions of the slider and its parent and the source names, and its answer goes through
// readModulatorDragData. Nothing is painted, so there is no graphics object in the call.
ScriptedLookAndFeel::Laf::PositionData ScriptedLookAndFeel::Laf::getPositionData (KoSlider& s, const juce::StringArray& sourceNames)
{
    static const juce::Identifier name ("getModulatorDragData");

    if (! functionDefined (name))
        return KoSlider::HoverPopupLookandFeel::getPositionData (s, sourceNames);

    const PositionData defaults;
    // The bounds are relative to the parent, and "parentBounds" below is the parent's own local
    // area. Both therefore share one coordinate system, and a script can compare them directly to
    // keep the popup inside.
    const auto sliderBounds = s.getBoundsInParent();
    auto* parent = s.getParentComponent();

    juce::Array<juce::var> connections;

    for (const auto& n : sourceNames)
        connections.add (n);

    // The first five keys are those that readModulatorDragData reads, filled with the defaults. A
    // script can thus change a few of them and return the same object; the others come back with
    // the values they had.
    juce::DynamicObject::Ptr obj (new juce::DynamicObject());
    obj->setProperty (scriptedLafName ("margin"), defaults.margin);
    obj->setProperty (scriptedLafName ("labelArea"), scriptedLafRectangleObject (defaults.textBounds));
    obj->setProperty (scriptedLafName ("mouseSensitivity"), (double) defaults.dragSensitivity);
    // This word leads to the same drag style as an unknown one when it is read back.
    obj->setProperty (scriptedLafName ("dragDirection"), "Diagonal");
    obj->setProperty (scriptedLafName ("dragAreas"), juce::Array<juce::var>());
    obj->setProperty (scriptedLafName ("sliderBounds"), rectangleToScriptValue (sliderBounds.toFloat()));
    // A slider without a parent gives an empty rectangle, so the key is present in either case.
    obj->setProperty (scriptedLafName ("parentBounds"), rectangleToScriptValue (parent != nullptr ? parent->getLocalBounds().toFloat() : juce::Rectangle<float>()));
    obj->setProperty (scriptedLafName ("connections"), connections);

    juce::var result;

    {
        // The script object is fetched and called only while the hold is locked. If it did not
        // lock, or there is no object, result stays void and the defaults apply. The braces
        // release the hold before the answer is read, which is possible because result keeps its
        // own reference to the returned object.
        const DrawingReadHold hold (getMainController());

        if (auto* o = hold.isLocked() ? get() : nullptr)
            result = o->callFunctionWithObject (name, juce::var (obj.get()));
    }

    return readModulatorDragData (result);
}

void ScriptedLookAndFeel::Laf::drawHoverPopupBackground (juce::Graphics& g, KoSlider& s, const ItemData& item, juce::Rectangle<int> textBounds)
{
    static const juce::Identifier name ("drawModulationDragBackground");

    if (functionDefined (name))
    {
        // The popup's selected item counts as the hovered one; "hover" here means that some item
        // is, since the background is drawn once for all of them.
        const auto hover = item.selected;

        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, s);
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (item.area));
        obj->setProperty (scriptedLafName ("labelArea"), rectangleToScriptValue (textBounds.toFloat()));
        scriptedLafWriteColours (*obj, s, "itemColour");
        obj->setProperty (scriptedLafName ("min"), item.minValue);
        obj->setProperty (scriptedLafName ("max"), item.maxValue);
        obj->setProperty (scriptedLafName ("clicked"), item.mouseDown);
        obj->setProperty (scriptedLafName ("hover"), hover);
        obj->setProperty (scriptedLafName ("targetName"), item.targetId);

        // The keys that describe the hovered item exist only while there is one. A script should
        // test "hover" before it reads them, because without hover they are missing and not empty.
        if (hover)
        {
            obj->setProperty (scriptedLafName ("hoverSourceName"), item.sourceName);
            obj->setProperty (scriptedLafName ("hoverSourceIndex"), item.sourceIndex);
            obj->setProperty (scriptedLafName ("hoverMode"), item.mode);
            obj->setProperty (scriptedLafName ("hoverValugetIntere"), (double) item.value);   // the key scripts read
            obj->setProperty (scriptedLafName ("hoverText"), item.valueText);
        }

        // The ID and colours come from the slider, but the popup is passed as the component that
        // is painted, because it is the surface g draws on.
        if (callWithGraphics (g, name, obj, scriptedLafPopupOf (s)))
            return;
    }

    KoSlider::HoverPopupLookandFeel::drawHoverPopupBackground (g, s, item, textBounds);
}

// Draws a single item. The source keys have no "hover" prefix and are always written, as each item
// stands for one source whether or not the mouse is on it.
void ScriptedLookAndFeel::Laf::drawHoverPopupItem (juce::Graphics& g, KoSlider& s, const ItemData& item)
{
    static const juce::Identifier name ("drawModulationDragger");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, s);
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (item.area));
        scriptedLafWriteColours (*obj, s, "itemColour");
        obj->setProperty (scriptedLafName ("min"), item.minValue);
        obj->setProperty (scriptedLafName ("max"), item.maxValue);
        obj->setProperty (scriptedLafName ("value"), (double) item.value);
        obj->setProperty (scriptedLafName ("clicked"), item.mouseDown);
        obj->setProperty (scriptedLafName ("hover"), item.selected);
        obj->setProperty (scriptedLafName ("targetName"), item.targetId);
        obj->setProperty (scriptedLafName ("sourceName"), item.sourceName);
        obj->setProperty (scriptedLafName ("sourceIndex"), item.sourceIndex);
        obj->setProperty (scriptedLafName ("mode"), item.mode);

        if (callWithGraphics (g, name, obj, scriptedLafPopupOf (s)))
            return;
    }

    KoSlider::HoverPopupLookandFeel::drawHoverPopupItem (g, s, item);
}

//==============================================================================
MessageWithIcon::MessageStyle ScriptedLookAndFeel::Laf::getMessageStyle()
{
    static const juce::Identifier name ("getAlertWindowMarkdownStyleData");

    // The default style is filled in first: it is the answer when no script takes part, and it
    // supplies the values the script is shown.
    auto style = MessageWithIcon::LookAndFeelMethods::getMessageStyle();

    if (! functionDefined (name))
        return style;

    // The 32-bit colour is widened to 64 bits so that it stays positive. Opaque white is
    // 4294967295 here; as a 32-bit int it would reach the script as -1.
    const auto argb = [] (juce::Colour c) { return (juce::int64) c.getARGB(); };

    juce::DynamicObject::Ptr obj (new juce::DynamicObject());
    obj->setProperty (scriptedLafName ("textColour"), argb (style.textColour));
    obj->setProperty (scriptedLafName ("codeColour"), argb (style.codeColour));
    obj->setProperty (scriptedLafName ("linkColour"), argb (style.linkColour));
    obj->setProperty (scriptedLafName ("headlineColour"), argb (style.headlineColour));
    // Fonts are passed as typeface names only. Their heights are not in the object, so a script
    // cannot change them by way of these keys.
    obj->setProperty (scriptedLafName ("headlineFont"), style.boldFont.getTypefaceName());
    obj->setProperty (scriptedLafName ("font"), style.regularFont.getTypefaceName());
    obj->setProperty (scriptedLafName ("fontSize"), style.fontSize);

    juce::var result;

    {
        const DrawingReadHold hold (getMainController());

        if (auto* o = hold.isLocked() ? get() : nullptr)
            result = o->callFunctionWithObject (name, juce::var (obj.get()));
    }

    if (! result.isObject())
        return style;

    // The controller may be null, so fontOf checks it and keeps the current font in that case.
    auto* mc = getMainController();

    const auto fontOf = [mc] (const juce::var& fontName, const juce::Font& current)
    {
        // A missing font key is read as "Default", so it does not keep the style's present
        // typeface. The new font takes its height from the font it replaces; "fontSize" has no
        // effect on that height.
        const auto n = fontName.isVoid() ? juce::String ("Default") : fontName.toString();
        return mc != nullptr ? mc->getFontFromString (n, current.getHeight()) : current;
    };

    // Colours are taken from the answer without a test for the key, in contrast to "fontSize". A
    // script that returns a new object instead of the one it was given should therefore fill in
    // all four.
    style.textColour = juce::Colour (getColourValueFromVar (result["textColour"]));
    style.linkColour = juce::Colour (getColourValueFromVar (result["linkColour"]));
    style.codeColour = juce::Colour (getColourValueFromVar (result["codeColour"]));
    style.headlineColour = juce::Colour (getColourValueFromVar (result["headlineColour"]));
    style.boldFont = fontOf (result["headlineFont"], style.boldFont);

    // A style without a size keeps the default one instead of a size of 0.
    if (result.hasProperty ("fontSize"))
        style.fontSize = (float) (double) result["fontSize"];

    style.regularFont = fontOf (result["font"], style.regularFont);
    return style;
}

juce::Image ScriptedLookAndFeel::Laf::createIcon (int iconType)
{
    // The default icon is made even when a script paints, as its size sets the area and the image
    // for the script, and it is the result if the script draws nothing.
    auto icon = MessageWithIcon::LookAndFeelMethods::createIcon (iconType);

    if (! hasObject())
        return icon;

    // The order is the meaning: the icon type is the index, so 0 is "Info" and 3 is "Error". A
    // type outside 0 to 3 gives an empty string, and the range test keeps it from being used as an
    // index.
    static const juce::StringArray typeNames { "Info", "Warning", "Question", "Error" };

    juce::DynamicObject::Ptr obj (new juce::DynamicObject());
    obj->setProperty (scriptedLafName ("type"), juce::isPositiveAndBelow (iconType, typeNames.size()) ? typeNames[iconType] : juce::String());
    obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (icon.getBounds().toFloat()));

    // An unknown type has no icon: the function sees it, and the answer stays empty.
    juce::Image painted (juce::Image::ARGB, juce::jmax (1, icon.getWidth()), juce::jmax (1, icon.getHeight()), true);
    bool drawn = false;

    {
        // The image is at least 1 by 1, so there is a surface to draw on even without a default
        // icon. The inner block ends the Graphics object, and with it the drawing, before the
        // image is handed out.
        juce::Graphics g (painted);
        drawn = callWithGraphics (g, "drawAlertWindowIcon", obj, nullptr);
    }

    if (! drawn)
        return icon;

    // The script can refuse an icon by setting "type" to -1 on the object it was given. The names
    // written above cannot trigger this, since text without digits converts to 0. An invalid
    // default icon also gives an empty image, whatever was drawn.
    if ((int) obj->getProperty ("type") == -1 || ! icon.isValid())
        return {};

    return painted;
}

//==============================================================================
void ScriptedLookAndFeel::Laf::drawMidiDropper (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                                                MidiFileDragAndDropper& overlay)
{
    static const juce::Identifier name ("drawMidiDropper");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, overlay);
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (area));
        // "hover", "active" and "externalDrag" are read from the overlay at paint time and are
        // independent of each other; "active" means that the overlay holds a sequence.
        obj->setProperty (scriptedLafName ("hover"), overlay.isHovering());
        obj->setProperty (scriptedLafName ("active"), overlay.getCurrentSequence() != nullptr);
        obj->setProperty (scriptedLafName ("externalDrag"), overlay.isExternalDragActive());
        setColourProperty (*obj, "bgColour", overlay, (int) 0xff123532);
        // The item colour is read from the id that scriptedLafWriteColours puts under "bgColour".
        // The dropper's background has an id of its own, so the two keys must not be matched by
        // name with those of sliders.
        setColourProperty (*obj, "itemColour", overlay, scriptedLafColours::bg);
        setColourProperty (*obj, "textColour", overlay, scriptedLafColours::text);
        obj->setProperty (scriptedLafName ("text"), text);

        if (callWithGraphics (g, name, obj, &overlay))
            return;
    }

    MidiFileDragAndDropper::LookAndFeelMethods::drawMidiDropper (g, area, text, overlay);
}

//==============================================================================
namespace
{
    /** The four colours of a table's look as 32-bit ARGB numbers (never 0 for "not set"). */
    juce::DynamicObject::Ptr scriptedLafTableListObject (const ScriptTableListBoxModel::LookAndFeelData& d)
    {
        // The colours come from the look data and not from a component, as the row and cell
        // methods receive no component to ask. Widening to 64 bits keeps opaque colours positive
        // for the script.
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        obj->setProperty (scriptedLafName ("bgColour"), (juce::int64) d.bgColour.getARGB());
        obj->setProperty (scriptedLafName ("itemColour"), (juce::int64) d.itemColour.getARGB());
        obj->setProperty (scriptedLafName ("itemColour2"), (juce::int64) d.itemColour2.getARGB());
        obj->setProperty (scriptedLafName ("textColour"), (juce::int64) d.textColour.getARGB());
        return obj;
    }

    juce::var scriptedLafSizeArea (int width, int height)
    {
        // The origin is 0, 0 because JUCE moves the graphics origin to the row, cell or column
        // before it is painted. Coordinates are thus relative to that part and not to the table.
        return ScriptedLookAndFeel::Laf::rectangleToScriptValue ({ 0.0f, 0.0f, (float) width, (float) height });
    }
} // namespace

void ScriptedLookAndFeel::Laf::drawTableRowBackground (juce::Graphics& g, const ScriptTableListBoxModel::LookAndFeelData& d, int rowNumber,
                                                       int width, int height, bool rowIsSelected, bool rowIsHovered)
{
    static const juce::Identifier name ("drawTableRowBackground");

    if (functionDefined (name))
    {
        auto obj = scriptedLafTableListObject (d);
        obj->setProperty (scriptedLafName ("rowIndex"), rowNumber);
        obj->setProperty (scriptedLafName ("selected"), rowIsSelected);
        obj->setProperty (scriptedLafName ("hover"), rowIsHovered);
        obj->setProperty (scriptedLafName ("area"), scriptedLafSizeArea (width, height));

        // No component is given here, as the caller passes only sizes and look data; drawTableCell
        // does the same, while the header methods pass the header.
        if (callWithGraphics (g, name, obj, nullptr))
            return;
    }

    ScriptTableListBoxModel::LookAndFeelMethods::drawTableRowBackground (g, d, rowNumber, width, height, rowIsSelected, rowIsHovered);
}

// Called once per cell. "selected" describes the whole row, while "clicked" and "hover" describe
// this cell, so a script can mark one cell within a selected row.
void ScriptedLookAndFeel::Laf::drawTableCell (juce::Graphics& g, const ScriptTableListBoxModel::LookAndFeelData& d, const juce::String& text,
                                              int rowNumber, int columnIndex, int width, int height,
                                              bool rowIsSelected, bool cellIsClicked, bool cellIsHovered)
{
    static const juce::Identifier name ("drawTableCell");

    if (functionDefined (name))
    {
        auto obj = scriptedLafTableListObject (d);
        obj->setProperty (scriptedLafName ("text"), text);
        obj->setProperty (scriptedLafName ("rowIndex"), rowNumber);
        obj->setProperty (scriptedLafName ("columnIndex"), columnIndex);
        obj->setProperty (scriptedLafName ("selected"), rowIsSelected);
        obj->setProperty (scriptedLafName ("clicked"), cellIsClicked);
        obj->setProperty (scriptedLafName ("hover"), cellIsHovered);
        obj->setProperty (scriptedLafName ("area"), scriptedLafSizeArea (width, height));

        if (callWithGraphics (g, name, obj, nullptr))
            return;
    }

    ScriptTableListBoxModel::LookAndFeelMethods::drawTableCell (g, d, text, rowNumber, columnIndex, width, height,
                                                                rowIsSelected, cellIsClicked, cellIsHovered);
}

void ScriptedLookAndFeel::Laf::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    static const juce::Identifier name ("drawTableHeaderBackground");

    if (functionDefined (name))
    {
        // The header knows nothing of the table's colours itself, so the look data is looked up
        // from it on each paint, and a changed look shows at the next repaint.
        const auto d = ScriptTableListBoxModel::getLookAndFeelData (header);
        auto obj = scriptedLafTableListObject (d);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (header));

        if (callWithGraphics (g, name, obj, &header))
            return;
    }

    // The table's second item colour, also for a header of a table that is no script table:
    // its look is the default one, whose colours are transparent.
    ScriptTableListBoxModel::drawDefaultTableHeaderBackground (g, header);
}

void ScriptedLookAndFeel::Laf::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                                                      int columnId, int width, int height, bool isMouseOver, bool isMouseDown, int columnFlags)
{
    static const juce::Identifier name ("drawTableHeaderColumn");

    if (functionDefined (name))
    {
        const auto d = ScriptTableListBoxModel::getLookAndFeelData (header);
        auto obj = scriptedLafTableListObject (d);
        obj->setProperty (scriptedLafName ("text"), columnName);
        // The key holds JUCE's column id, not the place on screen: an id stays with its column
        // when columns are moved.
        obj->setProperty (scriptedLafName ("columnIndex"), columnId);
        obj->setProperty (scriptedLafName ("hover"), isMouseOver);
        obj->setProperty (scriptedLafName ("down"), isMouseDown);
        // The sort state belongs to the table and is the same in every column's call. A script
        // compares "sortColumnId" with "columnIndex" to find the sorted column, then reads
        // "sortForwards" for the direction of its arrow.
        obj->setProperty (scriptedLafName ("sortColumnId"), d.sortColumnId);
        obj->setProperty (scriptedLafName ("sortForwards"), d.sortForwards);
        // This is the size of one column, where the background method gives the whole header.
        obj->setProperty (scriptedLafName ("area"), scriptedLafSizeArea (width, height));

        if (callWithGraphics (g, name, obj, &header))
            return;
    }

    // The column flags play no part in the table's own column drawing.
    juce::ignoreUnused (columnFlags);
    // Hover and mouse-down are not handed on either, so they are available to a script function
    // only.
    ScriptTableListBoxModel::drawDefaultTableHeaderColumn (g, header, columnName, columnId, width, height);
}

} // namespace kobu::ScriptingObjects
