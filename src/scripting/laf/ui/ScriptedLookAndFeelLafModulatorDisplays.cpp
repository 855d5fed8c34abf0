// How the script paints the displays of modulators and signals: envelopes, analysers, peak
// meters and wavetables (the editors of complex data: ScriptedLookAndFeelLafDisplays.cpp).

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
    /** The graph's colours 0 to 3 in the order of their ids: background, fill, line, frame. */
    void scriptedLafAhdsrColours (juce::DynamicObject& obj, AhdsrGraph& graph)
    {
        using L = ScriptedLookAndFeel::Laf;
        // These ids belong to AhdsrGraph and not to scriptedLafColours, so the keys follow what is
        // set on the graph under its own ids. The object gets a third item colour for the frame
        // but no "textColour", where the flexible envelope's object has a text colour and no third
        // item colour.
        L::setColourProperty (obj, "bgColour", graph, AhdsrGraph::backgroundColourId);
        L::setColourProperty (obj, "itemColour", graph, AhdsrGraph::fillColourId);
        L::setColourProperty (obj, "itemColour2", graph, AhdsrGraph::lineColourId);
        L::setColourProperty (obj, "itemColour3", graph, AhdsrGraph::frameColourId);
    }

    /** The running section of an envelope graph as the script sees it: the integer part of
        the position (-1 while idle).
    */
    int scriptedLafAhdsrState (const AhdsrGraph& graph)
    {
        const auto p = graph.getPosition();
        // The finite test comes first because jlimit lets NaN through and casting NaN to int is
        // undefined. Floor, not truncation, keeps positions just below zero idle: 2.7 gives 2,
        // -0.5 gives -1, and a plain cast would turn -0.5 into 0. The limits cap the result, so
        // 20.3 gives 16.
        return std::isfinite (p) ? (int) juce::jlimit (-1.0f, 16.0f, std::floor (p)) : -1;
    }

    // Points reach the script as a two-element array with x at index 0 and y at index 1. The ball,
    // the position marker and the curve point all go through here, so a change of form changes
    // what scripts read in all three.
    juce::var scriptedLafPointToVar (juce::Point<float> p)
    {
        juce::Array<juce::var> a;
        a.add ((double) p.x);
        a.add ((double) p.y);
        return a;
    }
} // namespace

// The pattern of all paint methods here: if the script defines a function of this name, its
// property object is built and passed on, and a true result from callWithGraphics ends the method.
// In each other case control falls through to the default painter, so the part is still drawn when
// the script's function is absent or its call reports false.
void ScriptedLookAndFeel::Laf::drawAhdsrBackground (juce::Graphics& g, AhdsrGraph& graph)
{
    // A function-local static makes the identifier on the first call and reuses it on later
    // paints. Its text is the name a script has to register, so changing it detaches existing
    // scripts.
    static const juce::Identifier name ("drawAhdsrBackground");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, graph);
        obj->setProperty (scriptedLafName ("enabled"), graph.isEnabled());
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (graph));
        scriptedLafAhdsrColours (*obj, graph);
        setParentTypeProperty (graph, *obj);

        if (callWithGraphics (g, name, obj, &graph))
            return;
    }

    AhdsrGraph::LookAndFeelMethods::drawAhdsrBackground (g, graph);
}

// Called with a path and an active flag, which both go to the script and, on fallback, unchanged
// to the default painter.
void ScriptedLookAndFeel::Laf::drawAhdsrPath (juce::Graphics& g, AhdsrGraph& graph, const juce::Path& p, bool isActive)
{
    static const juce::Identifier name ("drawAhdsrPath");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, graph);
        obj->setProperty (scriptedLafName ("enabled"), graph.isEnabled());
        obj->setProperty (scriptedLafName ("isActive"), isActive);
        // The path is wrapped in a script object, because a juce::Path has no form of its own in a
        // juce::var.
        obj->setProperty (scriptedLafName ("path"), createPathObject (p));
        obj->setProperty (scriptedLafName ("currentState"), scriptedLafAhdsrState (graph));
        // Here "area" is the bounding box of the path and not the whole graph as in
        // drawAhdsrBackground and drawAhdsrBall. A path spanning x 20 to 80 in a graph 200 wide
        // gives an area that starts at 20 and is 60 wide.
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (p.getBounds()));
        scriptedLafAhdsrColours (*obj, graph);
        setParentTypeProperty (graph, *obj);

        if (callWithGraphics (g, name, obj, &graph))
            return;
    }

    AhdsrGraph::LookAndFeelMethods::drawAhdsrPath (g, graph, p, isActive);
}

// The area given with the ball is the whole graph, so the script can place the point, which comes
// in the same coordinates, relative to the graph's edges. The section number comes from the graph
// and not from the point.
void ScriptedLookAndFeel::Laf::drawAhdsrBall (juce::Graphics& g, AhdsrGraph& graph, juce::Point<float> p)
{
    static const juce::Identifier name ("drawAhdsrBall");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, graph);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (graph));
        obj->setProperty (scriptedLafName ("position"), scriptedLafPointToVar (p));
        obj->setProperty (scriptedLafName ("currentState"), scriptedLafAhdsrState (graph));
        obj->setProperty (scriptedLafName ("enabled"), graph.isEnabled());
        scriptedLafAhdsrColours (*obj, graph);
        setParentTypeProperty (graph, *obj);

        if (callWithGraphics (g, name, obj, &graph))
            return;
    }

    AhdsrGraph::LookAndFeelMethods::drawAhdsrBall (g, graph, p);
}

//==============================================================================
namespace
{
    using ScriptedLafFlexGraph = vantra::envelope::ui::flex_ahdsr_graph;

    /** "id", "area" (with "pathArea" after it when given) and the graph's four colours, the
        start of every flexible-envelope object.
    */
    juce::DynamicObject::Ptr scriptedLafFlexObject (ScriptedLafFlexGraph& graph, const juce::var& pathArea = {})
    {
        using L = ScriptedLookAndFeel::Laf;
        // A new object is made per call, so the keys a caller adds for one part, such as "state"
        // or "curvePoint", never show up in the object of another part.
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        L::setIdProperty (*obj, graph);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (graph));

        // The default argument is a void var, which stands for "no path area", so the key is then
        // missing and not present with an empty value. Of the callers here, drawFlexAhdsrFullPath
        // passes one. It is set at this point because a DynamicObject keeps its properties in the
        // order they were added.
        if (! pathArea.isVoid())
            obj->setProperty (scriptedLafName ("pathArea"), pathArea);

        L::setColourProperty (*obj, "bgColour", graph, ScriptedLafFlexGraph::backgroundColourId);
        L::setColourProperty (*obj, "itemColour", graph, ScriptedLafFlexGraph::fillColourId);
        L::setColourProperty (*obj, "itemColour2", graph, ScriptedLafFlexGraph::lineColourId);
        // The text colour uses the id that script components share, while the three before it use
        // the graph's own ids.
        L::setColourProperty (*obj, "textColour", graph, scriptedLafColours::text);
        return obj;
    }
} // namespace

// The background needs nothing beyond the shared start of the object, so the helper's result goes
// straight into the call. The object is built only after functionDefined has succeeded, which
// spares the work on each paint without a script function.
void ScriptedLookAndFeel::Laf::drawFlexAhdsrBackground (juce::Graphics& g, FlexGraph& graph)
{
    static const juce::Identifier name ("drawFlexAhdsrBackground");

    if (functionDefined (name))
        if (callWithGraphics (g, name, scriptedLafFlexObject (graph), &graph))
            return;

    FlexGraph::LookAndFeelMethods::drawFlexAhdsrBackground (g, graph);
}

// Paints one section at a time: "state" tells the script which one, and "path" holds that
// section's outline and not the whole envelope. The "area" from the shared object still covers the
// whole graph.
void ScriptedLookAndFeel::Laf::drawFlexAhdsrSegment (juce::Graphics& g, FlexGraph& graph, int state, const juce::Path& segment,
                                                     bool isHover, bool isActive)
{
    static const juce::Identifier name ("drawFlexAhdsrSegment");

    if (functionDefined (name))
    {
        auto obj = scriptedLafFlexObject (graph);
        obj->setProperty (scriptedLafName ("state"), state);
        obj->setProperty (scriptedLafName ("hover"), isHover);
        obj->setProperty (scriptedLafName ("active"), isActive);
        obj->setProperty (scriptedLafName ("path"), createPathObject (segment));

        if (callWithGraphics (g, name, obj, &graph))
            return;
    }

    FlexGraph::LookAndFeelMethods::drawFlexAhdsrSegment (g, graph, state, segment, isHover, isActive);
}

void ScriptedLookAndFeel::Laf::drawFlexAhdsrPosition (juce::Graphics& g, FlexGraph& graph, int state, juce::Point<float> pointOnPath)
{
    static const juce::Identifier name ("drawFlexAhdsrPosition");

    if (functionDefined (name))
    {
        auto obj = scriptedLafFlexObject (graph);
        obj->setProperty (scriptedLafName ("state"), state);
        obj->setProperty (scriptedLafName ("pointOnPath"), scriptedLafPointToVar (pointOnPath));
        // The caller passes only the point, so the whole envelope path is fetched from the graph.
        // A script can then draw along the curve as well as at the point.
        obj->setProperty (scriptedLafName ("path"), createPathObject (graph.getEnvelopePath()));

        if (callWithGraphics (g, name, obj, &graph))
            return;
    }

    FlexGraph::LookAndFeelMethods::drawFlexAhdsrPosition (g, graph, state, pointOnPath);
}

void ScriptedLookAndFeel::Laf::drawFlexAhdsrFullPath (juce::Graphics& g, FlexGraph& graph, const juce::Path& fullPath)
{
    static const juce::Identifier name ("drawFlexAhdsrFullPath");

    if (functionDefined (name))
    {
        // The path area is the graph inset by 10 pixels on each side: a graph of 200 by 100 gives
        // 10, 10, 180, 80. A graph narrower or lower than 20 would give a negative size, which
        // jmax turns into 0, while the origin stays at 10, 10.
        const auto pathArea = rectangleToScriptValue ({ 10.0f, 10.0f, juce::jmax (0.0f, (float) graph.getWidth() - 20.0f),
                                                        juce::jmax (0.0f, (float) graph.getHeight() - 20.0f) });
        auto obj = scriptedLafFlexObject (graph, pathArea);
        obj->setProperty (scriptedLafName ("path"), createPathObject (fullPath));

        if (callWithGraphics (g, name, obj, &graph))
            return;
    }

    FlexGraph::LookAndFeelMethods::drawFlexAhdsrFullPath (g, graph, fullPath);
}

// Hover and down are separate flags, and both may be true at once while the mouse is held on a
// point, so a script that draws them differently has to decide which one it tests first.
void ScriptedLookAndFeel::Laf::drawFlexAhdsrCurvePoint (juce::Graphics& g, FlexGraph& graph, int state, juce::Point<float> point,
                                                        bool isHover, bool isDown)
{
    static const juce::Identifier name ("drawFlexAhdsrCurvePoint");

    if (functionDefined (name))
    {
        auto obj = scriptedLafFlexObject (graph);
        obj->setProperty (scriptedLafName ("state"), state);
        obj->setProperty (scriptedLafName ("curvePoint"), scriptedLafPointToVar (point));
        obj->setProperty (scriptedLafName ("hover"), isHover);
        obj->setProperty (scriptedLafName ("down"), isDown);

        if (callWithGraphics (g, name, obj, &graph))
            return;
    }

    FlexGraph::LookAndFeelMethods::drawFlexAhdsrCurvePoint (g, graph, state, point, isHover, isDown);
}

// The text arrives ready to show and is passed on unchanged. The object has no key for where it
// belongs, only the graph's whole area.
void ScriptedLookAndFeel::Laf::drawFlexAhdsrText (juce::Graphics& g, FlexGraph& graph, const juce::String& text)
{
    static const juce::Identifier name ("drawFlexAhdsrText");

    if (functionDefined (name))
    {
        auto obj = scriptedLafFlexObject (graph);
        obj->setProperty (scriptedLafName ("text"), text);

        if (callWithGraphics (g, name, obj, &graph))
            return;
    }

    FlexGraph::LookAndFeelMethods::drawFlexAhdsrText (g, graph, text);
}

//==============================================================================
namespace
{
    /** After the keys the caller adds, the three colours that the display component itself
        carries, 0 for one it does not set: a colour that the display takes from a panel above
        it or from its defaults is not its own.
    */
    void scriptedLafAnalyserColours (juce::DynamicObject& obj, juce::Component& display)
    {
        using Ids = RingBufferComponentBase::ColourId;
        using L = ScriptedLookAndFeel::Laf;
        // The display is passed as a plain component, since the ring buffer interface that the
        // paint methods receive is not itself the object that carries colours and an ID. Each
        // caller gets that component from getComponent().
        L::setColourProperty (obj, scriptedLafName ("bgColour"), display, Ids::bgColour);
        L::setColourProperty (obj, scriptedLafName ("itemColour1"), display, Ids::itemColour1);
        L::setColourProperty (obj, scriptedLafName ("itemColour2"), display, Ids::itemColour2);
    }

    /** The ID of the module that the nearest processor panel above the component shows. */
    void scriptedLafWriteProcessorId (juce::DynamicObject& obj, juce::Component& c)
    {
        // A component without a parent has no panel above it, so nothing is written.
        if (auto* parent = c.getParentComponent())
        {
            // The direct parent is tested by itself because findParentComponentOfClass starts one
            // level above the component it is called on. Searching from the parent alone would
            // miss a panel that holds the component directly.
            auto* panel = dynamic_cast<PanelWithProcessorConnection*> (parent);

            if (panel == nullptr)
                panel = parent->findParentComponentOfClass<PanelWithProcessorConnection>();

            // With no panel, or with a panel that has no processor connected, "processorId" is
            // left out. Scripts see a missing key and not an empty string.
            if (panel != nullptr)
                if (auto* p = panel->getConnectedProcessor())
                    obj.setProperty (scriptedLafName ("processorId"), p->getId());
        }
    }

    juce::var scriptedLafFloats (const float* values, int num)
    {
        juce::Array<juce::var> a;

        // A null pointer gives an empty array, and so does a count of 0. Otherwise the caller must
        // guarantee that at least num values can be read, as nothing here can check the length.
        if (values != nullptr)
            for (int i = 0; i < num; ++i)
                a.add ((double) values[i]);

        return a;
    }
} // namespace

void ScriptedLookAndFeel::Laf::drawAnalyserBackground (juce::Graphics& g, RingDisplay& display, juce::Rectangle<float> area)
{
    static const juce::Identifier name ("drawAnalyserBackground");

    // The display may have no component. The script object needs one for its ID and colours, so
    // such a display goes to the default painter even when the script defines the function. The
    // path and grid methods test the same.
    if (auto* c = display.getComponent(); c != nullptr && functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, *c);
        // This area is the one the caller hands in, which need not be the whole component. The
        // path and grid methods get no such argument and use the component's local bounds.
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (area));
        scriptedLafAnalyserColours (*obj, *c);

        if (callWithGraphics (g, name, obj, c))
            return;
    }

    RingBufferComponentBase::LookAndFeelMethods::drawAnalyserBackground (g, display, area);
}

void ScriptedLookAndFeel::Laf::drawAnalyserPath (juce::Graphics& g, RingDisplay& display, const juce::Path& p)
{
    static const juce::Identifier name ("drawAnalyserPath");

    if (auto* c = display.getComponent(); c != nullptr && functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, *c);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (*c));
        obj->setProperty (scriptedLafName ("path"), createPathObject (p));
        // "area" is the whole display and "pathArea" the bounding box of the curve, so a script
        // can tell where the signal lies within the display. An empty path gives an empty box.
        obj->setProperty (scriptedLafName ("pathArea"), rectangleToScriptValue (p.getBounds()));
        scriptedLafAnalyserColours (*obj, *c);

        if (callWithGraphics (g, name, obj, c))
            return;
    }

    RingBufferComponentBase::LookAndFeelMethods::drawAnalyserPath (g, display, p);
}

void ScriptedLookAndFeel::Laf::drawAnalyserGrid (juce::Graphics& g, RingDisplay& display, const juce::Path& grid)
{
    static const juce::Identifier name ("drawAnalyserGrid");

    if (auto* c = display.getComponent(); c != nullptr && functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, *c);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (*c));
        // The grid travels under "grid" and not "path", and without bounds of its own, so a
        // function shared with drawAnalyserPath has to read a different key.
        obj->setProperty (scriptedLafName ("grid"), createPathObject (grid));
        scriptedLafAnalyserColours (*obj, *c);

        if (callWithGraphics (g, name, obj, c))
            return;
    }

    RingBufferComponentBase::LookAndFeelMethods::drawAnalyserGrid (g, display, grid);
}

void ScriptedLookAndFeel::Laf::drawMatrixPeakMeter (juce::Graphics& g, const float* peaks, const float* maxPeaks, int numChannels,
                                                    bool isVertical, float segmentSize, float paddingSize, juce::Component& c)
{
    static const juce::Identifier name ("drawMatrixPeakMeter");

    if (functionDefined (name))
    {
        // The script sees at most 16 channels, and a negative count becomes 0. The limited count
        // serves for "numChannels" and for both arrays, so they agree: 20 channels give 16 in the
        // key and 16 values in each array. The default painter below still gets the unlimited
        // count.
        const int n = juce::jlimit (0, 16, numChannels);
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, c);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (c));
        obj->setProperty (scriptedLafName ("numChannels"), n);
        obj->setProperty (scriptedLafName ("peaks"), scriptedLafFloats (peaks, n));
        obj->setProperty (scriptedLafName ("maxPeaks"), scriptedLafFloats (maxPeaks, n));
        obj->setProperty (scriptedLafName ("isVertical"), isVertical);
        obj->setProperty (scriptedLafName ("segmentSize"), (double) segmentSize);
        obj->setProperty (scriptedLafName ("paddingSize"), (double) paddingSize);
        scriptedLafWriteProcessorId (*obj, c);
        // The meter's colours are looked up by plain numbers, and those do not run in key order:
        // "itemColour" reads id 2 and "itemColour2" reads id 1. Sorting them would swap the two
        // colours in existing scripts.
        setColourProperty (*obj, "bgColour", c, 0);
        setColourProperty (*obj, "itemColour", c, 2);
        setColourProperty (*obj, "itemColour2", c, 1);
        setColourProperty (*obj, "textColour", c, 3);

        if (callWithGraphics (g, name, obj, &c))
            return;
    }

    MatrixPeakMeter::LookAndFeelMethods::drawMatrixPeakMeter (g, peaks, maxPeaks, numChannels, isVertical, segmentSize, paddingSize, c);
}

//==============================================================================
namespace
{
    /** The waterfall's four colours in the order its paint functions see them. */
    void scriptedLafWaterfallColours (juce::DynamicObject& obj, WaterfallComponent& wc)
    {
        using L = ScriptedLookAndFeel::Laf;
        // Only the four ids are the waterfall's own; the key names match those of the flexible
        // envelope, text colour included.
        L::setColourProperty (obj, "bgColour", wc, WaterfallComponent::backgroundColour);
        L::setColourProperty (obj, "itemColour", wc, WaterfallComponent::activeTableColour);
        L::setColourProperty (obj, "itemColour2", wc, WaterfallComponent::frameColour);
        L::setColourProperty (obj, "textColour", wc, WaterfallComponent::textColour);
    }
} // namespace

// Called also for a waterfall with nothing to show. "isEmpty" tells the script so, which lets it
// draw a hint in place of the tables.
void ScriptedLookAndFeel::Laf::drawWavetableBackground (juce::Graphics& g, WaterfallComponent& wc, bool isEmpty)
{
    static const juce::Identifier name ("drawWavetableBackground");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, wc);
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (wc.getLocalBounds().toFloat()));
        obj->setProperty (scriptedLafName ("isEmpty"), isEmpty);
        scriptedLafWriteProcessorId (*obj, wc);
        setParentTypeProperty (wc, *obj);
        scriptedLafWaterfallColours (*obj, wc);

        if (callWithGraphics (g, name, obj, &wc))
            return;
    }

    WaterfallComponent::LookAndFeelMethods::drawWavetableBackground (g, wc, isEmpty);
}

// Draws one table of the stack per call. A script can compare "tableIndex" with
// "currentTableIndex" to pick out the active one and use "numTables" to fade the others by
// distance: index 3 of 10 with 5 current lies two tables away.
void ScriptedLookAndFeel::Laf::drawWavetablePath (juce::Graphics& g, WaterfallComponent& wc, const juce::Path& p,
                                                  int tableIndex, bool isStereo, int currentTableIndex, int numTables)
{
    static const juce::Identifier name ("drawWavetablePath");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, wc);
        // The area is the bounding box of this one table's path, whereas the background method
        // gives the whole component. Tables at different places in the stack therefore arrive with
        // different areas.
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (p.getBounds()));
        obj->setProperty (scriptedLafName ("path"), createPathObject (p));
        obj->setProperty (scriptedLafName ("tableIndex"), tableIndex);
        obj->setProperty (scriptedLafName ("isStereo"), isStereo);
        obj->setProperty (scriptedLafName ("currentTableIndex"), currentTableIndex);
        obj->setProperty (scriptedLafName ("numTables"), numTables);
        scriptedLafWriteProcessorId (*obj, wc);
        setParentTypeProperty (wc, *obj);
        scriptedLafWaterfallColours (*obj, wc);

        if (callWithGraphics (g, name, obj, &wc))
            return;
    }

    WaterfallComponent::LookAndFeelMethods::drawWavetablePath (g, wc, p, tableIndex, isStereo, currentTableIndex, numTables);
}

} // namespace kobu::ScriptingObjects
