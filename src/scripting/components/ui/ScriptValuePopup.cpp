/*
 * Shows a component's current value in a small floating label. refreshText() fetches the text from
 * the wrapper, sizes the popup and records in styleSheetDrawn whether a style sheet look or the
 * plain properties decide its appearance. paint() follows that choice but looks the look up again,
 * as no pointer to it is kept between calls. The plain drawing takes font, margin and border from
 * the holder's properties, and its colours too until setColours() replaces them.
 */
#include "scripting/components/ui/ScriptValuePopup.h"

#include "scripting/laf/ui/ScriptedLookAndFeelLafBase.h"

#include <cmath>

namespace kobu
{

//==============================================================================
ScriptCreatedComponentWrapper::ValuePopup::ValuePopup (ScriptCreatedComponentWrapper& parent)
    : parentWrapper (parent)
{
    // Lets the mouse reach whatever lies beneath the popup.
    setInterceptsMouseClicks (false, false);
    shadow = std::make_unique<juce::DropShadower> (juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x66), 5, {}));
    shadow->setOwner (this);
    startTimer (30);
}

ScriptCreatedComponentWrapper::ValuePopup::~ValuePopup()
{
    // Timer and shadower both refer to this component, so they go while it is still whole.
    stopTimer();
    shadow.reset();
}

ScriptCreatedComponentWrapper::ValuePopup::Properties* ScriptCreatedComponentWrapper::ValuePopup::getProperties() const
{
    return parentWrapper.getHolder().getValuePopupProperties();
}

// Replaces all four colours together; the border colour stands in for the "bgColour" property.
void ScriptCreatedComponentWrapper::ValuePopup::setColours (juce::Colour item, juce::Colour item2, juce::Colour t, juce::Colour border)
{
    hasOwnColours = true;
    itemColour = item;
    itemColour2 = item2;
    textColour = t;
    borderColour = border;
    repaint();
}

// Sets the widget even when it returns null, so callers may use the widget only together with a
// non-null look. The component's own look is tried first, then the sheet look that a scripted one
// hands out.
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

        // An empty size means the sheet doesn't draw this popup, and the plain path below takes
        // over.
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

    // Unchanged text ends here, which spares a resize and repaint on each refresh.
    if (p == nullptr || newText == text)
        return;

    text = newText;

    // The margin and the font height count in whole pixels: a margin of 2.7 adds 4 pixels on
    // each axis, a font of 14.5 counts as 14.
    const auto margin = (int) p->getFloat ("margin");
    // A text 31.2 wide with margin 2.7 and font height 14.5 gives 32 + 4 + 5 = 41 by 4 + 14 = 18.
    const auto w = (int) std::ceil (p->getTextWidth (text)) + 2 * margin + 5;
    const auto h = 2 * margin + (int) p->font.getHeight();

    setSize (w, h);
    repaint();
}

void ScriptCreatedComponentWrapper::ValuePopup::paint (juce::Graphics& g)
{
    juce::Component* widget = nullptr;

    // The flag is checked as well, because the popup has the sheet's size only after refreshText()
    // took that path.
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

    // The outline is stroked centred on its path, so insetting by half the border keeps it inside:
    // a border of 2 on 40 x 20 gives 38 x 18 at (1, 1). The clamp keeps a border wider than the
    // popup from producing a negative size.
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
