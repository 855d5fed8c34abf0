// How the script paints the editors of complex data: tables, slider packs, filters and audio
// thumbnails (the envelopes, analysers and wavetables: ScriptedLookAndFeelLafModulatorDisplays.cpp).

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

//==============================================================================
namespace
{
    /** A property object with the id, "enabled" and the table editor's four colours. */
    juce::DynamicObject::Ptr scriptedLafTableObject (TableEditor& te)
    {
        using L = ScriptedLookAndFeel::Laf;
        // Only the id goes in here. Callers add their own keys next and finish with
        // scriptedLafTableCommon(). A DynamicObject keeps insertion order, so a script that lists
        // the properties sees them in that sequence.
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        L::setIdProperty (*obj, te);
        return obj;
    }

    // Runs after the function's own keys in all five table functions. setProperty() overwrites an
    // existing key, so an own key named like one of these would lose its value here.
    void scriptedLafTableCommon (juce::DynamicObject& obj, TableEditor& te)
    {
        using L = ScriptedLookAndFeel::Laf;
        // Component::isEnabled() is also false while a parent is disabled, so the script sees the
        // effective state rather than the editor's own flag.
        obj.setProperty (scriptedLafName ("enabled"), te.isEnabled());
        L::setColourProperty (obj, "bgColour", te, TableEditor::backgroundColourId);
        L::setColourProperty (obj, "itemColour", te, TableEditor::fillColourId);
        L::setColourProperty (obj, "itemColour2", te, TableEditor::lineColourId);
        L::setColourProperty (obj, "textColour", te, TableEditor::rulerColourId);
        L::setParentTypeProperty (te, obj);
    }
} // namespace

// Sets the pattern of the drawing functions below: test whether the script defines the function,
// pack the arguments into an object, and call it. A true result from callWithGraphics() ends the
// paint. On false, control drops to the built-in drawing, so the part is still painted when the
// call did not go through.
void ScriptedLookAndFeel::Laf::drawTableBackground (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> area, double rulerPosition)
{
    // Static because building an Identifier looks the text up in JUCE's string pool. That happens
    // on the first call only, and later paints reuse the pooled name.
    static const juce::Identifier name ("drawTableBackground");

    if (functionDefined (name))
    {
        auto obj = scriptedLafTableObject (te);
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (area));
        // Set after the helper, so the script reads the editor's component name under this key,
        // whatever setIdProperty() stored there. The other four table functions leave the helper's
        // value in place.
        obj->setProperty (scriptedLafName ("id"), te.getName());
        obj->setProperty (scriptedLafName ("position"), rulerPosition);
        scriptedLafTableCommon (*obj, te);

        if (callWithGraphics (g, name, obj, &te))
            return;
    }

    // As the other four parts: without a function the editor draws its own background.
    TableEditor::LookAndFeelMethods::drawTableBackground (g, te, area, rulerPosition);
}

// The built-in drawing receives the caller's own path p, never the script's copy. If the call
// returns false, the fallback therefore draws the unmodified curve.
void ScriptedLookAndFeel::Laf::drawTablePath (juce::Graphics& g, TableEditor& te, juce::Path& p, juce::Rectangle<float> area, float lineThickness)
{
    static const juce::Identifier name ("drawTablePath");

    if (functionDefined (name))
    {
        // A copy: the script may change it without touching the table.
        auto obj = scriptedLafTableObject (te);
        // May store an undefined value: createPathObject() takes its own read hold and gives
        // nothing back when it cannot get it. The key exists either way, so a script can test its
        // value.
        obj->setProperty (scriptedLafName ("path"), createPathObject (p));
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (area));
        obj->setProperty (scriptedLafName ("lineThickness"), lineThickness);
        scriptedLafTableCommon (*obj, te);

        if (callWithGraphics (g, name, obj, &te))
            return;
    }

    TableEditor::LookAndFeelMethods::drawTablePath (g, te, p, area, lineThickness);
}

// The point's rectangle travels as "tablePoint" rather than "area", and the dragged state as
// "clicked". Scripts depend on these spellings, so renaming a key would silently hand them
// undefined.
void ScriptedLookAndFeel::Laf::drawTablePoint (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> point, bool isEdge, bool isHover, bool isDragged)
{
    static const juce::Identifier name ("drawTablePoint");

    if (functionDefined (name))
    {
        auto obj = scriptedLafTableObject (te);
        obj->setProperty (scriptedLafName ("tablePoint"), rectangleToScriptValue (point));
        obj->setProperty (scriptedLafName ("isEdge"), isEdge);
        obj->setProperty (scriptedLafName ("hover"), isHover);
        obj->setProperty (scriptedLafName ("clicked"), isDragged);
        scriptedLafTableCommon (*obj, te);

        if (callWithGraphics (g, name, obj, &te))
            return;
    }

    TableEditor::LookAndFeelMethods::drawTablePoint (g, te, point, isEdge, isHover, isDragged);
}

// Same layout as drawTablePoint(), but the rectangle is called "midPoint" and there is no "isEdge"
// key. A script that shares one routine between both has to allow for that.
void ScriptedLookAndFeel::Laf::drawTableMidPoint (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> handle, bool isHover, bool isDragged)
{
    static const juce::Identifier name ("drawTableMidPoint");

    if (functionDefined (name))
    {
        auto obj = scriptedLafTableObject (te);
        obj->setProperty (scriptedLafName ("midPoint"), rectangleToScriptValue (handle));
        obj->setProperty (scriptedLafName ("hover"), isHover);
        obj->setProperty (scriptedLafName ("clicked"), isDragged);
        scriptedLafTableCommon (*obj, te);

        if (callWithGraphics (g, name, obj, &te))
            return;
    }

    TableEditor::LookAndFeelMethods::drawTableMidPoint (g, te, handle, isHover, isDragged);
}

// Gets the same ruler position that drawTableBackground() passes on, so either function can paint
// something that moves with it. getTableRulerRepaintArea() relies on this.
void ScriptedLookAndFeel::Laf::drawTableRuler (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> area, float lineThickness, double rulerPosition)
{
    static const juce::Identifier name ("drawTableRuler");

    if (functionDefined (name))
    {
        auto obj = scriptedLafTableObject (te);
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (area));
        obj->setProperty (scriptedLafName ("position"), rulerPosition);
        obj->setProperty (scriptedLafName ("lineThickness"), lineThickness);
        scriptedLafTableCommon (*obj, te);

        if (callWithGraphics (g, name, obj, &te))
            return;
    }

    TableEditor::LookAndFeelMethods::drawTableRuler (g, te, area, lineThickness, rulerPosition);
}

// Tells the editor what to repaint when the ruler moves from the old to the new position. It must
// cover everything the drawing functions may have changed, or stale pixels stay on screen.
juce::RectangleList<int> ScriptedLookAndFeel::Laf::getTableRulerRepaintArea (TableEditor& te, juce::Rectangle<float> area, float lineThickness,
                                                                              double oldPosition, double newPosition)
{
    static const juce::Identifier ruler ("drawTableRuler"), background ("drawTableBackground");

    // A script may paint anywhere in the editor depending on the position, so no smaller area is
    // sure to be enough. The background counts as well, because it also receives the position. The
    // test is only whether a function exists, not whether its last call succeeded.
    if (functionDefined (ruler) || functionDefined (background))
        return juce::RectangleList<int> (te.getLocalBounds());

    // With neither function defined, the built-in drawing does the painting, so its own
    // calculation from the two positions and the line thickness applies.
    return TableEditor::LookAndFeelMethods::getTableRulerRepaintArea (te, area, lineThickness, oldPosition, newPosition);
}

//==============================================================================
namespace
{
    /** "id" (the pack's name) and the pack's four slider colours. */
    juce::DynamicObject::Ptr scriptedLafPackObject (SliderPack& pack)
    {
        using L = ScriptedLookAndFeel::Laf;
        // Unlike the table helper, this one adds id and colours at once, before the caller's keys.
        // A caller that reused one of these names would therefore override the value set here.
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        obj->setProperty (scriptedLafName ("id"), pack.getName());
        L::setColourProperty (*obj, "bgColour", pack, juce::Slider::backgroundColourId);
        L::setColourProperty (*obj, "itemColour", pack, juce::Slider::thumbColourId);
        L::setColourProperty (*obj, "itemColour2", pack, juce::Slider::textBoxOutlineColourId);
        L::setColourProperty (*obj, "textColour", pack, juce::Slider::trackColourId);
        return obj;
    }

    // A pack can be without data, in which case scripts get a count of 0. A script loop over the
    // sliders then simply does nothing.
    int scriptedLafNumSliders (SliderPack& pack)
    {
        auto* data = pack.getDataAs<SliderPackData>();
        return data != nullptr ? data->getNumSliders() : 0;
    }
} // namespace

// Passes only the count and the displayed index, not the slider values.
void ScriptedLookAndFeel::Laf::drawSliderPackBackground (juce::Graphics& g, SliderPack& pack)
{
    static const juce::Identifier name ("drawSliderPackBackground");

    if (functionDefined (name))
    {
        auto* data = pack.getDataAs<SliderPackData>();
        auto obj = scriptedLafPackObject (pack);
        obj->setProperty (scriptedLafName ("numSliders"), scriptedLafNumSliders (pack));
        // Without data the index is -1, which cannot be mistaken for the first slider at index 0.
        obj->setProperty (scriptedLafName ("displayIndex"), data != nullptr ? data->getDisplayedIndex() : -1);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (pack));

        if (callWithGraphics (g, name, obj, &pack))
            return;
    }

    SliderPack::LookAndFeelMethods::drawSliderPackBackground (g, pack);
}

// Called for one slider's flash. Here "displayIndex" is the index passed in, whereas
// drawSliderPackBackground() asks the data for it.
void ScriptedLookAndFeel::Laf::drawSliderPackFlashOverlay (juce::Graphics& g, SliderPack& pack, int index, juce::Rectangle<int> area, float intensity)
{
    static const juce::Identifier name ("drawSliderPackFlashOverlay");

    if (functionDefined (name))
    {
        auto* data = pack.getDataAs<SliderPackData>();
        // The index is checked against the current size before the value is read. With 16 sliders,
        // index 15 reads the slider, while 16 or -1 give the data's default value. With no data at
        // all the value is 0. The null test has to come first in both conditions, since each goes
        // on to use the pointer.
        const auto value = data != nullptr && juce::isPositiveAndBelow (index, data->getNumSliders()) ? data->getValue (index)
                         : data != nullptr ? data->getDefaultValue() : 0.0f;

        auto obj = scriptedLafPackObject (pack);
        obj->setProperty (scriptedLafName ("numSliders"), scriptedLafNumSliders (pack));
        obj->setProperty (scriptedLafName ("displayIndex"), index);
        obj->setProperty (scriptedLafName ("value"), value);
        obj->setProperty (scriptedLafName ("intensity"), intensity);
        // The script gets the slider's full column, not the rectangle passed in: x and width are
        // kept, y becomes 0 and the height is the pack's. In a pack 100 high, an area of x 40, y
        // 30, width 10, height 70 arrives as 40, 0, 10, 100. The built-in drawing below still
        // receives the original area.
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue ({ (float) area.getX(), 0.0f, (float) area.getWidth(), (float) pack.getHeight() }));

        if (callWithGraphics (g, name, obj, &pack))
            return;
    }

    SliderPack::LookAndFeelMethods::drawSliderPackFlashOverlay (g, pack, index, area, intensity);
}

// The line is split into four plain numbers, start point as x1/y1 and end point as x2/y2. The
// direction is kept, so x1 may be greater than x2.
void ScriptedLookAndFeel::Laf::drawSliderPackRightClickLine (juce::Graphics& g, SliderPack& pack, juce::Line<float> line)
{
    static const juce::Identifier name ("drawSliderPackRightClickLine");

    if (functionDefined (name))
    {
        auto obj = scriptedLafPackObject (pack);
        obj->setProperty (scriptedLafName ("x1"), line.getStartX());
        obj->setProperty (scriptedLafName ("x2"), line.getEndX());
        obj->setProperty (scriptedLafName ("y1"), line.getStartY());
        obj->setProperty (scriptedLafName ("y2"), line.getEndY());

        if (callWithGraphics (g, name, obj, &pack))
            return;
    }

    SliderPack::LookAndFeelMethods::drawSliderPackRightClickLine (g, pack, line);
}

// Index and value are read from the pack at paint time, while the text is the string the caller
// passed in. The script can draw that string as it is or build its own from the value.
void ScriptedLookAndFeel::Laf::drawSliderPackTextPopup (juce::Graphics& g, SliderPack& pack, const juce::String& text)
{
    static const juce::Identifier name ("drawSliderPackTextPopup");

    if (functionDefined (name))
    {
        auto obj = scriptedLafPackObject (pack);
        obj->setProperty (scriptedLafName ("index"), pack.getCurrentIndex());
        obj->setProperty (scriptedLafName ("value"), pack.getCurrentValue());
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (pack));
        obj->setProperty (scriptedLafName ("text"), text);

        if (callWithGraphics (g, name, obj, &pack))
            return;
    }

    SliderPack::LookAndFeelMethods::drawSliderPackTextPopup (g, pack, text);
}

//==============================================================================
juce::var ScriptedLookAndFeel::Laf::createPathObject (const juce::Path& p)
{
    // The hold must be taken before get() and last until the return, because the script thread may
    // release the object in between. It covers the making of the path object only: it is gone
    // again when the caller goes on to callWithGraphics().
    const DrawingReadHold hold (getMainController());

    if (! hold.isLocked())
    {
        // Records that a path was wanted but the hold was not obtained. The other empty return,
        // for a missing script object, leaves this flag alone, so the two cases stay
        // distinguishable.
        pathObjectMissed = true;
        return {};
    }

    if (auto* o = get())
    {
        // The new object is reference-counted, and the var takes the first reference at once and
        // becomes its owner. Assigning the juce::Path then copies its contents, so script changes
        // cannot reach the caller's path.
        auto* po = new PathObject (o->getScriptProcessor());
        juce::var v (po);
        po->getPath() = p;
        return v;
    }

    // No script object exists to supply the processor, so the result is an undefined value.
    return {};
}

namespace
{
    /** The id and "area" of a filter graph; its five colours follow with the own keys. */
    juce::DynamicObject::Ptr scriptedLafFilterObject (FilterGraph& graph)
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        ScriptedLookAndFeel::Laf::setIdProperty (*obj, graph);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (graph));
        return obj;
    }

    // Takes a plain Component because both the filter graph and the drag overlay are passed in.
    // The same five ids are looked up on whichever it is, so a colour set on one is not read from
    // the other here.
    void scriptedLafFilterColours (juce::DynamicObject& obj, juce::Component& c)
    {
        using L = ScriptedLookAndFeel::Laf;
        L::setColourProperty (obj, "bgColour", c, 0x400);
        L::setColourProperty (obj, "itemColour1", c, 0x401);
        L::setColourProperty (obj, "itemColour2", c, 0x402);
        L::setColourProperty (obj, "itemColour3", c, 0x403);
        L::setColourProperty (obj, "textColour", c, 0x404);
    }
} // namespace

void ScriptedLookAndFeel::Laf::drawFilterBackground (juce::Graphics& g, FilterGraph& graph)
{
    static const juce::Identifier name ("drawFilterBackground");

    if (functionDefined (name))
    {
        auto obj = scriptedLafFilterObject (graph);
        scriptedLafFilterColours (*obj, graph);

        if (callWithGraphics (g, name, obj, &graph))
            return;
    }

    FilterGraph::LookAndFeelMethods::drawFilterBackground (g, graph);
}

// "area" is the whole graph and "pathArea" the bounds of the curve alone.
void ScriptedLookAndFeel::Laf::drawFilterPath (juce::Graphics& g, FilterGraph& graph, const juce::Path& p)
{
    static const juce::Identifier name ("drawFilterPath");

    if (functionDefined (name))
    {
        auto obj = scriptedLafFilterObject (graph);
        obj->setProperty (scriptedLafName ("path"), createPathObject (p));
        // Measured on the original path, so the bounds are right even when createPathObject()
        // returned nothing.
        obj->setProperty (scriptedLafName ("pathArea"), rectangleToScriptValue (p.getBounds()));
        scriptedLafFilterColours (*obj, graph);

        if (callWithGraphics (g, name, obj, &graph))
            return;
    }

    FilterGraph::LookAndFeelMethods::drawFilterPath (g, graph, p);
}

// All grid lines arrive as one path under "grid", without separate bounds. A script can stroke
// them in one go but gets no list of single lines.
void ScriptedLookAndFeel::Laf::drawFilterGridLines (juce::Graphics& g, FilterGraph& graph, const juce::Path& p)
{
    static const juce::Identifier name ("drawFilterGridLines");

    if (functionDefined (name))
    {
        auto obj = scriptedLafFilterObject (graph);
        obj->setProperty (scriptedLafName ("grid"), createPathObject (p));
        scriptedLafFilterColours (*obj, graph);

        if (callWithGraphics (g, name, obj, &graph))
            return;
    }

    FilterGraph::LookAndFeelMethods::drawFilterGridLines (g, graph, p);
}

void ScriptedLookAndFeel::Laf::drawFilterDragHandle (juce::Graphics& g, FilterDragOverlay& overlay, int index,
                                                     const FilterDragOverlay::HandleState& state, juce::Rectangle<float> area)
{
    static const juce::Identifier name ("drawFilterDragHandle");

    if (functionDefined (name))
    {
        // Built by hand because scriptedLafFilterObject() accepts only a FilterGraph. "area" means
        // the whole overlay here, and the rectangle of this one handle is "handle".
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, overlay);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (overlay));
        obj->setProperty (scriptedLafName ("index"), index);
        obj->setProperty (scriptedLafName ("handle"), rectangleToScriptValue (area));
        obj->setProperty (scriptedLafName ("selected"), state.selected);
        obj->setProperty (scriptedLafName ("enabled"), state.enabled);
        obj->setProperty (scriptedLafName ("drag"), state.drag);
        obj->setProperty (scriptedLafName ("hover"), state.hover);
        // A juce::var holds floating-point numbers as double, and the casts make that conversion
        // explicit.
        obj->setProperty (scriptedLafName ("frequency"), (double) state.frequency);
        obj->setProperty (scriptedLafName ("Q"), (double) state.Q);
        obj->setProperty (scriptedLafName ("gain"), (double) state.gain);
        obj->setProperty (scriptedLafName ("type"), state.type);
        scriptedLafFilterColours (*obj, overlay);

        if (callWithGraphics (g, name, obj, &overlay))
            return;
    }

    FilterDragOverlay::LookAndFeelMethods::drawFilterDragHandle (g, overlay, index, state, area);
}

namespace
{
    /** The id and the thumbnail's three colours follow the function's own keys. */
    void scriptedLafThumbnailColours (juce::DynamicObject& obj, KobuAudioThumbnail& th)
    {
        using L = ScriptedLookAndFeel::Laf;
        L::setColourProperty (obj, "bgColour", th, KobuAudioThumbnail::bgColour);
        L::setColourProperty (obj, "itemColour", th, KobuAudioThumbnail::itemColour);
        L::setColourProperty (obj, "textColour", th, KobuAudioThumbnail::textColour);
    }
} // namespace

// "area" is the lane being drawn, converted to float, not the whole thumbnail. "enabled" comes
// from the argument and not from the component's own state.
void ScriptedLookAndFeel::Laf::drawThumbnailBackground (juce::Graphics& g, KobuAudioThumbnail& th, bool areaIsEnabled, juce::Rectangle<int> lane)
{
    static const juce::Identifier name ("drawThumbnailBackground");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, th);
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (lane.toFloat()));
        obj->setProperty (scriptedLafName ("enabled"), areaIsEnabled);
        scriptedLafThumbnailColours (*obj, th);

        if (callWithGraphics (g, name, obj, &th))
            return;
    }

    KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailBackground (g, th, areaIsEnabled, lane);
}

void ScriptedLookAndFeel::Laf::drawThumbnailPath (juce::Graphics& g, KobuAudioThumbnail& th, bool areaIsEnabled, const juce::Path& p)
{
    static const juce::Identifier name ("drawThumbnailPath");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, th);
        // The bounds of the waveform path, so this rectangle can be smaller than the lane given to
        // drawThumbnailBackground(). A script that needs the full lane cannot take it from here.
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (p.getBounds()));
        obj->setProperty (scriptedLafName ("enabled"), areaIsEnabled);
        obj->setProperty (scriptedLafName ("path"), createPathObject (p));
        scriptedLafThumbnailColours (*obj, th);

        if (callWithGraphics (g, name, obj, &th))
            return;
    }

    KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailPath (g, th, areaIsEnabled, p);
}

void ScriptedLookAndFeel::Laf::drawThumbnailRange (juce::Graphics& g, KobuAudioThumbnail& th, juce::Rectangle<float> area,
                                                   int rangeIndex, juce::Colour rangeColour, bool rangeEnabled)
{
    static const juce::Identifier name ("drawThumbnailRange");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, th);
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (area));
        obj->setProperty (scriptedLafName ("rangeIndex"), rangeIndex);
        // The 64-bit type matters: opaque red, 0xffff0000, arrives as 4294901760, while a 32-bit
        // int would make it -65536.
        obj->setProperty (scriptedLafName ("rangeColour"), (juce::int64) rangeColour.getARGB());    // never negative
        obj->setProperty (scriptedLafName ("enabled"), rangeEnabled);
        scriptedLafThumbnailColours (*obj, th);

        if (callWithGraphics (g, name, obj, &th))
            return;
    }

    KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailRange (g, th, area, rangeIndex, rangeColour, rangeEnabled);
}

// "area" is the full thumbnail and the position stays a whole pixel, so a script draws its line
// from the top to the bottom of the area at that x.
void ScriptedLookAndFeel::Laf::drawThumbnailRuler (juce::Graphics& g, KobuAudioThumbnail& th, int xPosition)
{
    static const juce::Identifier name ("drawThumbnailRuler");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, th);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (th));
        obj->setProperty (scriptedLafName ("xPosition"), xPosition);
        scriptedLafThumbnailColours (*obj, th);

        if (callWithGraphics (g, name, obj, &th))
            return;
    }

    KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailRuler (g, th, xPosition);
}

// Passes id, area and text but no colour keys, unlike the other four thumbnail functions. A script
// has to bring its own text colour.
void ScriptedLookAndFeel::Laf::drawThumbnailText (juce::Graphics& g, KobuAudioThumbnail& th, const juce::String& text,
                                                  juce::Rectangle<float> area)
{
    static const juce::Identifier name ("drawThumbnailText");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, th);
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (area));
        obj->setProperty (scriptedLafName ("text"), text);

        if (callWithGraphics (g, name, obj, &th))
            return;
    }

    KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailText (g, th, text, area);
}

// Asks the script for settings instead of a drawing, so it calls the function directly and not
// through callWithGraphics(). Whenever there is no usable answer, the current options come back
// unchanged.
KobuAudioThumbnail::RenderOptions ScriptedLookAndFeel::Laf::getThumbnailRenderOptions (KobuAudioThumbnail&,
                                                                                     const KobuAudioThumbnail::RenderOptions& current)
{
    static const juce::Identifier name ("getThumbnailRenderOptions");

    if (! functionDefined (name))
        return current;

    // Filled with the current values, so the script can edit this object and return it, or return
    // a new one with just the keys it wants to change.
    juce::DynamicObject::Ptr obj (new juce::DynamicObject());
    obj->setProperty (scriptedLafName ("displayMode"), current.displayMode);
    obj->setProperty (scriptedLafName ("manualDownSampleFactor"), (double) current.manualDownSampleFactor);
    obj->setProperty (scriptedLafName ("drawHorizontalLines"), current.drawHorizontalLines);
    obj->setProperty (scriptedLafName ("scaleVertically"), current.scaleVertically);
    obj->setProperty (scriptedLafName ("displayGain"), (double) current.displayGain);
    obj->setProperty (scriptedLafName ("useRectList"), current.useRectList);
    obj->setProperty (scriptedLafName ("forceSymmetry"), current.forceSymmetry);
    obj->setProperty (scriptedLafName ("multithreadThreshold"), current.multithreadThreshold);
    obj->setProperty (scriptedLafName ("dynamicOptions"), current.dynamicOptions);

    // Declared outside the block so that the answer outlives the hold. The lock is then kept for
    // the script call only and not for the reading below.
    juce::var result;

    {
        const DrawingReadHold hold (getMainController());

        // Without the lock get() is not called at all. The result then stays undefined and is
        // handled like a function that returned nothing.
        if (auto* o = hold.isLocked() ? get() : nullptr)
            result = o->callFunctionWithObject (name, juce::var (obj.get()));
    }

    // A raw pointer into the result, which holds the reference that keeps the object alive. The
    // result must not be reassigned while the answer is being read.
    auto* answer = result.getDynamicObject();

    if (answer == nullptr || result.isArray())
        return current;

    // Starting from a copy lets missing keys keep their value: an answer with only displayMode set
    // to 2 changes that field and leaves the other eight alone.
    auto options = current;
    const auto read = [answer] (const char* key, auto& field)
    {
        const juce::Identifier id (key);

        // Needed because getProperty() gives an undefined value for a missing key, which would
        // convert to 0 or false and wipe the current setting.
        if (! answer->hasProperty (id))
            return;

        const auto& v = answer->getProperty (id);
        using T = std::decay_t<decltype (field)>;

        // The field's type picks the conversion; decay is needed since decltype of the parameter
        // is a reference. Everything that is neither bool nor float is read as int, so 2.9 becomes
        // 2. A new field of another type, such as double, needs its own branch or it loses its
        // fraction.
        if constexpr (std::is_same_v<T, bool>)
            field = (bool) v;
        else if constexpr (std::is_same_v<T, float>)
            field = (float) (double) v;
        else
            field = (int) v;
    };

    // These keys must match the ones written into the object above. A misspelt one would never be
    // found, and the script's change to that option would be ignored.
    read ("displayMode", options.displayMode);
    read ("manualDownSampleFactor", options.manualDownSampleFactor);
    read ("drawHorizontalLines", options.drawHorizontalLines);
    read ("scaleVertically", options.scaleVertically);
    read ("displayGain", options.displayGain);
    read ("useRectList", options.useRectList);
    read ("forceSymmetry", options.forceSymmetry);
    read ("multithreadThreshold", options.multithreadThreshold);
    read ("dynamicOptions", options.dynamicOptions);

    // Zero, subnormal, infinite or NaN factors become +0; the thumbnail reads a manual factor
    // below 1 as its own choice (0.5 would otherwise make a step of no samples).
    for (auto* f : { &options.manualDownSampleFactor, &options.displayGain })
        if (! std::isnormal (*f))
            *f = 0.0f;

    // Only options that went through a script's answer pass the clean-up just above; the early
    // returns hand back the current values as they are.
    return options;
}

} // namespace kobu::ScriptingObjects
