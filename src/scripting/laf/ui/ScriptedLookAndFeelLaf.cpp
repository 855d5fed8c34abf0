#include "scripting/laf/ui/ScriptedLookAndFeelLaf.h"

#include "complexdata/SliderPackData.h"
#include "complexdata/ui/SliderPack.h"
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

namespace
{
    /** A property name of the objects given to paint functions, written as a literal: several
        objects are built per widget and paint, and each name is looked up in JUCE's
        identifier pool once per process.
    */
    juce::Identifier scriptedLafName (const char* literal)
    {
        return ApiClass::getLiteralIdentifier (literal);
    }

    /** The colour ids of script components that the property objects carry. */
    namespace scriptedLafColours
    {
        constexpr int bg = (int) 0xff123535;
        constexpr int item1 = (int) 0xff123533;
        constexpr int item2 = (int) 0xff123534;
        constexpr int text = (int) 0xff123536;
    }

    FloatingTile* scriptedLafFindTile (juce::Component& c)
    {
        return c.findParentComponentOfClass<FloatingTile>();
    }

    juce::String scriptedLafTileType (juce::Component& c)
    {
        if (auto* tile = scriptedLafFindTile (c))
            if (auto* content = tile->getCurrentContent())
                return content->getTypeId().toString();

        return {};
    }

    /** Writes the four colours of a script component in the order the paint functions see. */
    void scriptedLafWriteColours (juce::DynamicObject& obj, juce::Component& c)
    {
        using L = ScriptedLookAndFeel::Laf;
        L::setColourOrBlack (obj, scriptedLafName ("bgColour"), c, scriptedLafColours::bg);
        L::setColourOrBlack (obj, scriptedLafName ("itemColour1"), c, scriptedLafColours::item1);
        L::setColourOrBlack (obj, scriptedLafName ("itemColour2"), c, scriptedLafColours::item2);
        L::setColourOrBlack (obj, scriptedLafName ("textColour"), c, scriptedLafColours::text);
    }

    juce::var scriptedLafAreaOf (juce::Component& c)
    {
        return ScriptedLookAndFeel::Laf::rectangleToScriptValue (c.getLocalBounds().toFloat());
    }

    /** The seven modulation keys of a slider; without active modulation "valueNormalized"
        is the slider's own position.
    */
    void scriptedLafWriteModulation (juce::DynamicObject& obj, juce::Slider& s)
    {
        auto values = readModulationDisplayValues (s.getProperties());

        if (! values.modulationActive)
            values.valueNormalized = ScriptedLookAndFeel::Laf::getProportion (s.getMinimum(), s.getMaximum(), s.getSkewFactor(), s.getValue());

        // The keys and order of ModulationDisplayValue::writeToDynamicObject(), under names
        // made once: each knob of every paint writes them.
        auto& p = obj.getProperties();
        p.set (scriptedLafName ("valueNormalized"), values.valueNormalized);
        p.set (scriptedLafName ("scaledValue"), values.scaledValue);
        p.set (scriptedLafName ("addValue"), values.addValue);
        p.set (scriptedLafName ("modulationActive"), values.modulationActive);
        p.set (scriptedLafName ("modMinValue"), values.modMinValue);
        p.set (scriptedLafName ("modMaxValue"), values.modMaxValue);
        p.set (scriptedLafName ("lastModValue"), values.lastModValue);
    }
} // namespace

//==============================================================================
ScriptedLookAndFeel::Laf::Laf (MainController* mc)
    : ControlledObject (mc)
{
}

ScriptedLookAndFeel::Laf::~Laf()
{
    releaseWatchedComponents();
}

ScriptedLookAndFeel* ScriptedLookAndFeel::Laf::get()
{
    if (auto* mc = getMainController())
        return dynamic_cast<ScriptedLookAndFeel*> (mc->getScriptLookAndFeelObject());

    return nullptr;
}

bool ScriptedLookAndFeel::Laf::functionDefined (const juce::Identifier& functionName)
{
    const DrawingReadHold hold (getMainController());

    // While a compilation holds the lock, the answer of the last time: the drawing then
    // replays the last recording.
    if (! hold.isLocked())
        return mayBeDefinedWhileBusy (functionName);

    auto* o = get();
    const auto defined = o != nullptr && o->isFunctionDefined (functionName);
    answeredFunctions.addIfNotAlreadyThere (functionName);

    if (defined)
        knownFunctions.addIfNotAlreadyThere (functionName);
    else
        knownFunctions.removeFirstMatchingValue (functionName);

    return defined;
}

bool ScriptedLookAndFeel::Laf::mayBeDefinedWhileBusy (const juce::Identifier& functionName) const
{
    // Never asked yet (a widget first painted during a compilation): nothing is drawn rather
    // than the framework's look, which the next paint may replace with the script's.
    return knownFunctions.contains (functionName) || ! answeredFunctions.contains (functionName);
}

bool ScriptedLookAndFeel::Laf::hasObject()
{
    const DrawingReadHold hold (getMainController());
    return hold.isLocked() && get() != nullptr;
}

juce::Font ScriptedLookAndFeel::Laf::getScriptFont()
{
    const DrawingReadHold hold (getMainController());

    if (hold.isLocked())
        if (auto* o = get())
            return o->getGlobalFont();

    return StaticTypefaces::getDefaultFont (14.0f);
}

//==============================================================================
void ScriptedLookAndFeel::Laf::writeId (juce::DynamicObject& obj, juce::Component& c)
{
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

void ScriptedLookAndFeel::Laf::setColourOrBlack (juce::DynamicObject& obj, const juce::Identifier& key, juce::Component& c, int colourId)
{
    // As isColourSpecified() and findColour() read it, by a property name made once.
    if (auto* v = c.getProperties().getVarPointer (ExplicitColours::getPropertyName (colourId)))
        obj.setProperty (key, (juce::int64) juce::Colour ((juce::uint32) static_cast<int> (*v)).getARGB());
    else
        obj.setProperty (key, 0);
}

void ScriptedLookAndFeel::Laf::addParentFloatingTile (juce::Component& c, juce::DynamicObject& obj)
{
    const auto type = scriptedLafTileType (c);

    if (type.isNotEmpty())
        obj.setProperty (scriptedLafName ("parentType"), type);
}

juce::var ScriptedLookAndFeel::Laf::rectangleToScriptValue (juce::Rectangle<float> r)
{
    return juce::Array<juce::var> { (double) r.getX(), (double) r.getY(), (double) r.getWidth(), (double) r.getHeight() };
}

double ScriptedLookAndFeel::Laf::getProportion (double start, double end, double skew, double v)
{
    if (! (end > start) && ! (end < start))
        return 0.0;

    auto p = juce::jlimit (0.0, 1.0, (v - start) / (end - start));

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

    if (obj == nullptr)
        return false;

    // The object is used only while this is held (see DrawingReadHold).
    const DrawingReadHold hold (getMainController());
    const auto bounds = c != nullptr ? c->getLocalBounds() : juce::Rectangle<int>();

    if (! hold.isLocked() || missedPath)
    {
        // A compilation: the last recording of this function and component, or nothing.
        if (! mayBeDefinedWhileBusy (functionName))
            return false;

        for (const auto& r : recordings)
            if (r.functionName == functionName && r.component == c)
                replayRecording (g, *r.graphics, c, bounds);

        return true;
    }

    dropPendingRemovals();

    auto* o = get();

    if (o == nullptr)
    {
        recordings.clear();
        knownFunctions.clear();
        answeredFunctions.clear();
        return false;
    }

    if (c != nullptr)
    {
        if (auto* parent = c->getParentComponent())
            obj->setProperty (scriptedLafName ("parentName"), parent->getName());

        const auto& props = c->getProperties();

        for (int i = 0; i < props.size(); ++i)
        {
            const auto name = props.getName (i);

            if (! name.toString().startsWith ("jcclr") && ! obj->hasProperty (name))
                obj->setProperty (name, props.getValueAt (i));
        }
    }

    const auto drawn = o->callWithGraphics (g, functionName, juce::var (obj.get()), c, bounds);

    if (drawn)
    {
        if (c != nullptr)
            watch (*c, *o);

        if (auto graphics = o->getCachedGraphicsObject (functionName, c))
        {
            bool found = false;

            for (auto& r : recordings)
            {
                if (r.functionName == functionName && r.component == c)
                {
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

void ScriptedLookAndFeel::Laf::watch (juce::Component& c, ScriptedLookAndFeel& object)
{
    for (const auto& w : watched)
        if (w.component == &c && w.object.get() == &object)
            return;

    c.addComponentListener (this);
    watched.add ({ &c, &object });
}

void ScriptedLookAndFeel::Laf::componentBeingDeleted (juce::Component& c)
{
    const DrawingReadHold hold (getMainController());

    for (int i = watched.size(); --i >= 0;)
    {
        auto& w = watched.getReference (i);

        if (w.component != &c)
            continue;

        if (! hold.isLocked())
            pendingRemovals.add (w);    // dropped before the next drawing by script
        else if (auto* o = w.object.get())
            o->removeGraphicsCacheEntriesFor (&c);

        watched.remove (i);
    }

    forgetRecordingsOf (&c);
    c.removeComponentListener (this);
}

void ScriptedLookAndFeel::Laf::forgetRecordingsOf (const void* component)
{
    for (int i = recordings.size(); --i >= 0;)
        if (recordings.getReference (i).component == component)
            recordings.remove (i);
}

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

        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        writeId (*obj, s);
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
        addParentFloatingTile (s, *obj);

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
        const auto twoValue = style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical;
        const auto rangeMin = twoValue ? s.getMinValue() : 0.0;
        const auto rangeMax = twoValue ? s.getMaxValue() : 1.0;

        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        writeId (*obj, s);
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
        obj->setProperty (scriptedLafName ("valueRangeStyleMinNormalized"), getProportion (s.getMinimum(), s.getMaximum(), s.getSkewFactor(), rangeMin));
        obj->setProperty (scriptedLafName ("valueRangeStyleMaxNormalized"), getProportion (s.getMinimum(), s.getMaximum(), s.getSkewFactor(), rangeMax));
        obj->setProperty (scriptedLafName ("clicked"), s.isMouseButtonDown (false));
        obj->setProperty (scriptedLafName ("hover"), s.isMouseOver (false));
        scriptedLafWriteColours (*obj, s);

        if (auto* pack = s.findParentComponentOfClass<SliderPack>())
        {
            obj->setProperty (scriptedLafName ("text"), pack->getName());
            setColourOrBlack (*obj, "bgColour", *pack, juce::Slider::backgroundColourId);
            setColourOrBlack (*obj, "itemColour1", *pack, juce::Slider::thumbColourId);
            setColourOrBlack (*obj, "itemColour2", *pack, juce::Slider::textBoxOutlineColourId);
            setColourOrBlack (*obj, "textColour", *pack, juce::Slider::trackColourId);
        }

        addParentFloatingTile (s, *obj);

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
        writeId (*obj, b);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (b));
        obj->setProperty (scriptedLafName ("enabled"), b.isEnabled());
        obj->setProperty (scriptedLafName ("text"), b.getButtonText());
        obj->setProperty (scriptedLafName ("over"), isMouseOver);
        obj->setProperty (scriptedLafName ("down"), b.isMouseButtonDown (true));
        obj->setProperty (scriptedLafName ("value"), b.getToggleState());
        scriptedLafWriteColours (*obj, b);
        addParentFloatingTile (b, *obj);

        if (callWithGraphics (g, name, obj, &b))
            return;
    }

    GlobalKobuLookAndFeel::drawToggleButton (g, b, isMouseOver, isButtonDown);
}

void ScriptedLookAndFeel::Laf::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& backgroundColour,
                                                     bool isMouseOver, bool isButtonDown)
{
    static const juce::Identifier name ("drawDialogButton");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        writeId (*obj, b);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (b));
        obj->setProperty (scriptedLafName ("text"), b.getButtonText());
        obj->setProperty (scriptedLafName ("enabled"), b.isEnabled());
        obj->setProperty (scriptedLafName ("over"), isMouseOver);
        obj->setProperty (scriptedLafName ("down"), isButtonDown);
        obj->setProperty (scriptedLafName ("value"), b.getToggleState());
        obj->setProperty (scriptedLafName ("bgColour"), (juce::int64) backgroundColour.getARGB());
        obj->setProperty (scriptedLafName ("textColour"), (juce::int64) juce::Colours::white.withAlpha ((juce::uint8) 0xe6).getARGB());
        addParentFloatingTile (b, *obj);

        if (callWithGraphics (g, name, obj, &b))
            return;
    }

    if (scriptedLafTileType (b) == "PresetBrowser")
    {
        if (b.getToggleState())
        {
            g.setColour (juce::Colour (0xffffa8a8).withAlpha ((juce::uint8) 0x1a));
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
        const auto handle = isScrollbarVertical ? juce::Rectangle<int> (x, y + thumbStartPosition, width, thumbSize)
                                                : juce::Rectangle<int> (x + thumbStartPosition, y, thumbSize, height);

        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (area));
        obj->setProperty (scriptedLafName ("handle"), rectangleToScriptValue (handle.toFloat()));
        obj->setProperty (scriptedLafName ("vertical"), isScrollbarVertical);
        obj->setProperty (scriptedLafName ("over"), isMouseOver);
        obj->setProperty (scriptedLafName ("down"), isMouseDown);
        setColourOrBlack (*obj, "bgColour", sb, juce::ScrollBar::backgroundColourId);
        setColourOrBlack (*obj, "itemColour", sb, juce::ScrollBar::thumbColourId);
        setColourOrBlack (*obj, "itemColour2", sb, juce::ScrollBar::trackColourId);
        addParentFloatingTile (sb, *obj);

        if (callWithGraphics (g, name, obj, &sb))
            return;
    }

    juce::LookAndFeel_V3::drawScrollbar (g, sb, x, y, width, height, isScrollbarVertical, thumbStartPosition, thumbSize, isMouseOver, isMouseDown);
}

void ScriptedLookAndFeel::Laf::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                             juce::TextLayout& textLayout)
{
    static const juce::Identifier name ("drawAlertWindow");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (alert));
        obj->setProperty (scriptedLafName ("title"), alert.getName());
        addParentFloatingTile (alert, *obj);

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

        if (text.isEmpty())
            text = box.getNumItems() > 0 ? box.getTextWhenNothingSelected() : box.getTextWhenNoChoicesAvailable();

        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        writeId (*obj, box);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (box));
        obj->setProperty (scriptedLafName ("text"), text);
        obj->setProperty (scriptedLafName ("active"), box.getSelectedId() != 0);
        obj->setProperty (scriptedLafName ("enabled"), box.isEnabled() && box.getNumItems() > 0);
        obj->setProperty (scriptedLafName ("hover"), box.isMouseOverOrDragging (true) || box.isMouseButtonDown (true) || box.isPopupActive());
        obj->setProperty (scriptedLafName ("down"), box.isMouseButtonDown (true));
        scriptedLafWriteColours (*obj, box);
        addParentFloatingTile (box, *obj);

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
                result = o->callDefinedFunction (name, juce::var (obj.get()));
        }

        if (auto* a = result.getArray())
        {
            // Only the elements that exist are read; a missing one keeps the framework's.
            PopupLookAndFeel::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);

            if (a->size() > 0)
                idealWidth = (int) a->getReference (0);

            if (a->size() > 1)
                idealHeight = (int) a->getReference (1);

            return;
        }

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
    if (number != -1 && hasObject())
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (area.toFloat()));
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

bool ScriptedLookAndFeel::Laf::paintKeyByScript (const juce::Identifier& name, const CustomKeyboardState* state, juce::Component* keyboard,
                                                 int midiNoteNumber, juce::Graphics& g, int x, int y, int w, int h, bool isDown, bool isOver)
{
    if (! functionDefined (name))
        return false;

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
namespace
{
    /** A property object with the id, "enabled" and the table editor's four colours. */
    juce::DynamicObject::Ptr scriptedLafTableObject (TableEditor& te)
    {
        using L = ScriptedLookAndFeel::Laf;
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        L::writeId (*obj, te);
        return obj;
    }

    void scriptedLafTableCommon (juce::DynamicObject& obj, TableEditor& te)
    {
        using L = ScriptedLookAndFeel::Laf;
        obj.setProperty (scriptedLafName ("enabled"), te.isEnabled());
        L::setColourOrBlack (obj, "bgColour", te, TableEditor::backgroundColourId);
        L::setColourOrBlack (obj, "itemColour", te, TableEditor::fillColourId);
        L::setColourOrBlack (obj, "itemColour2", te, TableEditor::lineColourId);
        L::setColourOrBlack (obj, "textColour", te, TableEditor::rulerColourId);
        L::addParentFloatingTile (te, obj);
    }
} // namespace

void ScriptedLookAndFeel::Laf::drawTableBackground (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> area, double rulerPosition)
{
    static const juce::Identifier name ("drawTableBackground");

    if (functionDefined (name))
    {
        auto obj = scriptedLafTableObject (te);
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (area));
        obj->setProperty (scriptedLafName ("id"), te.getName());
        obj->setProperty (scriptedLafName ("position"), rulerPosition);
        scriptedLafTableCommon (*obj, te);

        if (callWithGraphics (g, name, obj, &te))
            return;
    }

    // As the other four parts: without a function the editor draws its own background.
    TableEditor::LookAndFeelMethods::drawTableBackground (g, te, area, rulerPosition);
}

void ScriptedLookAndFeel::Laf::drawTablePath (juce::Graphics& g, TableEditor& te, juce::Path& p, juce::Rectangle<float> area, float lineThickness)
{
    static const juce::Identifier name ("drawTablePath");

    if (functionDefined (name))
    {
        // A copy: the script may change it without touching the table.
        auto obj = scriptedLafTableObject (te);
        obj->setProperty (scriptedLafName ("path"), createPathObject (p));
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (area));
        obj->setProperty (scriptedLafName ("lineThickness"), lineThickness);
        scriptedLafTableCommon (*obj, te);

        if (callWithGraphics (g, name, obj, &te))
            return;
    }

    TableEditor::LookAndFeelMethods::drawTablePath (g, te, p, area, lineThickness);
}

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

//==============================================================================
namespace
{
    /** "id" (the pack's name) and the pack's four slider colours. */
    juce::DynamicObject::Ptr scriptedLafPackObject (SliderPack& pack)
    {
        using L = ScriptedLookAndFeel::Laf;
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        obj->setProperty (scriptedLafName ("id"), pack.getName());
        L::setColourOrBlack (*obj, "bgColour", pack, juce::Slider::backgroundColourId);
        L::setColourOrBlack (*obj, "itemColour", pack, juce::Slider::thumbColourId);
        L::setColourOrBlack (*obj, "itemColour2", pack, juce::Slider::textBoxOutlineColourId);
        L::setColourOrBlack (*obj, "textColour", pack, juce::Slider::trackColourId);
        return obj;
    }

    int scriptedLafNumSliders (SliderPack& pack)
    {
        auto* data = pack.getDataAs<SliderPackData>();
        return data != nullptr ? data->getNumSliders() : 0;
    }
} // namespace

void ScriptedLookAndFeel::Laf::drawSliderPackBackground (juce::Graphics& g, SliderPack& pack)
{
    static const juce::Identifier name ("drawSliderPackBackground");

    if (functionDefined (name))
    {
        auto* data = pack.getDataAs<SliderPackData>();
        auto obj = scriptedLafPackObject (pack);
        obj->setProperty (scriptedLafName ("numSliders"), scriptedLafNumSliders (pack));
        obj->setProperty (scriptedLafName ("displayIndex"), data != nullptr ? data->getDisplayedIndex() : -1);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (pack));

        if (callWithGraphics (g, name, obj, &pack))
            return;
    }

    SliderPack::LookAndFeelMethods::drawSliderPackBackground (g, pack);
}

void ScriptedLookAndFeel::Laf::drawSliderPackFlashOverlay (juce::Graphics& g, SliderPack& pack, int index, juce::Rectangle<int> area, float intensity)
{
    static const juce::Identifier name ("drawSliderPackFlashOverlay");

    if (functionDefined (name))
    {
        auto* data = pack.getDataAs<SliderPackData>();
        const auto value = data != nullptr && juce::isPositiveAndBelow (index, data->getNumSliders()) ? data->getValue (index)
                         : data != nullptr ? data->getDefaultValue() : 0.0f;

        auto obj = scriptedLafPackObject (pack);
        obj->setProperty (scriptedLafName ("numSliders"), scriptedLafNumSliders (pack));
        obj->setProperty (scriptedLafName ("displayIndex"), index);
        obj->setProperty (scriptedLafName ("value"), value);
        obj->setProperty (scriptedLafName ("intensity"), intensity);
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue ({ (float) area.getX(), 0.0f, (float) area.getWidth(), (float) pack.getHeight() }));

        if (callWithGraphics (g, name, obj, &pack))
            return;
    }

    SliderPack::LookAndFeelMethods::drawSliderPackFlashOverlay (g, pack, index, area, intensity);
}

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
    const DrawingReadHold hold (getMainController());

    if (! hold.isLocked())
    {
        pathObjectMissed = true;
        return {};
    }

    if (auto* o = get())
    {
        auto* po = new PathObject (o->getScriptProcessor());
        juce::var v (po);
        po->getPath() = p;
        return v;
    }

    return {};
}

namespace
{
    /** The id and "area" of a filter graph; its five colours follow with the own keys. */
    juce::DynamicObject::Ptr scriptedLafFilterObject (FilterGraph& graph)
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        ScriptedLookAndFeel::Laf::writeId (*obj, graph);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (graph));
        return obj;
    }

    void scriptedLafFilterColours (juce::DynamicObject& obj, juce::Component& c)
    {
        using L = ScriptedLookAndFeel::Laf;
        L::setColourOrBlack (obj, "bgColour", c, 0x400);
        L::setColourOrBlack (obj, "itemColour1", c, 0x401);
        L::setColourOrBlack (obj, "itemColour2", c, 0x402);
        L::setColourOrBlack (obj, "itemColour3", c, 0x403);
        L::setColourOrBlack (obj, "textColour", c, 0x404);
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

void ScriptedLookAndFeel::Laf::drawFilterPath (juce::Graphics& g, FilterGraph& graph, const juce::Path& p)
{
    static const juce::Identifier name ("drawFilterPath");

    if (functionDefined (name))
    {
        auto obj = scriptedLafFilterObject (graph);
        obj->setProperty (scriptedLafName ("path"), createPathObject (p));
        obj->setProperty (scriptedLafName ("pathArea"), rectangleToScriptValue (p.getBounds()));
        scriptedLafFilterColours (*obj, graph);

        if (callWithGraphics (g, name, obj, &graph))
            return;
    }

    FilterGraph::LookAndFeelMethods::drawFilterPath (g, graph, p);
}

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

namespace
{
    /** The id and the thumbnail's three colours follow the function's own keys. */
    void scriptedLafThumbnailColours (juce::DynamicObject& obj, KobuAudioThumbnail& th)
    {
        using L = ScriptedLookAndFeel::Laf;
        L::setColourOrBlack (obj, "bgColour", th, KobuAudioThumbnail::bgColour);
        L::setColourOrBlack (obj, "itemColour", th, KobuAudioThumbnail::outlineColour);
        L::setColourOrBlack (obj, "textColour", th, KobuAudioThumbnail::fillColour);
    }
} // namespace

void ScriptedLookAndFeel::Laf::drawThumbnailBackground (juce::Graphics& g, KobuAudioThumbnail& th, juce::Rectangle<int> lane)
{
    static const juce::Identifier name ("drawThumbnailBackground");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        writeId (*obj, th);
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (lane.toFloat()));
        obj->setProperty (scriptedLafName ("enabled"), th.isEnabled());
        scriptedLafThumbnailColours (*obj, th);

        if (callWithGraphics (g, name, obj, &th))
            return;
    }

    KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailBackground (g, th, lane);
}

void ScriptedLookAndFeel::Laf::drawThumbnailPath (juce::Graphics& g, KobuAudioThumbnail& th, juce::Rectangle<float> lane, const juce::Path& p)
{
    static const juce::Identifier name ("drawThumbnailPath");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        writeId (*obj, th);
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (p.getBounds()));
        obj->setProperty (scriptedLafName ("enabled"), th.isEnabled());
        obj->setProperty (scriptedLafName ("path"), createPathObject (p));
        scriptedLafThumbnailColours (*obj, th);

        if (callWithGraphics (g, name, obj, &th))
            return;
    }

    KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailPath (g, th, lane, p);
}

void ScriptedLookAndFeel::Laf::drawThumbnailRange (juce::Graphics& g, KobuAudioThumbnail& th, juce::Rectangle<float> area,
                                                   int rangeIndex, juce::Colour rangeColour, bool rangeEnabled)
{
    static const juce::Identifier name ("drawThumbnailRange");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        writeId (*obj, th);
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (area));
        obj->setProperty (scriptedLafName ("rangeIndex"), rangeIndex);
        obj->setProperty (scriptedLafName ("rangeColour"), (juce::int64) rangeColour.getARGB());    // never negative
        obj->setProperty (scriptedLafName ("enabled"), rangeEnabled);
        scriptedLafThumbnailColours (*obj, th);

        if (callWithGraphics (g, name, obj, &th))
            return;
    }

    KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailRange (g, th, area, rangeIndex, rangeColour, rangeEnabled);
}

void ScriptedLookAndFeel::Laf::drawThumbnailRuler (juce::Graphics& g, KobuAudioThumbnail& th, int xPosition)
{
    static const juce::Identifier name ("drawThumbnailRuler");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        writeId (*obj, th);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (th));
        obj->setProperty (scriptedLafName ("xPosition"), xPosition);
        scriptedLafThumbnailColours (*obj, th);

        if (callWithGraphics (g, name, obj, &th))
            return;
    }

    KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailRuler (g, th, xPosition);
}

KobuAudioThumbnail::RenderOptions ScriptedLookAndFeel::Laf::getThumbnailRenderOptions (KobuAudioThumbnail&,
                                                                                     const KobuAudioThumbnail::RenderOptions& current)
{
    static const juce::Identifier name ("getThumbnailRenderOptions");

    if (! functionDefined (name))
        return current;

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

    juce::var result;

    {
        const DrawingReadHold hold (getMainController());

        if (auto* o = hold.isLocked() ? get() : nullptr)
            result = o->callDefinedFunction (name, juce::var (obj.get()));
    }

    auto* answer = result.getDynamicObject();

    if (answer == nullptr || result.isArray())
        return current;

    auto options = current;
    const auto read = [answer] (const char* key, auto& field)
    {
        const juce::Identifier id (key);

        if (! answer->hasProperty (id))
            return;

        const auto& v = answer->getProperty (id);
        using T = std::decay_t<decltype (field)>;

        if constexpr (std::is_same_v<T, bool>)
            field = (bool) v;
        else if constexpr (std::is_same_v<T, float>)
            field = (float) (double) v;
        else
            field = (int) v;
    };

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

    return options;
}

namespace
{
    juce::var scriptedLafRectangleObject (juce::Rectangle<int> r)
    {
        return juce::var (new ScriptingObjects::ScriptRectangle (r.toDouble()));
    }

    /** The popup: the drawings take it as their component. */
    juce::Component* scriptedLafPopupOf (KoSlider& s)
    {
        if (auto* parent = s.getParentComponent())
            for (auto* c : parent->getChildren())
                if (auto* popup = dynamic_cast<KoSlider::HoverPopup*> (c))
                    return popup;

        return &s;
    }
} // namespace

ScriptedLookAndFeel::Laf::PositionData ScriptedLookAndFeel::Laf::readModulatorDragData (const juce::var& result)
{
    PositionData d;

    if (! result.isObject())
        return d;

    d.margin = (int) result.getProperty ("margin", d.margin);

    if (result.hasProperty ("labelArea"))
        d.textBounds = getIntRectangleFromVar (result["labelArea"]);

    if (result.hasProperty ("mouseSensitivity"))
        d.dragSensitivity = juce::jlimit (0.01f, 100.0f, sanitiseFloat ((float) (double) result["mouseSensitivity"]));

    if (result.hasProperty ("dragDirection"))
    {
        const auto direction = result["dragDirection"].toString();
        // The popup measures LinearBar (2) horizontally, LinearBarVertical (3) vertically.
        d.dragStyle = direction == "Horizontal" ? (int) juce::Slider::LinearBar
                    : direction == "Vertical"   ? (int) juce::Slider::LinearBarVertical
                                                : (int) juce::Slider::RotaryHorizontalVerticalDrag;
    }

    if (auto* areas = result["dragAreas"].getArray())
    {
        for (const auto& a : *areas)
        {
            const auto r = getIntRectangleFromVar (a);

            if (r.getWidth() > 0 && r.getHeight() > 0)
                d.rowBounds.add (r);
        }
    }

    return d;
}

ScriptedLookAndFeel::Laf::PositionData ScriptedLookAndFeel::Laf::getPositionData (KoSlider& s, const juce::StringArray& sourceNames)
{
    static const juce::Identifier name ("getModulatorDragData");

    if (! functionDefined (name))
        return KoSlider::HoverPopupLookandFeel::getPositionData (s, sourceNames);

    const PositionData defaults;
    const auto sliderBounds = s.getBoundsInParent();
    auto* parent = s.getParentComponent();

    juce::Array<juce::var> connections;

    for (const auto& n : sourceNames)
        connections.add (n);

    juce::DynamicObject::Ptr obj (new juce::DynamicObject());
    obj->setProperty (scriptedLafName ("margin"), defaults.margin);
    obj->setProperty (scriptedLafName ("labelArea"), scriptedLafRectangleObject (defaults.textBounds));
    obj->setProperty (scriptedLafName ("mouseSensitivity"), (double) defaults.dragSensitivity);
    obj->setProperty (scriptedLafName ("dragDirection"), "Diagonal");
    obj->setProperty (scriptedLafName ("dragAreas"), juce::Array<juce::var>());
    obj->setProperty (scriptedLafName ("sliderBounds"), rectangleToScriptValue (sliderBounds.toFloat()));
    obj->setProperty (scriptedLafName ("parentBounds"), rectangleToScriptValue (parent != nullptr ? parent->getLocalBounds().toFloat() : juce::Rectangle<float>()));
    obj->setProperty (scriptedLafName ("connections"), connections);

    juce::var result;

    {
        const DrawingReadHold hold (getMainController());

        if (auto* o = hold.isLocked() ? get() : nullptr)
            result = o->callDefinedFunction (name, juce::var (obj.get()));
    }

    return readModulatorDragData (result);
}

void ScriptedLookAndFeel::Laf::drawHoverPopupBackground (juce::Graphics& g, KoSlider& s, const ItemData& item, juce::Rectangle<int> textBounds)
{
    static const juce::Identifier name ("drawModulationDragBackground");

    if (functionDefined (name))
    {
        const auto hover = item.selected;

        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        writeId (*obj, s);
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (item.area));
        obj->setProperty (scriptedLafName ("labelArea"), rectangleToScriptValue (textBounds.toFloat()));
        scriptedLafWriteColours (*obj, s);
        obj->setProperty (scriptedLafName ("min"), item.minValue);
        obj->setProperty (scriptedLafName ("max"), item.maxValue);
        obj->setProperty (scriptedLafName ("clicked"), item.mouseDown);
        obj->setProperty (scriptedLafName ("hover"), hover);
        obj->setProperty (scriptedLafName ("targetName"), item.targetId);

        if (hover)
        {
            obj->setProperty (scriptedLafName ("hoverSourceName"), item.sourceName);
            obj->setProperty (scriptedLafName ("hoverSourceIndex"), item.sourceIndex);
            obj->setProperty (scriptedLafName ("hoverMode"), item.mode);
            obj->setProperty (scriptedLafName ("hoverValugetIntere"), (double) item.value);   // the key scripts read
            obj->setProperty (scriptedLafName ("hoverText"), item.valueText);
        }

        if (callWithGraphics (g, name, obj, scriptedLafPopupOf (s)))
            return;
    }

    KoSlider::HoverPopupLookandFeel::drawHoverPopupBackground (g, s, item, textBounds);
}

void ScriptedLookAndFeel::Laf::drawHoverPopupItem (juce::Graphics& g, KoSlider& s, const ItemData& item)
{
    static const juce::Identifier name ("drawModulationDragger");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        writeId (*obj, s);
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (item.area));
        scriptedLafWriteColours (*obj, s);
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

    auto style = MessageWithIcon::LookAndFeelMethods::getMessageStyle();

    if (! functionDefined (name))
        return style;

    const auto argb = [] (juce::Colour c) { return (juce::int64) c.getARGB(); };

    juce::DynamicObject::Ptr obj (new juce::DynamicObject());
    obj->setProperty (scriptedLafName ("textColour"), argb (style.textColour));
    obj->setProperty (scriptedLafName ("codeColour"), argb (style.textColour));
    obj->setProperty (scriptedLafName ("linkColour"), argb (style.textColour));
    obj->setProperty (scriptedLafName ("headlineColour"), argb (style.textColour));
    obj->setProperty (scriptedLafName ("headlineFont"), style.boldFont.getTypefaceName());
    obj->setProperty (scriptedLafName ("font"), style.regularFont.getTypefaceName());
    obj->setProperty (scriptedLafName ("fontSize"), style.fontSize);

    juce::var result;

    {
        const DrawingReadHold hold (getMainController());

        if (auto* o = hold.isLocked() ? get() : nullptr)
            result = o->callDefinedFunction (name, juce::var (obj.get()));
    }

    if (! result.isObject())
        return style;

    auto* mc = getMainController();

    const auto fontOf = [mc] (const juce::var& fontName, const juce::Font& current)
    {
        const auto n = fontName.isVoid() ? juce::String ("Default") : fontName.toString();
        return mc != nullptr ? mc->getFontFromString (n, current.getHeight()) : current;
    };

    style.textColour = juce::Colour (getColourValueFromVar (result["textColour"]));
    style.boldFont = fontOf (result["headlineFont"], style.boldFont);

    // A style without a size keeps the default one instead of a size of 0.
    if (result.hasProperty ("fontSize"))
        style.fontSize = (float) (double) result["fontSize"];

    style.regularFont = fontOf (result["font"], style.regularFont);
    return style;
}

juce::Image ScriptedLookAndFeel::Laf::createIcon (int iconType)
{
    auto icon = MessageWithIcon::LookAndFeelMethods::createIcon (iconType);

    if (! hasObject())
        return icon;

    static const juce::StringArray typeNames { "Info", "Warning", "Question", "Error" };

    juce::DynamicObject::Ptr obj (new juce::DynamicObject());
    obj->setProperty (scriptedLafName ("type"), juce::isPositiveAndBelow (iconType, typeNames.size()) ? typeNames[iconType] : juce::String());
    obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (icon.getBounds().toFloat()));

    // An unknown type has no icon: the function sees it, and the answer stays empty.
    juce::Image painted (juce::Image::ARGB, juce::jmax (1, icon.getWidth()), juce::jmax (1, icon.getHeight()), true);
    bool drawn = false;

    {
        juce::Graphics g (painted);
        drawn = callWithGraphics (g, "drawAlertWindowIcon", obj, nullptr);
    }

    if (! drawn)
        return icon;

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
        writeId (*obj, overlay);
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (area));
        obj->setProperty (scriptedLafName ("hover"), overlay.isHovering());
        obj->setProperty (scriptedLafName ("active"), overlay.getCurrentSequence() != nullptr);
        obj->setProperty (scriptedLafName ("externalDrag"), overlay.isExternalDragActive());
        setColourOrBlack (*obj, "bgColour", overlay, (int) 0xff123532);
        setColourOrBlack (*obj, "itemColour", overlay, scriptedLafColours::bg);
        setColourOrBlack (*obj, "textColour", overlay, scriptedLafColours::text);
        obj->setProperty (scriptedLafName ("text"), text);

        if (callWithGraphics (g, name, obj, &overlay))
            return;
    }

    MidiFileDragAndDropper::LookAndFeelMethods::drawMidiDropper (g, area, text, overlay);
}

//==============================================================================
juce::Font ScriptedLookAndFeel::Laf::getTextButtonFont (juce::TextButton&, int)    { return getScriptFont(); }
juce::Font ScriptedLookAndFeel::Laf::getAlertWindowTitleFont()                     { return getScriptFont(); }
juce::Font ScriptedLookAndFeel::Laf::getAlertWindowMessageFont()                   { return getScriptFont(); }
juce::Font ScriptedLookAndFeel::Laf::getAlertWindowFont()                          { return getScriptFont(); }
juce::Font ScriptedLookAndFeel::Laf::getPopupMenuFont()                            { return getScriptFont(); }
juce::Font ScriptedLookAndFeel::Laf::getComboBoxFont (juce::ComboBox&)             { return getScriptFont(); }

//==============================================================================
namespace
{
    void scriptedLafAhdsrColours (juce::DynamicObject& obj, AhdsrGraph& graph)
    {
        using L = ScriptedLookAndFeel::Laf;
        L::setColourOrBlack (obj, "bgColour", graph, AhdsrGraph::backgroundColourId);
        L::setColourOrBlack (obj, "itemColour", graph, AhdsrGraph::lineColourId);
        L::setColourOrBlack (obj, "itemColour2", graph, AhdsrGraph::fillColourId);
        L::setColourOrBlack (obj, "itemColour3", graph, AhdsrGraph::highlightColourId);
    }

    /** The running section of an envelope graph as the script sees it: the integer part of
        the position (-1 while idle).
    */
    int scriptedLafAhdsrState (const AhdsrGraph& graph)
    {
        const auto p = graph.getPosition();
        return std::isfinite (p) ? (int) juce::jlimit (-1.0f, 16.0f, std::floor (p)) : -1;
    }

    juce::var scriptedLafPointToVar (juce::Point<float> p)
    {
        juce::Array<juce::var> a;
        a.add ((double) p.x);
        a.add ((double) p.y);
        return a;
    }
} // namespace

void ScriptedLookAndFeel::Laf::drawAhdsrBackground (juce::Graphics& g, AhdsrGraph& graph)
{
    static const juce::Identifier name ("drawAhdsrBackground");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        writeId (*obj, graph);
        obj->setProperty (scriptedLafName ("enabled"), graph.isEnabled());
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (graph));
        scriptedLafAhdsrColours (*obj, graph);
        addParentFloatingTile (graph, *obj);

        if (callWithGraphics (g, name, obj, &graph))
            return;
    }

    AhdsrGraph::LookAndFeelMethods::drawAhdsrBackground (g, graph);
}

void ScriptedLookAndFeel::Laf::drawAhdsrPathSection (juce::Graphics& g, AhdsrGraph& graph, const juce::Path& p, bool isActive)
{
    static const juce::Identifier name ("drawAhdsrPath");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        writeId (*obj, graph);
        obj->setProperty (scriptedLafName ("enabled"), graph.isEnabled());
        obj->setProperty (scriptedLafName ("isActive"), isActive);
        obj->setProperty (scriptedLafName ("path"), createPathObject (p));
        obj->setProperty (scriptedLafName ("currentState"), scriptedLafAhdsrState (graph));
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (p.getBounds()));
        scriptedLafAhdsrColours (*obj, graph);
        addParentFloatingTile (graph, *obj);

        if (callWithGraphics (g, name, obj, &graph))
            return;
    }

    AhdsrGraph::LookAndFeelMethods::drawAhdsrPathSection (g, graph, p, isActive);
}

void ScriptedLookAndFeel::Laf::drawAhdsrBallPosition (juce::Graphics& g, AhdsrGraph& graph, juce::Point<float> p)
{
    static const juce::Identifier name ("drawAhdsrBall");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        writeId (*obj, graph);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (graph));
        obj->setProperty (scriptedLafName ("position"), scriptedLafPointToVar (p));
        obj->setProperty (scriptedLafName ("currentState"), scriptedLafAhdsrState (graph));
        obj->setProperty (scriptedLafName ("enabled"), graph.isEnabled());
        scriptedLafAhdsrColours (*obj, graph);
        addParentFloatingTile (graph, *obj);

        if (callWithGraphics (g, name, obj, &graph))
            return;
    }

    AhdsrGraph::LookAndFeelMethods::drawAhdsrBallPosition (g, graph, p);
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
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        L::writeId (*obj, graph);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (graph));

        if (! pathArea.isVoid())
            obj->setProperty (scriptedLafName ("pathArea"), pathArea);

        L::setColourOrBlack (*obj, "bgColour", graph, ScriptedLafFlexGraph::backgroundColourId);
        L::setColourOrBlack (*obj, "itemColour", graph, ScriptedLafFlexGraph::fillColourId);
        L::setColourOrBlack (*obj, "itemColour2", graph, ScriptedLafFlexGraph::lineColourId);
        L::setColourOrBlack (*obj, "textColour", graph, scriptedLafColours::text);
        return obj;
    }
} // namespace

void ScriptedLookAndFeel::Laf::drawFlexAhdsrBackground (juce::Graphics& g, FlexGraph& graph)
{
    static const juce::Identifier name ("drawFlexAhdsrBackground");

    if (functionDefined (name))
        if (callWithGraphics (g, name, scriptedLafFlexObject (graph), &graph))
            return;

    FlexGraph::LookAndFeelMethods::drawFlexAhdsrBackground (g, graph);
}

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
        const auto pathArea = rectangleToScriptValue ({ 10.0f, 10.0f, juce::jmax (0.0f, (float) graph.getWidth() - 20.0f),
                                                        juce::jmax (0.0f, (float) graph.getHeight() - 20.0f) });
        auto obj = scriptedLafFlexObject (graph, pathArea);
        obj->setProperty (scriptedLafName ("path"), createPathObject (fullPath));

        if (callWithGraphics (g, name, obj, &graph))
            return;
    }

    FlexGraph::LookAndFeelMethods::drawFlexAhdsrFullPath (g, graph, fullPath);
}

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
    using ScriptedLafAnalyser = vantra::analyse::ui::analyser_display;

    /** The id and, after the keys the caller adds, the display's three colours as it draws. */
    void scriptedLafAnalyserColours (juce::DynamicObject& obj, const ScriptedLafAnalyser::Colours& colours)
    {
        obj.setProperty (scriptedLafName ("bgColour"), (juce::int64) colours.background.getARGB());
        obj.setProperty (scriptedLafName ("itemColour1"), (juce::int64) colours.fill.getARGB());
        obj.setProperty (scriptedLafName ("itemColour2"), (juce::int64) colours.line.getARGB());
    }

    /** The ID of the module that the nearest processor panel above the component shows. */
    void scriptedLafWriteProcessorId (juce::DynamicObject& obj, juce::Component& c)
    {
        if (auto* parent = c.getParentComponent())
        {
            auto* panel = dynamic_cast<PanelWithProcessorConnection*> (parent);

            if (panel == nullptr)
                panel = parent->findParentComponentOfClass<PanelWithProcessorConnection>();

            if (panel != nullptr)
                if (auto* p = panel->getConnectedProcessor())
                    obj.setProperty (scriptedLafName ("processorId"), p->getId());
        }
    }

    juce::var scriptedLafFloats (const float* values, int num)
    {
        juce::Array<juce::var> a;

        if (values != nullptr)
            for (int i = 0; i < num; ++i)
                a.add ((double) values[i]);

        return a;
    }
} // namespace

void ScriptedLookAndFeel::Laf::drawAnalyserBackground (juce::Graphics& g, juce::Component& display, juce::Rectangle<float> area,
                                                       const AnalyserColours& colours)
{
    static const juce::Identifier name ("drawAnalyserBackground");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        writeId (*obj, display);
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (area));
        scriptedLafAnalyserColours (*obj, colours);

        if (callWithGraphics (g, name, obj, &display))
            return;
    }

    ScriptedLafAnalyser::LookAndFeelMethods::drawAnalyserBackground (g, display, area, colours);
}

void ScriptedLookAndFeel::Laf::drawAnalyserPath (juce::Graphics& g, juce::Component& display, const juce::Path& p, bool isFilled,
                                                 const AnalyserColours& colours)
{
    static const juce::Identifier name ("drawAnalyserPath");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        writeId (*obj, display);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (display));
        obj->setProperty (scriptedLafName ("path"), createPathObject (p));
        obj->setProperty (scriptedLafName ("pathArea"), rectangleToScriptValue (p.getBounds()));
        scriptedLafAnalyserColours (*obj, colours);

        if (callWithGraphics (g, name, obj, &display))
            return;
    }

    ScriptedLafAnalyser::LookAndFeelMethods::drawAnalyserPath (g, display, p, isFilled, colours);
}

void ScriptedLookAndFeel::Laf::drawAnalyserGrid (juce::Graphics& g, juce::Component& display, const juce::Path& grid,
                                                 const AnalyserColours& colours)
{
    static const juce::Identifier name ("drawAnalyserGrid");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        writeId (*obj, display);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (display));
        obj->setProperty (scriptedLafName ("grid"), createPathObject (grid));
        scriptedLafAnalyserColours (*obj, colours);

        if (callWithGraphics (g, name, obj, &display))
            return;
    }

    ScriptedLafAnalyser::LookAndFeelMethods::drawAnalyserGrid (g, display, grid, colours);
}

void ScriptedLookAndFeel::Laf::drawMatrixPeakMeter (juce::Graphics& g, const float* peaks, const float* maxPeaks, int numChannels,
                                                    bool isVertical, float segmentSize, float paddingSize, juce::Component& c)
{
    static const juce::Identifier name ("drawMatrixPeakMeter");

    if (functionDefined (name))
    {
        const int n = juce::jlimit (0, 16, numChannels);
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        writeId (*obj, c);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (c));
        obj->setProperty (scriptedLafName ("numChannels"), n);
        obj->setProperty (scriptedLafName ("peaks"), scriptedLafFloats (peaks, n));
        obj->setProperty (scriptedLafName ("maxPeaks"), scriptedLafFloats (maxPeaks, n));
        obj->setProperty (scriptedLafName ("isVertical"), isVertical);
        obj->setProperty (scriptedLafName ("segmentSize"), (double) segmentSize);
        obj->setProperty (scriptedLafName ("paddingSize"), (double) paddingSize);
        scriptedLafWriteProcessorId (*obj, c);
        setColourOrBlack (*obj, "bgColour", c, 0);
        setColourOrBlack (*obj, "itemColour", c, 2);
        setColourOrBlack (*obj, "itemColour2", c, 1);
        setColourOrBlack (*obj, "textColour", c, 3);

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
        L::setColourOrBlack (obj, "bgColour", wc, WaterfallComponent::backgroundColour);
        L::setColourOrBlack (obj, "itemColour", wc, WaterfallComponent::activeTableColour);
        L::setColourOrBlack (obj, "itemColour2", wc, WaterfallComponent::frameColour);
        L::setColourOrBlack (obj, "textColour", wc, WaterfallComponent::textColour);
    }
} // namespace

void ScriptedLookAndFeel::Laf::drawWavetableBackground (juce::Graphics& g, WaterfallComponent& wc, bool isEmpty)
{
    static const juce::Identifier name ("drawWavetableBackground");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        writeId (*obj, wc);
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (wc.getLocalBounds().toFloat()));
        obj->setProperty (scriptedLafName ("isEmpty"), isEmpty);
        scriptedLafWriteProcessorId (*obj, wc);
        addParentFloatingTile (wc, *obj);
        scriptedLafWaterfallColours (*obj, wc);

        if (callWithGraphics (g, name, obj, &wc))
            return;
    }

    WaterfallComponent::LookAndFeelMethods::drawWavetableBackground (g, wc, isEmpty);
}

void ScriptedLookAndFeel::Laf::drawWavetablePath (juce::Graphics& g, WaterfallComponent& wc, const juce::Path& p,
                                                  int tableIndex, bool isStereo, int currentTableIndex, int numTables)
{
    static const juce::Identifier name ("drawWavetablePath");

    if (functionDefined (name))
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        writeId (*obj, wc);
        obj->setProperty (scriptedLafName ("area"), rectangleToScriptValue (p.getBounds()));
        obj->setProperty (scriptedLafName ("path"), createPathObject (p));
        obj->setProperty (scriptedLafName ("tableIndex"), tableIndex);
        obj->setProperty (scriptedLafName ("isStereo"), isStereo);
        obj->setProperty (scriptedLafName ("currentTableIndex"), currentTableIndex);
        obj->setProperty (scriptedLafName ("numTables"), numTables);
        scriptedLafWriteProcessorId (*obj, wc);
        addParentFloatingTile (wc, *obj);
        scriptedLafWaterfallColours (*obj, wc);

        if (callWithGraphics (g, name, obj, &wc))
            return;
    }

    WaterfallComponent::LookAndFeelMethods::drawWavetablePath (g, wc, p, tableIndex, isStereo, currentTableIndex, numTables);
}

//==============================================================================
namespace
{
    /** The four colours of a table's look as 32-bit ARGB numbers (never 0 for "not set"). */
    juce::DynamicObject::Ptr scriptedLafTableListObject (const ScriptTableListBoxModel::LookAndFeelData& d)
    {
        juce::DynamicObject::Ptr obj (new juce::DynamicObject());
        obj->setProperty (scriptedLafName ("bgColour"), (juce::int64) d.bgColour.getARGB());
        obj->setProperty (scriptedLafName ("itemColour"), (juce::int64) d.itemColour.getARGB());
        obj->setProperty (scriptedLafName ("itemColour2"), (juce::int64) d.itemColour2.getARGB());
        obj->setProperty (scriptedLafName ("textColour"), (juce::int64) d.textColour.getARGB());
        return obj;
    }

    juce::var scriptedLafSizeArea (int width, int height)
    {
        return ScriptedLookAndFeel::Laf::rectangleToScriptValue ({ 0.0f, 0.0f, (float) width, (float) height });
    }

    bool scriptedLafIsScriptTable (juce::Component& header)
    {
        auto* table = header.findParentComponentOfClass<juce::TableListBox>();
        return table != nullptr && dynamic_cast<ScriptTableListBoxModel*> (table->getModel()) != nullptr;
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

        if (callWithGraphics (g, name, obj, nullptr))
            return;
    }

    ScriptTableListBoxModel::LookAndFeelMethods::drawTableRowBackground (g, d, rowNumber, width, height, rowIsSelected, rowIsHovered);
}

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
        const auto d = ScriptTableListBoxModel::getLookAndFeelData (header);
        auto obj = scriptedLafTableListObject (d);
        obj->setProperty (scriptedLafName ("area"), scriptedLafAreaOf (header));

        if (callWithGraphics (g, name, obj, &header))
            return;
    }

    // Headers of other tables keep the framework's look.
    if (scriptedLafIsScriptTable (header))
        ScriptTableListBoxModel::drawDefaultTableHeaderBackground (g, header);
    else
        GlobalKobuLookAndFeel::drawTableHeaderBackground (g, header);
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
        obj->setProperty (scriptedLafName ("columnIndex"), columnId);
        obj->setProperty (scriptedLafName ("hover"), isMouseOver);
        obj->setProperty (scriptedLafName ("down"), isMouseDown);
        obj->setProperty (scriptedLafName ("sortColumnId"), d.sortColumnId);
        obj->setProperty (scriptedLafName ("sortForwards"), d.sortForwards);
        obj->setProperty (scriptedLafName ("area"), scriptedLafSizeArea (width, height));

        if (callWithGraphics (g, name, obj, &header))
            return;
    }

    if (scriptedLafIsScriptTable (header))
        ScriptTableListBoxModel::drawDefaultTableHeaderColumn (g, header, columnName, columnId, width, height);
    else
        GlobalKobuLookAndFeel::drawTableHeaderColumn (g, header, columnName, columnId, width, height, isMouseOver, isMouseDown, columnFlags);
}

} // namespace kobu::ScriptingObjects
