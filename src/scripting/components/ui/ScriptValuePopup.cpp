#include "scripting/components/ui/ScriptValuePopup.h"

#include "frontend/controller/MainController.h"
#include "scripting/components/ui/ScriptContentComponent.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLafBase.h"

#include <cmath>

namespace kobu
{

//==============================================================================
ScriptCreatedComponentWrapper::ValuePopup::Properties::Properties (MainController* mc)
    : mainController (mc)
{
    for (const auto& id : getPropertyIds())
        values.set (id, getDefaultValue (id));

    restoreFromObject ({});
}

const juce::Array<juce::Identifier>& ScriptCreatedComponentWrapper::ValuePopup::Properties::getPropertyIds()
{
    static const juce::Array<juce::Identifier> ids { "fontName", "fontSize", "borderSize", "borderRadius", "margin",
                                                     "bgColour", "itemColour", "itemColour2", "textColour" };
    return ids;
}

juce::var ScriptCreatedComponentWrapper::ValuePopup::Properties::getDefaultValue (const juce::Identifier& id)
{
    static const juce::NamedValueSet defaults = []
    {
        juce::NamedValueSet d;
        d.set ("fontName", "Default");
        d.set ("fontSize", 14.0);
        d.set ("borderSize", 2.0);
        d.set ("borderRadius", 2.0);
        d.set ("margin", 3.0);
        d.set ("bgColour", (juce::int64) 0xFFFFFFFF);
        d.set ("itemColour", (juce::int64) 0xAA222222);
        d.set ("itemColour2", (juce::int64) 0xAA222222);
        d.set ("textColour", (juce::int64) 0xFFFFFFFF);
        return d;
    }();

    return defaults[id];
}

void ScriptCreatedComponentWrapper::ValuePopup::Properties::restoreFromObject (const juce::var& data)
{
    for (const auto& id : getPropertyIds())
        values.set (id, data.hasProperty (id) ? data[id] : getDefaultValue (id));

    const auto name = values["fontName"].toString();
    const auto size = getFloat ("fontSize");

    if (mainController != nullptr)
        font = mainController->getFontFromString (name, size).withHeight (size);
    else
        font = juce::Font (size);
}

juce::var ScriptCreatedComponentWrapper::ValuePopup::Properties::getProperty (const juce::Identifier& id) const
{
    return values[id];
}

float ScriptCreatedComponentWrapper::ValuePopup::Properties::getFloat (const juce::Identifier& id) const
{
    const auto v = (float) (double) values[id];
    return std::isfinite (v) ? v : 0.0f;
}

juce::Colour ScriptCreatedComponentWrapper::ValuePopup::Properties::getColour (const juce::Identifier& id) const
{
    return juce::Colour (getColourValueFromVar (values[id]));
}

juce::Rectangle<float> ScriptCreatedComponentWrapper::ValuePopup::Properties::getGeometry() const
{
    return { getFloat ("borderRadius"), getFloat ("borderSize"), getFloat ("margin"), 0.0f };
}

float ScriptCreatedComponentWrapper::ValuePopup::Properties::getTextWidth (const juce::String& t) const
{
    const auto name = values["fontName"].toString();

    if (mainController != nullptr && name != "Default" && mainController->findCustomTypeface (name) != nullptr)
        return mainController->getStringWidth (t, name, font.getHeight());

    return font.getStringWidthFloat (t);
}

//==============================================================================
ScriptCreatedComponentWrapper::ValuePopup::ValuePopup (ScriptCreatedComponentWrapper& parent)
    : parentWrapper (parent)
{
    setInterceptsMouseClicks (false, false);
    shadow = std::make_unique<juce::DropShadower> (juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x66), 5, {}));
    shadow->setOwner (this);
    startTimer (30);
}

ScriptCreatedComponentWrapper::ValuePopup::~ValuePopup()
{
    stopTimer();
    shadow.reset();
}

ScriptCreatedComponentWrapper::ValuePopup::Properties* ScriptCreatedComponentWrapper::ValuePopup::getProperties() const
{
    return parentWrapper.getContentComponent().getValuePopupProperties();
}

void ScriptCreatedComponentWrapper::ValuePopup::setColours (juce::Colour item, juce::Colour item2, juce::Colour t, juce::Colour border)
{
    hasOwnColours = true;
    itemColour = item;
    itemColour2 = item2;
    textColour = t;
    borderColour = border;
    repaint();
}

ScriptCreatedComponentWrapper::ValuePopup::StyleSheetLook* ScriptCreatedComponentWrapper::ValuePopup::getStyleSheetLook (juce::Component*& widget) const
{
    widget = parentWrapper.getComponent();

    if (widget == nullptr)
        return nullptr;

    auto& laf = widget->getLookAndFeel();

    if (auto* look = dynamic_cast<StyleSheetLook*> (&laf))
        return look;

    // A look that draws with script functions and a style sheet hands its sheet's look out.
    if (auto* scripted = dynamic_cast<ScriptingObjects::ScriptedLookAndFeel::LafBase*> (&laf))
        if (auto* sheetLaf = scripted->getStyleSheetLookAndFeel(); sheetLaf != nullptr && sheetLaf != &laf)
            return dynamic_cast<StyleSheetLook*> (sheetLaf);

    return nullptr;
}

void ScriptCreatedComponentWrapper::ValuePopup::refreshText()
{
    const auto newText = parentWrapper.getValuePopupText();

    juce::Component* widget = nullptr;

    if (auto* look = getStyleSheetLook (widget))
    {
        // The sheet may size the popup by more than its text: it is asked on every refresh.
        const auto size = look->getValuePopupSize (*widget, newText);

        if (size.x > 0 && size.y > 0)
        {
            styleSheetDrawn = true;
            shadow.reset();
            text = newText;
            setSize (size.x, size.y);
            repaint();
            return;
        }
    }

    styleSheetDrawn = false;
    auto* p = getProperties();

    if (p == nullptr || newText == text)
        return;

    text = newText;

    const auto margin = (int) p->getFloat ("margin");
    const auto w = (int) std::ceil (p->getTextWidth (text)) + 2 * margin + 5;
    const auto h = 2 * margin + (int) p->font.getHeight();

    setSize (w, h);
    repaint();
}

void ScriptCreatedComponentWrapper::ValuePopup::paint (juce::Graphics& g)
{
    juce::Component* widget = nullptr;

    if (auto* look = getStyleSheetLook (widget); look != nullptr && styleSheetDrawn)
    {
        look->drawValuePopup (g, *this, *widget, text);
        return;
    }

    auto* p = getProperties();

    if (p == nullptr)
        return;

    const auto r = p->getFloat ("borderRadius");
    const auto b = p->getFloat ("borderSize");

    const auto top = hasOwnColours ? itemColour : p->getColour ("itemColour");
    const auto bottom = hasOwnColours ? itemColour2 : p->getColour ("itemColour2");
    const auto border = hasOwnColours ? borderColour : p->getColour ("bgColour");
    const auto textC = hasOwnColours ? textColour : p->getColour ("textColour");

    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, (float) getHeight(), false));

    const juce::Rectangle<float> area (b * 0.5f, b * 0.5f, juce::jmax (0.0f, (float) getWidth() - b), juce::jmax (0.0f, (float) getHeight() - b));
    g.fillRoundedRectangle (area, r);

    if (b > 0.0f)
    {
        g.setColour (border);
        g.drawRoundedRectangle (area, r, b);
    }

    g.setColour (textC);
    g.setFont (p->font);
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}

} // namespace kobu
