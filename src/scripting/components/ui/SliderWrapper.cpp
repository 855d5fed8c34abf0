#include "scripting/components/ui/SliderWrapper.h"

#include "scripting/components/ui/CommonWidgetProperties.h"
#include "scripting/components/ui/ScriptValuePopup.h"
#include "frontend/controller/MainController.h"
#include "update/threading/LockHelpers.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/laf/FilmstripLookAndFeel.h"
#include "ui/widgets/KoSlider.h"
#include "ui/widgets/ModifierBits.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <array>
#include <cmath>

namespace kobu::ScriptCreatedComponentWrappers
{

namespace sliderWrapperHelpers
{
    /** The framework colour ids that the look-and-feels read. */
    enum FrameworkColourIds
    {
        bgColourId = (int) 0xff123535,
        itemColourId = (int) 0xff123533,
        itemColour2Id = (int) 0xff123534,
        textColourId = (int) 0xff123536
    };

    /** The name under which juce::Component keeps the colour of an id among its properties,
        asked of JUCE itself: Component::setColour() looks the name up in the identifier pool
        on every call, and the knobs set their colours many times while an editor is built.
    */
    juce::Identifier makeColourPropertyName (int colourId)
    {
        juce::Component probe;
        probe.setColour (colourId, juce::Colours::black);
        jassert (probe.getProperties().size() == 1);
        return probe.getProperties().getName (0);
    }

    /** A colour id of the knob and the script property that gives it. */
    struct ColourSource
    {
        int colourId;
        int propertyIndex;
        juce::Identifier name;
    };

    /** The eight colours a knob takes from its script component, their names made once. */
    const std::array<ColourSource, 8>& getColourSources()
    {
        using ScriptComponent = ScriptingApi::Content::ScriptComponent;

        static const std::array<ColourSource, 8> sources = []
        {
            std::array<ColourSource, 8> s { { { juce::Slider::backgroundColourId,   ScriptComponent::bgColour, {} },
                                              { juce::Slider::thumbColourId,        ScriptComponent::itemColour, {} },
                                              { juce::Slider::trackColourId,        ScriptComponent::itemColour2, {} },
                                              { juce::Slider::textBoxTextColourId,  ScriptComponent::textColour, {} },
                                              { bgColourId,                         ScriptComponent::bgColour, {} },
                                              { itemColourId,                       ScriptComponent::itemColour, {} },
                                              { itemColour2Id,                      ScriptComponent::itemColour2, {} },
                                              { textColourId,                       ScriptComponent::textColour, {} } } };

            for (auto& source : s)
                source.name = makeColourPropertyName (source.colourId);

            return s;
        }();

        return sources;
    }

    bool isLinearStyle (const juce::String& styleName)
    {
        return styleName == "Horizontal" || styleName == "Vertical";
    }

    /** The value of an action in the modifiers object: an array gives up to three codes, any
        other value one.
    */
    void readCodes (const juce::var& setting, int64_t (&codes)[3])
    {
        codes[0] = codes[1] = codes[2] = 0;

        if (auto* a = setting.getArray())
        {
            for (int i = 0; i < juce::jmin (3, a->size()); ++i)
                codes[i] = (int64_t) (int) a->getReference (i);

            return;
        }

        codes[0] = (int64_t) (int) setting;
    }
}

//==============================================================================
SliderWrapper::SliderWrapper (Holder& holder, int index)
    : ScriptCreatedComponentWrapper (holder, index)
{
    auto* ss = getScriptSlider();
    const auto name = ss != nullptr ? ss->getName().toString() : juce::String();

    // JUCE's slider makes its text box again on each colour, style or look-and-feel change, and
    // the build below makes many of them: the knob of a script component is made without a text
    // box, and the box is made once, when the style properties choose it (or, when none does,
    // as JUCE's default box: left, editable, 80 x 20).
    auto s = std::make_unique<KoSlider> (name, ss == nullptr);
    s->addListener (this);

    if (ss != nullptr)
    {
        s->setValue ((double) ss->getValue(), juce::dontSendNotification);
        s->setValueTextSource (ss->getValueTextSource());
    }

    s->setup (getProcessor(), index, name);

    // A knob of a script draws with the look of the interface that shows it (the content's,
    // with the script's global font), not the instance's global look that the binding gives a
    // framework slider; a filmstrip or the script's own look-and-feel replaces it later.
    s->setLookAndFeel (nullptr);

    widget = std::move (s);
    applyModifierSettings();
    updateModulationQuery();

    textBoxStyleChosen = false;
    coloursSetUp = false;
    settingUpFromProperties = ss != nullptr && ! ss->getFilmstripImage();
    applyAllProperties();
    settingUpFromProperties = false;

    // The range, style and text box follow in completeWidget(), from the whole set of
    // properties once the wrapper hears of their changes: a full update here too would set
    // them all a second time (each range and style change redoes the knob's text).
}

void SliderWrapper::completeWidget()
{
    auto* s = getSlider();

    if (s == nullptr)
        return;

    updateWidget();

    if (! textBoxStyleChosen)
        s->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);   // JUCE's default box

    s->updateValue (juce::dontSendNotification);

    // The component's own value has the last word, as in every full update.
    if (auto* ss = getScriptSlider())
    {
        s->setValue ((double) ss->getValue(), juce::dontSendNotification);

        juce::MouseCursor cursor;

        if (findInheritedMouseCursor (ss, cursor))
            s->setMouseCursor (cursor);
    }
}

SliderWrapper::~SliderWrapper()
{
    if (auto* s = getSlider())
    {
        s->removeListener (this);
        s->setLookAndFeel (nullptr);
    }

    cachedFilmstripText = {};
    filmstripLookAndFeel.reset();
}

void SliderWrapper::updateModulationQuery()
{
    auto* s = getSlider();
    auto* sp = dynamic_cast<ProcessorWithScriptingContent*> (getProcessor());

    // The display query that the slider's matrix connection (or its modulated parameter)
    // registered; none when it was removed.
    if (s != nullptr && sp != nullptr && s->getModUpdater() != nullptr)
        s->getModUpdater()->setUpdateFunction (sp->getModulationQueryFunction (getComponentIndex()));
}

KoSlider* SliderWrapper::getSlider() const noexcept
{
    return getWidgetAs<KoSlider>();
}

SliderWrapper::ScriptSlider* SliderWrapper::getScriptSlider() const noexcept
{
    return dynamic_cast<ScriptSlider*> (getScriptComponent());
}

//==============================================================================
void SliderWrapper::applyModifierSettings()
{
    auto* s = getSlider();
    auto* ss = getScriptSlider();

    if (s == nullptr || ss == nullptr)
        return;

    const auto settings = ss->getModifiers();

    if (settings.getDynamicObject() == nullptr)
        return;

    struct Entry { SliderWithShiftTextBox::Action action; const char* name; int64_t fallback; };

    static const Entry entries[] = { { SliderWithShiftTextBox::TextInput, "TextInput", 1 },
                                     { SliderWithShiftTextBox::ResetToDefault, "ResetToDefault", 516 },
                                     { SliderWithShiftTextBox::FineTune, "FineTune", 14 },
                                     { SliderWithShiftTextBox::ContextMenu, "ContextMenu", 32 },
                                     { SliderWithShiftTextBox::ScaleModulation, "ScaleModulation", 0 } };

    int64_t fineTune = 14;

    for (const auto& e : entries)
    {
        int64_t codes[3] = { e.fallback, 0, 0 };

        if (settings.hasProperty (e.name))
            sliderWrapperHelpers::readCodes (settings[e.name], codes);

        s->setModifiers (e.action, codes[0], codes[1], codes[2]);

        if (e.action == SliderWithShiftTextBox::FineTune)
            fineTune = codes[0];
    }

    const auto velocityBits = ModifierBits::toKeyFlags ((int) (fineTune & ~(int64_t) SliderWithShiftTextBox::DoubleClick));
    s->setVelocityModeParameters (1.0, 1, 0.0, true, (juce::ModifierKeys::Flags) velocityBits);
}

//==============================================================================
void SliderWrapper::updateWidget()
{
    auto* s = getSlider();
    auto* ss = getScriptSlider();

    if (s == nullptr || ss == nullptr)
        return;

    s->setUseUndoManagerForEvents ((bool) ss->getPropertyValueByIndex (ScriptComponent::useUndoManager));
    s->setTooltip (ss->getPropertyValueByIndex (ScriptComponent::tooltip).toString());
    s->setName (ss->getPropertyValueByIndex (ScriptComponent::text).toString());
    s->enableMacroControlledComponent ((bool) ss->getPropertyValueByIndex (ScriptComponent::enabled));

    updateSensitivity();
    updateFilmstrip();
    updateSliderRange();
    s->setValue ((double) ss->getValue(), juce::dontSendNotification);

    if (! ss->getFilmstripImage())
    {
        updateSliderStyle();
        updateColours();
    }

    s->repaint();
}

void SliderWrapper::updateWidgetProperty (int index, const juce::var& newValue)
{
    ScriptCreatedComponentWrapper::updateWidgetProperty (index, newValue);

    auto* s = getSlider();

    if (s == nullptr)
        return;

    // While a knob without a filmstrip is set up from all its properties, its range and style
    // are left to the updateWidget() that follows, which sets both from the whole set of
    // properties at once: set here, property by property, each would make JUCE build the knob's
    // text box again, several times per knob. (The colours are set here: the knob has no text
    // box yet, which updateWidget() makes, so that the colours no longer change it then.)
    if (settingUpFromProperties)
    {
        switch (index)
        {
            case ScriptComponent::min:
            case ScriptComponent::max:
            case ScriptComponent::defaultValue:
            case ScriptSlider::mode:
            case ScriptSlider::stepSize:
            case ScriptSlider::middlePosition:
            case ScriptSlider::suffix:
            case ScriptSlider::style:
                return;

            case ScriptSlider::dragDirection:
            case ScriptSlider::showTextBox:
            case ScriptSlider::scrollWheel:
                if (auto* ss = getScriptSlider())
                    s->setScrollWheelEnabled ((bool) ss->getPropertyValueByIndex (ScriptSlider::scrollWheel));

                return;

            // The colours are read from all four properties at once: the first of them sets
            // them, the other three would write the same again.
            case ScriptComponent::bgColour:
            case ScriptComponent::itemColour:
            case ScriptComponent::itemColour2:
            case ScriptComponent::textColour:
                if (! coloursSetUp)
                    updateColours();

                coloursSetUp = true;
                return;

            default:
                break;
        }
    }

    if (CommonWidgetProperties::apply (*s, index, newValue, [this] { updateColours(); }))
    {
        // The knob takes its enablement from the flag when it reads its value again.
        if (index == ScriptComponent::enabled)
            s->updateValue (juce::dontSendNotification);

        return;
    }

    switch (index)
    {
        case ScriptComponent::text:            s->setName (newValue.toString()); break;

        case ScriptComponent::min:
        case ScriptComponent::max:
        case ScriptComponent::defaultValue:
        case ScriptSlider::mode:
        case ScriptSlider::stepSize:
        case ScriptSlider::middlePosition:
        case ScriptSlider::suffix:
            updateSliderRange();
            break;

        // A filmstrip knob keeps the style and the missing text box of its strip, as a
        // build of the widget does: the properties after "filmstripImage" come later.
        case ScriptSlider::style:
            if (! hasFilmstrip())
                updateSliderStyle();

            break;

        case ScriptSlider::filmstripImage:
        case ScriptSlider::numStrips:
        case ScriptSlider::isVertical:
        case ScriptSlider::scaleFactor:
            updateFilmstrip();
            break;

        case ScriptSlider::mouseSensitivity:   updateSensitivity(); break;

        case ScriptSlider::dragDirection:
        case ScriptSlider::showTextBox:
        case ScriptSlider::scrollWheel:
            if (auto* ss = getScriptSlider())
                s->setScrollWheelEnabled ((bool) ss->getPropertyValueByIndex (ScriptSlider::scrollWheel));

            if (! hasFilmstrip())
                updateSliderStyle();

            break;

        case ScriptSlider::enableMidiLearn:    s->setMidiLearnEnabled ((bool) newValue); break;
        case ScriptSlider::sendValueOnDrag:    s->setChangeNotificationOnlyOnRelease (! (bool) newValue); break;
        case ScriptSlider::matrixTargetId:     updateModulationQuery(); updateModulationPopup(); break;

        default:
            break;
    }
}

void SliderWrapper::updateWidgetValue (const juce::var&)
{
    auto* s = getSlider();
    auto* ss = getScriptSlider();

    if (s == nullptr || ss == nullptr)
        return;

    s->updateValue (juce::dontSendNotification);

    const auto tooltip = ss->getPropertyValueByIndex (ScriptComponent::tooltip).toString();

    if (tooltip.contains ("{VALUE}"))
        s->setTooltip (tooltip.replace ("{VALUE}", s->getTextFromValue (s->getValue())));
}

//==============================================================================
void SliderWrapper::updateSensitivity()
{
    auto* s = getSlider();
    auto* ss = getScriptSlider();

    if (s == nullptr || ss == nullptr)
        return;

    const auto sensitivity = (double) ss->getPropertyValueByIndex (ScriptSlider::mouseSensitivity);

    if (sensitivity != 1.0 && std::isfinite (sensitivity))
        s->setMouseDragSensitivity (juce::jmax (1, (int) (sensitivity * 250.0)));
}

void SliderWrapper::updateSliderRange()
{
    auto* s = getSlider();
    auto* ss = getScriptSlider();

    if (s == nullptr || ss == nullptr)
        return;

    const auto minValue = (double) ss->getPropertyValueByIndex (ScriptComponent::min);
    const auto maxValue = (double) ss->getPropertyValueByIndex (ScriptComponent::max);
    const auto step = (double) ss->getPropertyValueByIndex (ScriptSlider::stepSize);
    const auto middle = (double) ss->getPropertyValueByIndex (ScriptSlider::middlePosition);
    const auto defaultValue = (double) ss->getPropertyValueByIndex (ScriptComponent::defaultValue);
    const auto modeIndex = ss->getModeIndex();

    if (modeIndex == KoSlider::TempoSync)
    {
        juce::NormalisableRange<double> r (juce::jmax (0.0, minValue), juce::jmin (18.0, maxValue), 1.0);
        s->setModeAndRange (KoSlider::TempoSync, r);
        return;
    }

    const auto finite = std::isfinite (minValue) && std::isfinite (maxValue) && std::isfinite (step);

    if (! finite || minValue < -10000000.0 || minValue >= maxValue || step < 0.0 || maxValue > 10000000.0)
    {
        s->setModeAndRange (KoSlider::Linear, juce::NormalisableRange<double> (0.0, 1.0, 0.0, 1.0));
        s->enableMacroControlledComponent (false);
        s->setEnabled (false);
    }
    else
    {
        juce::NormalisableRange<double> r (minValue, maxValue, step, 1.0);

        if (minValue < middle && middle < juce::jmax (maxValue, minValue))
            r.setSkewForCentre (middle);

        s->setModeAndRange (modeIndex, r);

        if (modeIndex == KoSlider::Linear)
        {
            const auto suffix = ss->getPropertyValueByIndex (ScriptSlider::suffix).toString();

            if (suffix != s->getTextValueSuffix())
                s->setTextValueSuffix (suffix);
        }
    }

    if (minValue <= defaultValue && defaultValue <= maxValue)
        s->setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys());
    else
        s->setDoubleClickReturnValue (false, 0.0);
}

void SliderWrapper::updateSliderStyle()
{
    auto* s = getSlider();
    auto* ss = getScriptSlider();

    if (s == nullptr || ss == nullptr)
        return;

    const auto styleName = ss->getPropertyValueByIndex (ScriptSlider::style).toString();
    auto newStyle = (juce::Slider::SliderStyle) ss->getStyleId();

    if (ss->getStyleId() == ScriptSlider::rotaryHorizontalVerticalDragStyle)
    {
        const auto direction = ss->getPropertyValueByIndex (ScriptSlider::dragDirection).toString();

        if (direction == "Horizontal")
            newStyle = juce::Slider::RotaryHorizontalDrag;
        else if (direction == "Vertical")
            newStyle = juce::Slider::RotaryVerticalDrag;
        else
            newStyle = juce::Slider::RotaryHorizontalVerticalDrag;
    }

    if (s->getSliderStyle() != newStyle)
    {
        s->setSliderStyle (newStyle);
        s->repaint();
    }

    // The ".linear-slider" class, kept beside the other classes of the widget.
    {
        using namespace simple_css;
        auto classes = getClassSelectorsFromComponent (s);
        const Selector linear (".linear-slider");

        for (int i = classes.size(); --i >= 0;)
            if (classes.getReference (i).toString() == linear.toString())
                classes.remove (i);

        if (sliderWrapperHelpers::isLinearStyle (styleName))
            classes.add (linear);

        setComponentClasses (s, classes, false);
    }

    const auto showTextBox = (bool) ss->getPropertyValueByIndex (ScriptSlider::showTextBox);
    s->setTextInputEnabled (true);
    textBoxStyleChosen = true;

    if (showTextBox)
    {
        s->setTextBoxStyle (juce::Slider::TextBoxAbove, false, s->getWidth(), s->getHeight());
    }
    else
    {
        s->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        s->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    }

    if (sliderWrapperHelpers::isLinearStyle (styleName))
        s->setTextInputEnabled (! showTextBox);
}

void SliderWrapper::updateColours()
{
    auto* s = getSlider();
    auto* ss = getScriptSlider();

    if (s == nullptr || ss == nullptr)
        return;

    // Each colour set on a juce::Slider makes it build its text box again. The eight colours
    // are gathered on a plain component and copied over in one go, so that the slider hears
    // of them once, and not at all when none of them changed. They are written under the
    // names Component::setColour() would use, made once (see getColourSources()).
    juce::Component colours;
    auto& properties = colours.getProperties();

    for (const auto& source : sliderWrapperHelpers::getColourSources())
    {
        const juce::Colour c (getColourValueFromVar (ss->getPropertyValueByIndex (source.propertyIndex)));
        properties.set (source.name, (int) c.getARGB());
    }

    colours.copyAllExplicitColoursTo (*s);
}

bool SliderWrapper::hasFilmstrip() const
{
    auto* ss = getScriptSlider();

    if (ss == nullptr)
        return false;

    auto* image = ss->getFilmstripImage().getData();
    return image != nullptr && image->isValid();
}

void SliderWrapper::updateFilmstrip()
{
    auto* s = getSlider();
    auto* ss = getScriptSlider();

    if (s == nullptr || ss == nullptr)
        return;

    const auto& handle = ss->getFilmstripImage();
    auto* image = handle.getData();

    if (image == nullptr || ! image->isValid())
    {
        // The default skin (or a picture that cannot be loaded) takes a strip shown before
        // off the knob, which gets the look, style and text box of its properties again.
        if (filmstripLookAndFeel != nullptr)
        {
            if (&s->getLookAndFeel() == filmstripLookAndFeel.get())
                s->setLookAndFeel (nullptr);

            filmstripLookAndFeel.reset();
            cachedFilmstripText = {};
            updateLocalLookAndFeel();
            updateSliderStyle();
        }

        return;
    }

    const auto text = ss->getPropertyValueByIndex (ScriptSlider::filmstripImage).toString();
    const auto numStrips = (int) ss->getPropertyValueByIndex (ScriptSlider::numStrips);
    const auto scale = (double) ss->getPropertyValueByIndex (ScriptSlider::scaleFactor);
    const auto vertical = (bool) ss->getPropertyValueByIndex (ScriptSlider::isVertical);

    if (text == cachedFilmstripText && numStrips == cachedNumStrips && scale == cachedScaleFactor
          && vertical == cachedIsVertical)
        return;

    cachedFilmstripText = text;
    cachedNumStrips = numStrips;
    cachedScaleFactor = scale;
    cachedIsVertical = vertical;

    auto laf = std::make_unique<FilmstripLookAndFeel>();
    laf->setFilmstripImage (*image, numStrips, vertical);
    laf->stripScale = (float) scale;

    s->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    textBoxStyleChosen = true;
    s->setLookAndFeel (laf.get());
    filmstripLookAndFeel = std::move (laf);
    s->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
}

//==============================================================================
juce::Point<int> SliderWrapper::getValuePopupLocation (juce::Rectangle<int> b) const
{
    auto* ss = getScriptSlider();
    auto* popup = getValuePopup();

    const auto pw = popup != nullptr ? popup->getWidth() : 0;
    const auto ph = popup != nullptr ? popup->getHeight() : 0;
    const auto where = ss != nullptr ? ss->getPropertyValueByIndex (ScriptSlider::showValuePopup).toString() : juce::String();

    if (where == "Above")   return { b.getX() + b.getWidth() / 2 - pw / 2, b.getY() - 25 };
    if (where == "Left")    return { b.getX() - pw - 10, b.getY() + b.getHeight() / 2 - ph / 2 };
    if (where == "Right")   return { b.getRight() + 10, b.getY() + b.getHeight() / 2 - ph / 2 };
    if (where == "No")      return {};

    const auto styleName = ss != nullptr ? ss->getPropertyValueByIndex (ScriptSlider::style).toString() : juce::String();
    return { b.getX() + b.getWidth() / 2 - pw / 2, b.getBottom() + (sliderWrapperHelpers::isLinearStyle (styleName) ? 10 : 0) };
}

juce::String SliderWrapper::getValuePopupText() const
{
    auto* s = getSlider();
    auto* ss = getScriptSlider();

    if (s == nullptr)
        return {};

    if (ss != nullptr)
    {
        // While the script thread is busy the popup keeps the text it showed last, and the
        // next refresh asks again.
        juce::var argument (s->getValue());
        const auto answer = callPopupTextFunction (ss->getValuePopupFunction(), &argument, 1);

        if (answer.called)
        {
            lastFunctionText = answer.text;
            return lastFunctionText;
        }

        if (answer.scriptBusy && lastFunctionText.isNotEmpty())
            return lastFunctionText;
    }

    return s->getTextFromValue (s->getValue());
}

void SliderWrapper::sliderDragStarted (juce::Slider*)
{
    auto* ss = getScriptSlider();

    if (ss == nullptr || widget == nullptr)
        return;

    if (ss->getPropertyValueByIndex (ScriptSlider::showValuePopup).toString() == "No")
        return;

    openValuePopup();

    if (auto* popup = getValuePopup())
    {
        const auto styleName = ss->getPropertyValueByIndex (ScriptSlider::style).toString();

        if (sliderWrapperHelpers::isLinearStyle (styleName))
        {
            popup->setColours (juce::Colour (0xff222222), juce::Colour (0xff111111), juce::Colour (0xffcccccc), juce::Colour (0xffcccccc));
        }
        else
        {
            auto colour = [ss] (int index) { return juce::Colour (getColourValueFromVar (ss->getPropertyValueByIndex (index))); };
            popup->setColours (colour (ScriptComponent::itemColour), colour (ScriptComponent::itemColour2),
                               colour (ScriptComponent::textColour), colour (ScriptComponent::bgColour));
        }
    }
}

void SliderWrapper::sliderDragEnded (juce::Slider*)
{
    getValuePopupHandler().startTimer (200);
}

} // namespace kobu::ScriptCreatedComponentWrappers
