/*
 * Paints JUCE widgets with functions written in a script, falling back to the framework's look
 * where the script leaves a widget alone. A typical drawing override asks functionDefined(), fills
 * a fresh property object with the widget's state and hands it to callWithGraphics(); a false
 * result sends it on to the base class. The scripted object is used under the read side of a
 * drawing lock that a compilation can keep busy; earlier answers and recordings then stand in, and
 * the widget is queued for another repaint. Components drawn by script are watched, so that their
 * recordings and cache entries go when they are deleted. The constant at the end installs the
 * factory functions through which the toolkit creates this class.
 */
#include "scripting/laf/ui/ScriptedLookAndFeelLaf.h"

#include "scripting/laf/ui/ScriptedLookAndFeelLafHelpers.h"
#include "ui/laf/ScriptedLookAndFeelFactory.h"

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
    /** The widget whose parent's area is being pictured for one of its recordings (on this
        thread), or null.
    */
    thread_local const juce::Component* scriptedLafPicturedComponent = nullptr;
}

//==============================================================================
ScriptedLookAndFeel::Laf::Laf (MainController* mc)
    : ControlledObject (mc)
{
}

ScriptedLookAndFeel::Laf::~Laf()
{
    // Watched components can outlive this object and still hold it as their listener. Without this
    // call, deleting or moving one of them later would notify a listener that no longer exists.
    releaseWatchedComponents();
}

// The pointer is not counted, so a caller takes a DrawingReadHold first and stops using the
// pointer before that hold ends. The result is null without a controller, without an object, or
// when the object is of another type.
ScriptedLookAndFeel* ScriptedLookAndFeel::Laf::get()
{
    // Asked under the drawing lock's read side: the object stays whole until that goes.
    if (auto* mc = getMainController())
        return dynamic_cast<ScriptedLookAndFeel*> (mc->getUncountedScriptLookAndFeelObject());

    return nullptr;
}

// Asks the live object when the lock is free and remembers the answer for the times when it is
// not. The hold ends on return, so the object may be replaced before callWithGraphics() takes its
// own hold; that method therefore fetches the object again rather than relying on this answer.
bool ScriptedLookAndFeel::Laf::functionDefined (const juce::Identifier& functionName)
{
    const DrawingReadHold hold (getMainController());

    // While a compilation holds the lock, the answer of the last time: the drawing then
    // replays the last recording.
    if (! hold.isLocked())
        return mayBeDefinedWhileBusy (functionName);

    auto* o = get();
    const auto defined = o != nullptr && o->isFunctionDefined (functionName);
    // A "no" is recorded here as well. That lets mayBeDefinedWhileBusy() tell a function the
    // script is known to lack from one that was not asked about yet.
    answeredFunctions.addIfNotAlreadyThere (functionName);

    if (defined)
        knownFunctions.addIfNotAlreadyThere (functionName);
    else
        knownFunctions.removeFirstMatchingValue (functionName);

    return defined;
}

// Three cases: a function last seen as defined gives true, one asked about and found missing gives
// false, and one not asked about gives true. A true makes callWithGraphics() claim the paint even
// when it has no recording to replay.
bool ScriptedLookAndFeel::Laf::mayBeDefinedWhileBusy (const juce::Identifier& functionName) const
{
    // Never asked yet (a widget first painted during a compilation): nothing is drawn rather
    // than the framework's look, which the next paint may replace with the script's.
    return knownFunctions.contains (functionName) || ! answeredFunctions.contains (functionName);
}

// Also false while the lock is busy, so a caller that branches on this draws the framework's look
// during a compilation instead of replaying a recording.
bool ScriptedLookAndFeel::Laf::hasObject()
{
    const DrawingReadHold hold (getMainController());
    return hold.isLocked() && get() != nullptr;
}

// With a scripted object its own font is returned unchanged and heightOfGlobalFont is ignored. The
// height matters in the next case, a global font without an object: the alert title then gets 17
// and the combo box 13. A busy lock is treated like a missing object. The inner block ends the
// hold before the fallbacks run.
juce::Font ScriptedLookAndFeel::Laf::getScriptFont (float heightOfGlobalFont)
{
    {
        const DrawingReadHold hold (getMainController());

        if (hold.isLocked())
            if (auto* o = get())
                return o->getGlobalFont();
    }

    // Without an object this draws as the interface's global look-and-feel: the global font
    // that a script set (Engine.setGlobalFont), at the height that look gives the text.
    if (getGlobalFont().has_value())
        return getTextFont (heightOfGlobalFont);

    return StaticTypefaces::getDefaultFont (14.0f);
}

//==============================================================================
void ScriptedLookAndFeel::Laf::setIdProperty (juce::DynamicObject& obj, juce::Component& c)
{
    // The widget's own ID wins over that of the tile around it. Returning early does not lose the
    // AAX colour for a widget that goes on to callWithGraphics(), since that method copies the
    // component's properties later.
    if (c.getComponentID().isNotEmpty())
    {
        obj.setProperty (scriptedLafName ("id"), c.getComponentID());
        return;
    }

    static const juce::Identifier aaxColour ("AAXPluginParameterColour");

    if (auto* v = c.getProperties().getVarPointer (aaxColour))
        obj.setProperty (aaxColour, *v);

    if (auto* tile = scriptedLafFindTile (c); tile != nullptr && tile->getComponentID().isNotEmpty())
        obj.setProperty (scriptedLafName ("id"), tile->getComponentID());
}

// Writes a colour set explicitly on the component as a non-negative ARGB number, or 0 if none was
// set. The property holds a signed int, so it goes through uint32 before it is widened: opaque
// red, 0xffff0000, is stored as -65536 and reaches the script as 4294901760. Without that step the
// script would get the negative number. An explicit transparent black also reads as 0.
void ScriptedLookAndFeel::Laf::setColourProperty (juce::DynamicObject& obj, const juce::Identifier& key, juce::Component& c, int colourId)
{
    // As isColourSpecified() and findColour() read it, by a property name made once.
    if (auto* v = c.getProperties().getVarPointer (ExplicitColours::getPropertyName (colourId)))
        obj.setProperty (key, (juce::int64) juce::Colour ((juce::uint32) static_cast<int> (*v)).getARGB());
    else
        obj.setProperty (key, 0);
}

void ScriptedLookAndFeel::Laf::setParentTypeProperty (juce::Component& c, juce::DynamicObject& obj)
{
    const auto type = scriptedLafTileType (c);

    // Outside a tile the property is left out altogether, so a script can test for its presence
    // instead of comparing with an empty string.
    if (type.isNotEmpty())
        obj.setProperty (scriptedLafName ("parentType"), type);
}

juce::var ScriptedLookAndFeel::Laf::rectangleToScriptValue (juce::Rectangle<float> r)
{
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function in kobu.
    return kobu::rectangleToScriptValue (r, false);
}

// Maps v to its place in the range, from 0 to 1, with the slider's skew applied. For a range of 0
// to 10 with skew 0.5, v = 2.5 gives 0.25, and 0.25 to the power of 0.5 gives 0.5.
double ScriptedLookAndFeel::Laf::getProportion (double start, double end, double skew, double v)
{
    // Written with two negated comparisons so that NaN bounds are caught along with equal ones;
    // both would spoil the division below. A range that runs downwards passes: from 10 to 0, v = 8
    // gives -2 / -10 = 0.2.
    if (! (end > start) && ! (end < start))
        return 0.0;

    // Clamping comes before the power, because a negative base with a fractional exponent would
    // give NaN.
    auto p = juce::jlimit (0.0, 1.0, (v - start) / (end - start));

    // A skew of 1 changes nothing and is skipped. Zero or a negative skew is ignored too, since it
    // would turn every position into 1 or send position 0 to infinity.
    if (skew != 1.0 && skew > 0.0)
        p = std::pow (p, skew);

    return p;
}

//==============================================================================
bool ScriptedLookAndFeel::Laf::callWithGraphics (juce::Graphics& g, const juce::Identifier& functionName,
                                                 juce::DynamicObject::Ptr obj, juce::Component* c)
{
    // A path of the property object could not be made (a compilation held the lock then):
    // the call would hand the script a void path, so this paint replays as the busy lock does.
    const bool missedPath = std::exchange (pathObjectMissed, false);

    // The missed-path flag has already been taken and reset above, so an early return from here on
    // cannot pass it to the next, unrelated paint.
    if (obj == nullptr)
        return false;

    // The widget is being pictured as part of its parent's area for a layer of its own that
    // draws on what lies below it: it is left out of that picture.
    if (c != nullptr && c == scriptedLafPicturedComponent)
        return true;

    // The object is used only while this is held (see DrawingReadHold).
    const DrawingReadHold hold (getMainController());
    // The widget's size, at its position in its top-level component.
    const auto bounds = c != nullptr ? c->getLocalBounds().withPosition (c->getTopLevelComponent()->getLocalPoint (c, juce::Point<int>()))
                                     : juce::Rectangle<int>();

    // What lies below the widget, for a recording that draws on its parent.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Made lazily, because a snapshot repaints the parent and its children: the picture is taken
    // when a recording calls for it. An empty image means there is nothing to show below, either
    // because the widget has no parent or because it is opaque and hides what lies there.
    const std::function<juce::Image()> parentPicture = [c, scale]() -> juce::Image
    {
        auto* parent = c != nullptr ? c->getParentComponent() : nullptr;

        if (parent == nullptr || c->isOpaque())
            return {};

        // The snapshot paints the parent's children, this widget included, and so comes back into
        // callWithGraphics() with the same component. The marker makes that inner call return at
        // once; without it the widget would be painted into its own backdrop and could recurse.
        // The previous value is restored on leaving, so nested pictures work.
        const juce::ScopedValueSetter<const juce::Component*> leftOut (scriptedLafPicturedComponent, c);
        // The scale is capped at 4 to bound the image size: a context at scale 2 gives a picture
        // at 2, one at scale 6 a picture at 4.
        return parent->createComponentSnapshot (c->getBoundsInParent(), true, juce::jmin (scale, 4.0f));
    };

    // Covers both ways of being unable to call the script now. Returning true after the replay
    // keeps the caller from drawing the framework's look on top, even when no recording matched
    // and nothing was drawn.
    if (! hold.isLocked() || missedPath)
    {
        // A compilation: the last recording of this function and component, or nothing.
        if (! mayBeDefinedWhileBusy (functionName))
            return false;

        // There is at most one entry for a function and component, as the code below updates a
        // match in place, so the loop needs no break.
        for (const auto& r : recordings)
            if (r.functionName == functionName && r.component == c)
                replayRecording (g, *r.graphics, c, bounds, parentPicture);

        deferredRepaints.add (c);
        return true;
    }

    // Must run under the hold and before the object is asked to draw. A new component may have
    // been given the address of a deleted one, and stale entries under that address would
    // otherwise be taken for its own.
    dropPendingRemovals();

    auto* o = get();

    // The lock is free and there really is no object, as opposed to a busy lock. The remembered
    // state belonged to an earlier object, so it is dropped; otherwise the next compilation would
    // replay a look that is gone.
    if (o == nullptr)
    {
        recordings.clear();
        knownFunctions.clear();
        answeredFunctions.clear();
        return false;
    }

    // Adds what holds for any component, so the drawing methods need not do it themselves. Calls
    // without a component, such as those for popup menus, get none of these properties.
    if (c != nullptr)
    {
        if (auto* parent = c->getParentComponent())
            obj->setProperty (scriptedLafName ("parentName"), parent->getName());

        const auto& props = c->getProperties();

        for (int i = 0; i < props.size(); ++i)
        {
            const auto name = props.getName (i);

            // Keys with "jcclr" are the ones under which JUCE stores explicit colours, and they
            // are of no use to a script in that form. A property that the drawing method or the
            // parentName step has already written is kept, so a custom property called "text"
            // cannot replace the widget's real text.
            if (! name.toString().contains ("jcclr") && ! obj->hasProperty (name))
                obj->setProperty (name, props.getValueAt (i));
        }
    }

    bool wasBusy = false;
    const auto drawn = o->callWithGraphics (g, functionName, juce::var (obj.get()), c, bounds, &wasBusy, parentPicture);

    // The script thread held the script lock (a control's callback ran): the widget showed
    // what it looked like before, and is painted again once the lock may be free.
    if (drawn && wasBusy)
        deferredRepaints.add (c);

    if (drawn)
    {
        // Watching starts before the recording is stored, so a recording that names a component is
        // removed when that component is deleted. Recordings without a component have no such
        // trigger and stay until the whole list is cleared.
        if (c != nullptr)
            watch (*c, *o);

        if (auto graphics = o->getCachedGraphicsObject (functionName, c))
        {
            bool found = false;

            for (auto& r : recordings)
            {
                if (r.functionName == functionName && r.component == c)
                {
                    // Replacing the graphics in place keeps one recording per function and
                    // component, so a replay shows the latest picture and the list does not grow
                    // with each paint.
                    r.graphics = graphics;
                    found = true;
                }
            }

            if (! found)
                recordings.add ({ functionName, c, graphics });
        }
    }

    return drawn;
}

// Queues a component for one repaint after the retry interval. A null component, as popup menus
// pass, is ignored because there is nothing to repaint, and a component already waiting is not
// queued twice.
void ScriptedLookAndFeel::Laf::DeferredRepaints::add (juce::Component* c)
{
    if (c == nullptr)
        return;

    for (const auto& p : components)
        if (p.getComponent() == c)
            return;

    components.add (c);

    // Starting a running timer again would restart its interval. With paints arriving more often
    // than that, the repaint would be put off again and again.
    if (! isTimerRunning())
        startTimer (retryIntervalMilliseconds);
}

void ScriptedLookAndFeel::Laf::DeferredRepaints::timerCallback()
{
    // A paint that finds a lock busy again adds its component anew.
    stopTimer();
    // The list is emptied before any repaint, so a component added during the loop goes into a
    // fresh list and restarts the timer, and the loop does not run over an array that is changing.
    const auto due = std::exchange (components, {});

    for (const auto& p : due)
        if (auto* c = p.getComponent())
            c->repaint();
}

// Keeps one entry per pair of component and object. The same component can appear again with a new
// object after a recompilation, because each object has a graphics cache of its own to clean up.
// JUCE registers a listener once however often it is added, so a single removal is enough later.
void ScriptedLookAndFeel::Laf::watch (juce::Component& c, ScriptedLookAndFeel& object)
{
    for (const auto& w : watched)
        if (w.component == &c && w.object.get() == &object)
            return;

    c.addComponentListener (this);
    watched.add ({ &c, &object });
}

// Removes everything kept under the address of the dying component, in each object that drew it.
// It runs while the component is being destroyed, so the address serves as a key and for taking
// the listener off.
void ScriptedLookAndFeel::Laf::componentBeingDeleted (juce::Component& c)
{
    const DrawingReadHold hold (getMainController());

    // Runs backwards because removing an entry shifts the later ones down; counting up would skip
    // the neighbour of each removed entry.
    for (int i = watched.size(); --i >= 0;)
    {
        auto& w = watched.getReference (i);

        if (w.component != &c)
            continue;

        // The object's cache may not be touched without the lock, and this callback cannot be put
        // off until it is free. The entry is therefore parked and worked off by
        // dropPendingRemovals().
        if (! hold.isLocked())
            pendingRemovals.add (w);    // dropped before the next drawing by script
        else if (auto* o = w.object.get())
            o->removeGraphicsCacheEntriesFor (&c);

        watched.remove (i);
    }

    // The recordings belong to this class and not to the scripted object, so they are dropped
    // whether or not the lock was free. A later component at the same address would otherwise
    // replay this one's picture.
    forgetRecordingsOf (&c);
    c.removeComponentListener (this);
}

// Takes a void pointer because the address is only compared and not followed, which makes the call
// valid for a component that is halfway through its destruction.
void ScriptedLookAndFeel::Laf::forgetRecordingsOf (const void* component)
{
    for (int i = recordings.size(); --i >= 0;)
        if (recordings.getReference (i).component == component)
            recordings.remove (i);
}

// The caller must hold the drawing lock, since this changes the caches of the scripted objects. An
// object that has gone in the meantime yields null, and its entries went with it.
void ScriptedLookAndFeel::Laf::dropPendingRemovals()
{
    for (const auto& w : pendingRemovals)
        if (auto* o = w.object.get())
            o->removeGraphicsCacheEntriesFor (w.component);

    pendingRemovals.clear();
}

void ScriptedLookAndFeel::Laf::releaseWatchedComponents()
{
    const DrawingReadHold hold (getMainController());

    for (const auto& w : watched)
    {
        // Following this pointer is valid because componentBeingDeleted() takes a component out of
        // the list before it goes. A component listed for two objects gets here twice, and the
        // second removal does nothing.
        w.component->removeComponentListener (this);

        // While the lock is busy the entries stay with the object: its cache goes with it
        // when a compilation releases it, or with the component's next drawing by script.
        if (hold.isLocked())
            if (auto* o = w.object.get())
                o->removeGraphicsCacheEntriesFor (w.component);
    }

    if (hold.isLocked())
        dropPendingRemovals();

    watched.clear();
    pendingRemovals.clear();
    recordings.clear();
}

//==============================================================================
void ScriptedLookAndFeel::Laf::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                 float rotaryStartAngle, float rotaryEndAngle, juce::Slider& s)
{
    static const juce::Identifier name ("drawRotarySlider");

    if (functionDefined (name))
    {
        // The paint function draws the value itself.
        s.setTextBoxStyle (juce::Slider::NoTextBox, false, -1, -1);

        // A fresh object for each paint, so a property left out this time cannot linger from an
        // earlier one. The reference-counted pointer releases it when neither this method nor the
        // script holds it any longer.
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, s);
        obj->setProperty (scriptedLafName ("enabled"), s.isEnabled());
        obj->setProperty (scriptedLafName ("text"), s.getName());
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (s));

        // The value's text (with its suffix) under both names, made once.
        const juce::var valueText (s.getTextFromValue (s.getValue()));
        obj->setProperty (scriptedLafName ("valueAsText"), valueText);
        obj->setProperty (scriptedLafName ("value"), s.getValue());
        scriptedLafWriteModulation (*obj, s);
        obj->setProperty (scriptedLafName ("valueSuffixString"), valueText);
        obj->setProperty (scriptedLafName ("suffix"), s.getTextValueSuffix());
        obj->setProperty (scriptedLafName ("skew"), s.getSkewFactor());
        obj->setProperty (scriptedLafName ("min"), s.getMinimum());
        obj->setProperty (scriptedLafName ("max"), s.getMaximum());
        obj->setProperty (scriptedLafName ("clicked"), s.isMouseButtonDown (false));
        obj->setProperty (scriptedLafName ("hover"), s.isMouseOver (false));
        scriptedLafWriteColours (*obj, s);
        setParentTypeProperty (s, *obj);

        if (callWithGraphics (g, name, obj, &s))
            return;
    }

    GlobalKobuLookAndFeel::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, s);
}

void ScriptedLookAndFeel::Laf::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                 float sliderPos, float minSliderPos, float maxSliderPos,
                                                 juce::Slider::SliderStyle style, juce::Slider& s)
{
    static const juce::Identifier name ("drawLinearSlider");

    if (functionDefined (name))
    {
        // The minimum and maximum thumbs exist in the two-value styles; JUCE asserts when they are
        // read from a single-value slider. Other styles get the fixed pair 0 and 1 instead.
        const auto twoValue = style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical;
        const auto rangeMin = twoValue ? s.getMinValue() : 0.0;
        const auto rangeMax = twoValue ? s.getMaxValue() : 1.0;

        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, s);
        obj->setProperty (scriptedLafName ("enabled"), s.isEnabled());
        obj->setProperty (scriptedLafName ("text"), s.getName());
        scriptedLafWriteModulation (*obj, s);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (s));
        obj->setProperty (scriptedLafName ("valueAsText"), s.getTextFromValue (s.getValue()));
        obj->setProperty (scriptedLafName ("valueSuffixString"), s.getTextFromValue (s.getValue()));
        obj->setProperty (scriptedLafName ("suffix"), s.getTextValueSuffix());
        obj->setProperty (scriptedLafName ("skew"), s.getSkewFactor());
        obj->setProperty (scriptedLafName ("style"), (int) style);
        obj->setProperty (scriptedLafName ("min"), s.getMinimum());
        obj->setProperty (scriptedLafName ("max"), s.getMaximum());
        obj->setProperty (scriptedLafName ("value"), s.getValue());
        obj->setProperty (scriptedLafName ("valueRangeStyleMin"), rangeMin);
        obj->setProperty (scriptedLafName ("valueRangeStyleMax"), rangeMax);
        // For a two-value slider from 0 to 200 with skew 1 and its thumbs at 50 and 150, this line
        // and the next give 0.25 and 0.75.
        obj->setProperty (scriptedLafName ("valueRangeStyleMinNormalized"), getProportion (s.getMinimum(), s.getMaximum(), s.getSkewFactor(), rangeMin));
        obj->setProperty (scriptedLafName ("valueRangeStyleMaxNormalized"), getProportion (s.getMinimum(), s.getMaximum(), s.getSkewFactor(), rangeMax));
        obj->setProperty (scriptedLafName ("clicked"), s.isMouseButtonDown (false));
        obj->setProperty (scriptedLafName ("hover"), s.isMouseOver (false));
        scriptedLafWriteColours (*obj, s);

        // The sliders inside a slider pack are parts of one widget. The name and colours are
        // therefore taken from the pack and overwrite the slider's own values written above, which
        // is why this block comes after them.
        if (auto* pack = s.findParentComponentOfClass<SliderPack>())
        {
            obj->setProperty (scriptedLafName ("text"), pack->getName());
            setColourProperty (*obj, "bgColour", *pack, juce::Slider::backgroundColourId);
            setColourProperty (*obj, "itemColour1", *pack, juce::Slider::thumbColourId);
            setColourProperty (*obj, "itemColour2", *pack, juce::Slider::textBoxOutlineColourId);
            setColourProperty (*obj, "textColour", *pack, juce::Slider::trackColourId);
        }

        setParentTypeProperty (s, *obj);

        if (callWithGraphics (g, name, obj, &s))
            return;
    }

    GlobalKobuLookAndFeel::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, s);
}

//==============================================================================
void ScriptedLookAndFeel::Laf::drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool isMouseOver, bool isButtonDown)
{
    static const juce::Identifier name ("drawToggleButton");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, b);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (b));
        obj->setProperty (scriptedLafName ("enabled"), b.isEnabled());
        obj->setProperty (scriptedLafName ("text"), b.getButtonText());
        obj->setProperty (scriptedLafName ("over"), isMouseOver);
        // Reads the live mouse state, children included, rather than the isButtonDown argument,
        // which goes to the framework's drawing alone.
        obj->setProperty (scriptedLafName ("down"), b.isMouseButtonDown (true));
        obj->setProperty (scriptedLafName ("value"), b.getToggleState());
        scriptedLafWriteColours (*obj, b);
        setParentTypeProperty (b, *obj);

        if (callWithGraphics (g, name, obj, &b))
            return;
    }

    GlobalKobuLookAndFeel::drawToggleButton (g, b, isMouseOver, isButtonDown);
}

void ScriptedLookAndFeel::Laf::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& backgroundColour,
                                                     bool isMouseOver, bool isButtonDown)
{
    // The script's function is called "drawDialogButton", unlike this method. drawButtonText() has
    // to test the same name, or the caption would be drawn a second time over the script's.
    static const juce::Identifier name ("drawDialogButton");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, b);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (b));
        obj->setProperty (scriptedLafName ("text"), b.getButtonText());
        obj->setProperty (scriptedLafName ("enabled"), b.isEnabled());
        obj->setProperty (scriptedLafName ("over"), isMouseOver);
        obj->setProperty (scriptedLafName ("down"), isButtonDown);
        obj->setProperty (scriptedLafName ("value"), b.getToggleState());
        // Widened to 64 bits because an opaque ARGB value does not fit a signed 32-bit int and
        // would reach the script as a negative number.
        obj->setProperty (scriptedLafName ("bgColour"), (juce::int64) backgroundColour.getARGB());
        obj->setProperty (scriptedLafName ("textColour"), (juce::int64) textColour.getARGB());
        setParentTypeProperty (b, *obj);

        if (callWithGraphics (g, name, obj, &b))
            return;
    }

    // In a preset browser a button that is off gets no background at all. One that is on gets a
    // faint highlight, alpha 26 of 255, inset by 3 pixels at the sides and 1 at top and bottom: a
    // 100 by 24 button is filled over 94 by 22. The jmax calls keep a tiny button from producing a
    // negative size.
    if (scriptedLafTileType (b) == "PresetBrowser")
    {
        if (b.getToggleState())
        {
            g.setColour (highlightColour.withAlpha ((juce::uint8) 0x1a));
            g.fillRoundedRectangle (3.0f, 1.0f, (float) juce::jmax (b.getWidth() - 6, 0), (float) juce::jmax (b.getHeight() - 2, 0), 2.0f);
        }

        return;
    }

    AlertWindowLookAndFeel::drawButtonBackground (g, b, backgroundColour, isMouseOver, isButtonDown);
}

void ScriptedLookAndFeel::Laf::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool isMouseOver, bool isButtonDown)
{
    // A "drawDialogButton" function draws the text with the background.
    if (functionDefined ("drawDialogButton"))
        return;

    // The buttons of a preset browser panel keep the browser's captions.
    if (scriptedLafTileType (b) == "PresetBrowser")
    {
        drawPresetBrowserButtonText (g, b, isMouseOver, isButtonDown);
        return;
    }

    AlertWindowLookAndFeel::drawButtonText (g, b, isMouseOver, isButtonDown);
}

void ScriptedLookAndFeel::Laf::drawScrollbar (juce::Graphics& g, juce::ScrollBar& sb, int x, int y, int width, int height,
                                              bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                              bool isMouseOver, bool isMouseDown)
{
    static const juce::Identifier name ("drawScrollbar");

    if (functionDefined (name))
    {
        const auto area = juce::Rectangle<int> (x, y, width, height).toFloat();
        // The thumb runs along the scroll direction and fills the bar across it. A vertical bar at
        // (0, 0), 10 wide, with the thumb starting at 50 and 40 long gives the handle (0, 50, 10,
        // 40); a horizontal bar 10 high gives (50, 0, 40, 10).
        const auto handle = isScrollbarVertical ? juce::Rectangle<int> (x, y + thumbStartPosition, width, thumbSize)
                                                : juce::Rectangle<int> (x + thumbStartPosition, y, thumbSize, height);

        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (area));
        obj->setProperty (scriptedLafName ("handle"), rectangleToScriptValue (handle.toFloat()));
        obj->setProperty (scriptedLafName ("vertical"), isScrollbarVertical);
        obj->setProperty (scriptedLafName ("over"), isMouseOver);
        obj->setProperty (scriptedLafName ("down"), isMouseDown);
        setColourProperty (*obj, "bgColour", sb, juce::ScrollBar::backgroundColourId);
        setColourProperty (*obj, "itemColour", sb, juce::ScrollBar::thumbColourId);
        setColourProperty (*obj, "itemColour2", sb, juce::ScrollBar::trackColourId);
        setParentTypeProperty (sb, *obj);

        if (callWithGraphics (g, name, obj, &sb))
            return;
    }

    juce::LookAndFeel_V3::drawScrollbar (g, sb, x, y, width, height, isScrollbarVertical, thumbStartPosition, thumbSize, isMouseOver, isMouseDown);
}

void ScriptedLookAndFeel::Laf::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                             juce::TextLayout& textLayout)
{
    // The script knows this as "drawAlertWindow" and receives the area and the title. The text
    // area and the laid-out message go to the framework's drawing alone.
    static const juce::Identifier name ("drawAlertWindow");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (alert));
        obj->setProperty (scriptedLafName ("title"), alert.getName());
        setParentTypeProperty (alert, *obj);

        if (callWithGraphics (g, name, obj, &alert))
            return;
    }

    AlertWindowLookAndFeel::drawAlertBox (g, alert, textArea, textLayout);
}

//==============================================================================
void ScriptedLookAndFeel::Laf::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                             int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    static const juce::Identifier name ("drawComboBox");

    if (functionDefined (name))
    {
        auto text = box.getText();

        // An empty box still needs a caption, since the label that would show it is hidden. With
        // three items and none chosen the script gets the "nothing selected" text, active false
        // and, on an enabled box, enabled true; with no items it gets the "no choices" text and
        // enabled false.
        if (text.isEmpty())
            text = box.getNumItems() > 0 ? box.getTextWhenNothingSelected() : box.getTextWhenNoChoicesAvailable();

        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        setIdProperty (*obj, box);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (box));
        obj->setProperty (scriptedLafName ("text"), text);
        obj->setProperty (scriptedLafName ("active"), box.getSelectedId() != 0);
        obj->setProperty (scriptedLafName ("enabled"), box.isEnabled() && box.getNumItems() > 0);
        // An open popup counts as hovering, so the box stays highlighted while the mouse is over
        // the menu instead of the box.
        obj->setProperty (scriptedLafName ("hover"), box.isMouseOverOrDragging (true) || box.isMouseButtonDown (true) || box.isPopupActive());
        obj->setProperty (scriptedLafName ("down"), box.isMouseButtonDown (true));
        scriptedLafWriteColours (*obj, box);
        setParentTypeProperty (box, *obj);

        if (callWithGraphics (g, name, obj, &box))
            return;
    }

    PopupLookAndFeel::drawComboBox (g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH, box);
}

void ScriptedLookAndFeel::Laf::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The paint function draws the text from "text": the label would cover it.
    if (functionDefined ("drawComboBox"))
    {
        label.setVisible (false);
        return;
    }

    PopupLookAndFeel::positionComboBoxText (box, label);
}

void ScriptedLookAndFeel::Laf::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    // drawComboBox() has already put the "nothing selected" wording into the script's text, so
    // drawing it here would show it twice.
    if (functionDefined ("drawComboBox"))
    {
        label.setVisible (false);
        return;
    }

    PopupLookAndFeel::drawComboBoxTextWhenNothingSelected (g, box, label);
}

void ScriptedLookAndFeel::Laf::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    static const juce::Identifier name ("drawPopupMenuBackground");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        obj->setProperty (scriptedLafName ("width"), width);
        obj->setProperty (scriptedLafName ("height"), height);

        // No component is passed for popup menus. The script gets no parentName or component
        // properties, and a paint missed during a compilation is not repeated, because there is
        // nothing to queue.
        if (callWithGraphics (g, name, obj, nullptr))
            return;
    }

    AlertWindowLookAndFeel::drawPopupMenuBackground (g, width, height);
}

void ScriptedLookAndFeel::Laf::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                  bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                  const juce::String& text, const juce::String& shortcutKeyText,
                                                  const juce::Drawable* icon, const juce::Colour* textColour)
{
    static const juce::Identifier name ("drawPopupMenuItem");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (area.toFloat()));
        obj->setProperty (scriptedLafName ("isSeparator"), isSeparator);
        obj->setProperty (scriptedLafName ("isSectionHeader"), false);
        obj->setProperty (scriptedLafName ("isActive"), isActive);
        obj->setProperty (scriptedLafName ("isHighlighted"), isHighlighted);
        obj->setProperty (scriptedLafName ("isTicked"), isTicked);
        obj->setProperty (scriptedLafName ("hasSubMenu"), hasSubMenu);
        obj->setProperty (scriptedLafName ("text"), text);

        // An icon can be handed over as a path when it is a DrawablePath; any other drawable, or
        // none, gives an undefined "path". If the path object cannot be made because the lock is
        // busy, the flag read at the start of callWithGraphics() turns this paint into a replay.
        auto* dp = dynamic_cast<const juce::DrawablePath*> (icon);
        obj->setProperty (scriptedLafName ("path"), dp != nullptr ? createPathObject (dp->getPath()) : juce::var());

        if (callWithGraphics (g, name, obj, nullptr))
            return;
    }

    PopupLookAndFeel::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                         text, shortcutKeyText, icon, textColour);
}

void ScriptedLookAndFeel::Laf::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName)
{
    // Section headers share the script function of the items. The script tells them apart by
    // isSectionHeader, and a header has no "path" property.
    static const juce::Identifier name ("drawPopupMenuItem");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (area.toFloat()));
        obj->setProperty (scriptedLafName ("isSeparator"), false);
        obj->setProperty (scriptedLafName ("isSectionHeader"), true);
        obj->setProperty (scriptedLafName ("isActive"), false);
        obj->setProperty (scriptedLafName ("isHighlighted"), false);
        obj->setProperty (scriptedLafName ("isTicked"), false);
        obj->setProperty (scriptedLafName ("hasSubMenu"), false);
        obj->setProperty (scriptedLafName ("text"), sectionName);

        if (callWithGraphics (g, name, obj, nullptr))
            return;
    }

    PopupLookAndFeel::drawPopupMenuSectionHeader (g, area, sectionName);
}

// Returns sizes and draws nothing, so it calls the object directly instead of going through
// callWithGraphics(). If the lock is busy the result stays void and the framework's size is used.
void ScriptedLookAndFeel::Laf::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                          int& idealWidth, int& idealHeight)
{
    static const juce::Identifier name ("getIdealPopupMenuItemSize");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        obj->setProperty (scriptedLafName ("text"), text);
        obj->setProperty (scriptedLafName ("isSeparator"), isSeparator);
        obj->setProperty (scriptedLafName ("standardMenuHeight"), standardMenuItemHeight);

        juce::var result;

        {
            const DrawingReadHold hold (getMainController());

            if (auto* o = hold.isLocked() ? get() : nullptr)
                result = o->callFunctionWithObject (name, juce::var (obj.get()));
        }

        if (auto* a = result.getArray())
        {
            // Only the elements that exist are read; a missing one keeps the framework's.
            PopupLookAndFeel::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);

            // An array means width, then height: [120] sets the width to 120 and leaves the
            // framework's height, while an empty array leaves both.
            if (a->size() > 0)
                idealWidth = (int) a->getReference (0);

            if (a->size() > 1)
                idealHeight = (int) a->getReference (1);

            return;
        }

        // A plain number sets the height alone: 30 makes the item 30 high and idealWidth keeps the
        // value it came in with. Any other type, such as a string or a bool, falls through to the
        // framework's size.
        if (result.isInt() || result.isInt64() || result.isDouble())
        {
            idealHeight = (int) result;
            return;
        }
    }

    PopupLookAndFeel::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
}

//==============================================================================
void ScriptedLookAndFeel::Laf::drawNumberTag (juce::Graphics& g, juce::Component& tag, juce::Colour& colour,
                                              juce::Rectangle<int> area, int offset, int size, int number)
{
    // This asks for an object instead of a particular function and leaves it to callWithGraphics()
    // to report whether anything was drawn. A number of -1 goes straight to the framework's
    // method.
    if (number != -1 && hasObject())
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (area.toFloat()));
        // The script counts from 0: tag number 1 arrives as macroIndex 0.
        obj->setProperty (scriptedLafName ("macroIndex"), number - 1);
        scriptedLafWriteColours (*obj, tag);

        if (callWithGraphics (g, "drawNumberTag", obj, nullptr))
            return;
    }

    NumberTag::LookAndFeelMethods::drawNumberTag (g, tag, colour, area, offset, size, number);
}

//==============================================================================
void ScriptedLookAndFeel::Laf::paintKeyboardBackground (juce::Graphics& g, juce::Component* keyboard, int width, int height)
{
    static const juce::Identifier name ("drawKeyboardBackground");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue ({ 0.0f, 0.0f, (float) width, (float) height }));

        if (callWithGraphics (g, name, obj, keyboard))
            return;
    }

    CustomKeyboardState::LookAndFeelBase::paintKeyboardBackground (g, keyboard, width, height);
}

// Shared by the white and black keys, which differ in the function name and in the fallback. It
// returns false when the script did not take the key, and the caller then paints the framework's
// key.
bool ScriptedLookAndFeel::Laf::paintKeyByScript (const juce::Identifier& name, const CustomKeyboardState* state, juce::Component* keyboard,
                                                 int midiNoteNumber, juce::Graphics& g, int x, int y, int w, int h, bool isDown, bool isOver)
{
    if (! functionDefined (name))
        return false;

    // Without a keyboard state there is no colour to look up, and the script receives keyColour 0,
    // as it would for a fully transparent black key colour.
    const auto colour = state != nullptr ? state->getColourForKey (midiNoteNumber) : juce::Colours::transparentBlack;

    juce::DynamicObject::Ptr obj (new juce::DynamicObject());
    obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (juce::Rectangle<int> (x, y, w, h).toFloat()));
    obj->setProperty (scriptedLafName ("noteNumber"), midiNoteNumber);
    obj->setProperty (scriptedLafName ("hover"), isOver);
    obj->setProperty (scriptedLafName ("down"), isDown);
    obj->setProperty (scriptedLafName ("keyColour"), (juce::int64) colour.getARGB());

    return callWithGraphics (g, name, obj, keyboard);
}

void ScriptedLookAndFeel::Laf::paintWhiteKey (const CustomKeyboardState* state, juce::Component* keyboard, int midiNoteNumber,
                                              juce::Graphics& g, int x, int y, int w, int h, bool isDown, bool isOver)
{
    if (! paintKeyByScript ("drawWhiteNote", state, keyboard, midiNoteNumber, g, x, y, w, h, isDown, isOver))
        CustomKeyboardState::LookAndFeelBase::paintWhiteKey (state, keyboard, midiNoteNumber, g, x, y, w, h, isDown, isOver);
}

void ScriptedLookAndFeel::Laf::paintBlackKey (const CustomKeyboardState* state, juce::Component* keyboard, int midiNoteNumber,
                                              juce::Graphics& g, int x, int y, int w, int h, bool isDown, bool isOver)
{
    if (! paintKeyByScript ("drawBlackNote", state, keyboard, midiNoteNumber, g, x, y, w, h, isDown, isOver))
        CustomKeyboardState::LookAndFeelBase::paintBlackKey (state, keyboard, midiNoteNumber, g, x, y, w, h, isDown, isOver);
}

//==============================================================================
juce::Font ScriptedLookAndFeel::Laf::getTextButtonFont (juce::TextButton&, int)    { return getScriptFont (14.0f); }
// The heights passed by these getters take effect when a global font is used without a scripted
// object. While an object is present, all of them return the same font.
juce::Font ScriptedLookAndFeel::Laf::getAlertWindowTitleFont()                     { return getScriptFont (17.0f); }
juce::Font ScriptedLookAndFeel::Laf::getAlertWindowMessageFont()                   { return getScriptFont (14.0f); }
juce::Font ScriptedLookAndFeel::Laf::getAlertWindowFont()                          { return getScriptFont (14.0f); }
juce::Font ScriptedLookAndFeel::Laf::getPopupMenuFont()                            { return getScriptFont (14.0f); }
juce::Font ScriptedLookAndFeel::Laf::getComboBoxFont (juce::ComboBox&)             { return getScriptFont (13.0f); }

} // namespace kobu::ScriptingObjects

// The toolkit makes scripted look-and-feels through these functions (see
// kobu::ScriptedLookAndFeelFactory); src/CMakeLists.txt keeps this file in every program.
extern "C" const bool kobuScriptedLookAndFeelFactoryInstalled;
// The initialiser runs during static initialisation, which installs the three functions without an
// explicit call. A namespace-level const would normally be private to this file; the extern
// declaration above gives it a name that the linker can refer to.
const bool kobuScriptedLookAndFeelFactoryInstalled = kobu::ScriptedLookAndFeelFactory::install ({
    [] (kobu::MainController* mc) -> std::unique_ptr<kobu::GlobalKobuLookAndFeel>
    {
        return std::make_unique<kobu::ScriptingObjects::ScriptedLookAndFeel::Laf> (mc);
    },
    [] (kobu::MainController* mc)
    {
        return mc->hasScriptLookAndFeelObject();
    },
    [] (juce::LookAndFeel& laf) -> juce::LookAndFeel*
    {
        // The cast goes to LafBase, so any look-and-feel built on that base is recognised, not
        // just Laf. Null tells the caller that the given one is not scripted.
        auto* scripted = dynamic_cast<kobu::ScriptingObjects::ScriptedLookAndFeel::LafBase*> (&laf);
        return scripted != nullptr ? scripted->getStyleSheetLookAndFeel() : nullptr;
    } });
