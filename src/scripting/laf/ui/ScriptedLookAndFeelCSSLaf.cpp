/*
 * Draws the widgets of a scripted look and feel from CSS, with built-in drawing as the fallback in
 * many methods. The constructor parses the object's text, registers the sheets for its widget in
 * the root's shared collection and then starts three tree listeners. These write changed
 * properties into the widget's sheet as variables and ask for a repaint. The draw methods look the
 * sheet up again, add values of their own such as paths, positions and colours, and let a Renderer
 * paint. Variables stay in the sheet between calls, so each has to be set before the drawing that
 * reads it.
 */
#include "scripting/laf/ui/ScriptedLookAndFeelCSSLaf.h"

#include "complexdata/ValueToTextConverter.h"
#include "complexdata/ui/MultiChannelAudioBufferDisplay.h"
#include "frontend/controller/MainController.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/FlexboxComponent.h"
#include "ui/css/Parser.h"
#include "ui/css/Renderer.h"

#include <cmath>

namespace kobu::ScriptingObjects
{

using simple_css::PseudoClassType;
using simple_css::PseudoElementType;
using simple_css::PseudoState;
using simple_css::Renderer;
using simple_css::Selector;
using simple_css::SelectorType;
using simple_css::StyleSheet;

namespace cssLafHelpers
{
    // The cast shifts nothing. Results are joined with | into one state, which relies on the
    // enumerators being separate single bits.
    constexpr int bit (PseudoClassType t) noexcept          { return (int) t; }

    /** Parses the object's CSS; an empty collection when there is none. A text with an error
        keeps the rules before it: one typo does not take the whole look away.
    */
    StyleSheet::Collection parseObjectSheets (ScriptedLookAndFeel* object)
    {
        if (object == nullptr || object->getStyleSheetCode().isEmpty())
            return {};

        simple_css::Parser parser (object->getStyleSheetCode());
        parser.parse();
        return parser.createStyleSheets();
    }

    /** The sorted, trimmed selector texts of the component: "#id" and the class pieces. */
    juce::StringArray buildSelectorList (const juce::ValueTree& dataTree, const juce::ValueTree& styleSheetProperties)
    {
        // An id "Knob1" or "#Knob1" with the class text "red big red" gives "#Knob1", "big",
        // "red".
        juce::StringArray list;

        auto id = dataTree[juce::Identifier ("id")].toString();

        if (id.startsWithChar ('#'))
            id = id.substring (1);

        list.add ("#" + id);
        list.addTokens (styleSheetProperties[juce::Identifier ("class")].toString(), " ", "");

        list.sort (false);
        // Trimming goes before the duplicate pass, so that two pieces that differ only in
        // surrounding white space count as one. Double spaces in the class text leave empty
        // tokens, which the last pass removes.
        list.trim();
        list.removeDuplicates (false);
        list.removeEmptyStrings (true);

        // "#" alone is an id selector without a name: no id.
        list.removeString ("#");
        return list;
    }

    /** Drops the registrations of components that no longer exist. */
    void dropDeadScopes (StyleSheet::Collection& css)
    {
        // Both loops run backwards, so that a removal does not shift an entry that is still to be
        // visited.
        for (int i = css.scopedLists.size(); --i >= 0;)
            if (css.scopedLists.getReference (i).first.get() == nullptr)
                css.scopedLists.remove (i);

        for (int i = css.componentTexts.size(); --i >= 0;)
            if (css.componentTexts.getReference (i).first.get() == nullptr)
                css.componentTexts.remove (i);
    }

    // Keeps at most one name per component: an existing entry is overwritten, or removed when the
    // new name is empty. The loop returns right after the removal, so it never goes on over a list
    // that has just shifted. An empty name for an unknown component adds nothing.
    void setStyleSheetName (StyleSheet::Collection& css, juce::Component* c, const juce::String& name)
    {
        for (int i = 0; i < css.componentTexts.size(); ++i)
        {
            if (css.componentTexts.getReference (i).first.get() == c)
            {
                if (name.isEmpty())
                    css.componentTexts.remove (i);
                else
                    css.componentTexts.getReference (i).second = name;

                return;
            }
        }

        if (name.isNotEmpty())
            css.componentTexts.add ({ c, name });
    }

    /** "#AARRGGBB" of a colour value as scripts write it (a number, "0x..." or decimal text). */
    juce::String colourText (const juce::var& value)
    {
        // The flag keeps the alpha digits, which come first: 0x80336699 becomes "#80336699".
        return "#" + juce::Colour (getColourValueFromVar (value)).toDisplayString (true);
    }

    /** The justification of a text box: the sheet's own text alignment, horizontally centred
        when it sets no "text-align" and vertically centred when it sets no "vertical-align".
    */
    juce::Justification getLabelJustification (StyleSheet::Ptr sheet)
    {
        // Asks for the plain state, so hovering or pressing does not move the text.
        return sheet->getJustification (PseudoState (0), juce::Justification::horizontallyCentred);
    }
} // namespace cssLafHelpers

//==============================================================================
ScriptedLookAndFeel::CSSLaf::CSSLaf (ScriptedLookAndFeel* object, simple_css::CSSRootComponent* styleSheetRoot,
                                    juce::Component* widget, const juce::ValueTree& data,
                                    const juce::ValueTree& sheetProperties)
    : simple_css::StyleSheetLookAndFeel (*styleSheetRoot),
      parent (object),
      component (widget),
      dataTree (data),
      styleSheetProperties (sheetProperties)
{
    using namespace cssLafHelpers;

    auto& css = root.css;

    // "css" is a reference to the root's collection, so this flag and the additions below are also
    // seen by the other components that use the same root.
    css.scopedOnly = true;

    // The at-rules run before the sheets are registered: the fonts of "@font-face" rules must
    // be known when the component's sheet is built.
    auto objectSheets = parseObjectSheets (object);
    objectSheets.performAtRules (this);

    // Widgets under one root can bring the same sheet text, so a font that is already in the
    // collection is not added again.
    for (const auto& font : objectSheets.customFonts)
        if (! css.customFonts.contains (font))
            css.customFonts.add (font);

    // The collection belongs to the root and can outlive its widgets, so entries of deleted ones
    // are cleared out before a new one is added.
    dropDeadScopes (css);
    css.addCollectionForComponent (widget, objectSheets);
    setStyleSheetName (css, widget, object != nullptr ? object->getStyleSheetName() : juce::String());

    // The selectors have to be on the widget before the sheet is looked up, and the cache is
    // cleared in between, so that the lookup below does not return a result found for the earlier
    // selectors or sheets.
    simple_css::setComponentSelectors (widget, buildSelectorList (dataTree, styleSheetProperties));
    css.clearCache (widget);

    auto sheet = css.getForComponent (widget);

    // Without a matching sheet the constructor ends here: the cursor stays as it is and no
    // listener is started.
    if (sheet == nullptr)
        return;

    css.setAnimator (&root.animator);

    // The normal cursor counts as "not set", so a sheet without a cursor rule leaves the one the
    // widget already has.
    if (const auto cursor = simple_css::FlexboxComponent::getCursorFromSheet (sheet);
        cursor != juce::MouseCursor (juce::MouseCursor::NormalCursor))
        widget->setMouseCursor (cursor);

    const auto lafProperties = object != nullptr ? object->getAdditionalProperties() : juce::ValueTree();

    // The widget's own properties come second and so win over a property of the same name from the
    // look and feel object. An invalid tree has no properties and adds nothing.
    for (const auto& tree : { lafProperties, styleSheetProperties })
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            sheet->setPropertyVariable (name, tree[name].toString());
        }

    // The callbacks run asynchronously and may come after the widget is deleted. They capture a
    // safe pointer by value and not "this", and the static handlers they call check it first.
    const auto safeComponent = component;

    lafPropertyListener.setCallback (lafProperties, {}, valuetree::AsyncMode::Asynchronously,
                                     [safeComponent] (const juce::Identifier& id, const juce::var& v)
                                     { propertyChanged (safeComponent, id, v); });

    styleSheetPropertyListener.setCallback (styleSheetProperties, {}, valuetree::AsyncMode::Asynchronously,
                                            [safeComponent] (const juce::Identifier& id, const juce::var& v)
                                            { propertyChanged (safeComponent, id, v); });

    // These four go to colourChanged() and not to propertyChanged(), because the tree holds
    // colours in the forms scripts write, which have to become colour text before a sheet can use
    // them.
    colourListener.setCallback (dataTree, { "bgColour", "itemColour", "itemColour2", "textColour" },
                                valuetree::AsyncMode::Asynchronously,
                                [safeComponent] (const juce::Identifier& id, const juce::var& v)
                                { colourChanged (safeComponent, id, v); });
}

ScriptedLookAndFeel::CSSLaf::~CSSLaf()
{
    // The listeners are stopped here, before the members and the base class are destroyed.
    styleSheetPropertyListener.cancel();
    lafPropertyListener.cancel();
    colourListener.cancel();
}

ScriptedLookAndFeel* ScriptedLookAndFeel::CSSLaf::get()
{
    return parent.get();
}

juce::Font ScriptedLookAndFeel::CSSLaf::loadFont (const juce::String& fontName, const juce::String&)
{
    if (auto* object = parent.get())
        if (auto* mc = object->getMainController())
        {
            // The controller's lookup by name is the first try. The loop is the second and
            // compares the name that each typeface carries itself; the first match wins.
            if (auto typeface = mc->findCustomTypeface (fontName))
                return juce::Font (typeface);

            for (const auto& entry : mc->getCustomTypefaces())
                if (entry.typeface != nullptr && entry.typeface->getName() == fontName)
                    return juce::Font (entry.typeface);
        }

    // A default JUCE font is the answer when the object is gone or neither search finds the name.
    return {};
}

juce::String ScriptedLookAndFeel::CSSLaf::importStyleSheet (const juce::String&)
{
    return {};
}

juce::Image ScriptedLookAndFeel::CSSLaf::loadImage (const juce::String&)
{
    return {};
}

//==============================================================================
void ScriptedLookAndFeel::CSSLaf::propertyChanged (juce::Component::SafePointer<juce::Component> c,
                                                   const juce::Identifier& id, const juce::var& value)
{
    // Nothing found at construction is reused, since the call arrives later: the widget may be
    // gone, and its root and sheet are looked up anew. If one of them is missing, the change is
    // dropped.
    auto* widget = c.getComponent();

    if (widget == nullptr)
        return;

    auto* cssRoot = simple_css::CSSRootComponent::find (widget);

    if (cssRoot == nullptr)
        return;

    auto sheet = cssRoot->css.getForComponent (widget);

    if (sheet == nullptr)
        return;

    // A new class can select different rules, so it needs another sheet and not just another
    // variable. "big red" is stored on the widget as the two values "big" and "red"; an empty text
    // stores an empty array, which takes the classes away.
    if (id == juce::Identifier ("class"))
    {
        juce::StringArray pieces;

        if (const auto text = value.toString(); text.isNotEmpty())
            pieces.addTokens (text, " ", "");

        juce::Array<juce::var> classes;

        for (const auto& p : pieces)
            classes.add (p);

        widget->getProperties().set (simple_css::ComponentPropertyIds::class_, classes);
        // "sheet" still holds the old sheet after the cache is cleared. The new one is built from
        // the rules, so the variables set so far are carried over to it.
        cssRoot->css.clearCache (widget);

        if (auto newSheet = cssRoot->css.getForComponent (widget))
            copyVariables (sheet, newSheet);
    }
    else
    {
        // Each other property becomes a CSS variable under its own name: a property "gap" of 4 is
        // read as var(--gap) with the text "4".
        sheet->setPropertyVariable (id, value.toString());
    }

    widget->repaint();
}

void ScriptedLookAndFeel::CSSLaf::colourChanged (juce::Component::SafePointer<juce::Component> c,
                                                 const juce::Identifier& id, const juce::var& value)
{
    auto* widget = c.getComponent();

    if (widget == nullptr)
        return;

    // Has the same late-call rules as propertyChanged(), but turns the value into colour text
    // first and passes the result on to the sheets of inner parts.
    const auto text = cssLafHelpers::colourText (value);
    auto* cssRoot = simple_css::CSSRootComponent::find (widget);

    if (cssRoot == nullptr)
        return;

    auto sheet = cssRoot->css.getForComponent (widget);

    if (sheet == nullptr)
        return;

    sheet->setPropertyVariable (id, text);

    // Sliders in a pack are drawn from sheets of their own, which hold their own variables;
    // without this copy they would keep the old colour until drawLinearSlider() copies it at their
    // next paint.
    if (dynamic_cast<SliderPack*> (widget) != nullptr)
        copySliderPackVariables (*cssRoot, *widget);

    // Rows and scrollbars are looked up by element type on the list box itself, not through child
    // components, so that their rules see the list's colours as well.
    if (dynamic_cast<juce::ListBox*> (widget) != nullptr)
        for (auto type : { simple_css::ElementType::TableRow, simple_css::ElementType::Scrollbar })
            if (auto target = cssRoot->css.getForComponentAndSelector (widget, Selector (type)))
                copyVariables (sheet, target);

    widget->repaint();
}

//==============================================================================
void ScriptedLookAndFeel::CSSLaf::setColourVariable (StyleSheet::Ptr sheet, const juce::Identifier& name,
                                                     juce::Component& c, int colourId)
{
    // A colour set on the component as 0xFF112233 gives the text "0xFF112233". One that was not
    // set gives "transparent", where findColour() alone would return a default of the look and
    // feel and a rule would paint a colour nobody chose.
    if (sheet == nullptr)
        return;

    // isColourSpecified() reads the component's own "jcclr_<id>" property, never a parent's.
    const auto value = c.isColourSpecified (colourId)
                           ? "0x" + c.findColour (colourId, false).toDisplayString (true)
                           : juce::String ("transparent");

    sheet->setPropertyVariable (name, value);
}

void ScriptedLookAndFeel::CSSLaf::setColourVariables (StyleSheet::Ptr sheet, juce::Component& c)
{
    // The ids do not follow the order of the names: itemColour takes 0x402 and itemColour2 takes
    // 0x401. Putting them in numeric order would exchange the two colours in each rule that reads
    // them.
    setColourVariable (sheet, "bgColour", c, 0x400);
    setColourVariable (sheet, "itemColour", c, 0x402);
    setColourVariable (sheet, "itemColour2", c, 0x401);
    setColourVariable (sheet, "textColour", c, 0x403);
}

void ScriptedLookAndFeel::CSSLaf::setPathVariable (StyleSheet::Ptr sheet, const juce::Path& p, const juce::Identifier& name)
{
    if (sheet == nullptr)
        return;

    // A variable holds text, so the path is written in JUCE's binary path format and then encoded.
    // 256 is only the starting size of the buffer, which grows with the path.
    juce::MemoryOutputStream out (256);
    p.writePathToStream (out);

    const juce::MemoryBlock data (out.getData(), out.getDataSize());
    // MemoryBlock uses a Base64 form of its own, with the size in front, so a reader needs
    // fromBase64Encoding() of the same class and not a standard decoder.
    sheet->setPropertyVariable (name, data.toBase64Encoding());
}

void ScriptedLookAndFeel::CSSLaf::copyVariables (StyleSheet::Ptr source, StyleSheet::Ptr target)
{
    // Copying a sheet to itself is skipped. This happens when a lookup returns the same sheet
    // again, for example after a class change that altered nothing.
    if (source == nullptr || target == nullptr || source == target || source->varProperties == nullptr)
        return;

    const auto& from = source->varProperties->getProperties();

    if (from.isEmpty())
        return;

    // A target without variables gets an object of its own with the same content. Sharing the
    // pointer instead would let a value set for one slider show up in the pack and its other
    // sliders.
    if (target->varProperties == nullptr || target->varProperties->getProperties().isEmpty())
    {
        target->varProperties = new juce::DynamicObject (*source->varProperties);
        return;
    }

    // The source wins for equal names and the target keeps the rest: a=1, b=2 copied onto b=5, c=3
    // gives a=1, b=2, c=3. Callers therefore set values that belong to the target alone after the
    // copy.
    for (const auto& v : from)
        target->varProperties->setProperty (v.name, v.value);
}

void ScriptedLookAndFeel::CSSLaf::copySliderPackVariables (simple_css::CSSRootComponent& cssRoot, juce::Component& pack)
{
    // Reaches direct children only, and skips those without a sheet. A pack without a sheet has
    // nothing to hand on.
    auto packSheet = cssRoot.css.getForComponent (&pack);

    if (packSheet == nullptr)
        return;

    for (auto* child : pack.getChildren())
        if (auto childSheet = cssRoot.css.getForComponent (child))
            copyVariables (packSheet, childSheet);
}

// Places a box of the text's preferred size inside the component's margin area. In an area of 200
// x 100 at the origin, a centred text of 60 x 20 gets x = 70 and y = 40. A text wider than the
// area makes the free width negative: at 240 the centred box starts at -20. Left and top alignment
// need no branch, as the box starts there.
juce::Rectangle<float> ScriptedLookAndFeel::CSSLaf::getTextBoxForLabel (StyleSheet::Ptr sheet, juce::Component& c,
                                                                        const juce::String& text)
{
    const PseudoState plain (0);
    const auto [textWidth, textHeight] = sheet->getPreferredTextBounds (text, plain);
    const auto justification = cssLafHelpers::getLabelJustification (sheet);
    const auto frame = sheet->getArea (c.getLocalBounds().toFloat(), { "margin", plain });

    auto x = frame.getX();
    auto y = frame.getY();
    const auto freeWidth = frame.getWidth() - textWidth;
    const auto freeHeight = frame.getHeight() - textHeight;

    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x += freeWidth * 0.5f;
    else if (justification.testFlags (juce::Justification::right))
        x += freeWidth;

    if (justification.testFlags (juce::Justification::verticallyCentred))
        y += freeHeight * 0.5f;
    else if (justification.testFlags (juce::Justification::bottom))
        y += freeHeight;

    return { x, y, textWidth, textHeight };
}

// Returns false without drawing when there is no ".playhead" rule, which tells the caller to draw
// its own ruler.
bool ScriptedLookAndFeel::CSSLaf::drawCSSPlayhead (juce::Graphics& g, juce::Component& c, double position,
                                                   juce::Rectangle<float> area)
{
    auto sheet = root.css.getForComponentAndSelector (&c, Selector (SelectorType::Class, "playhead"));

    if (sheet == nullptr)
        return false;

    Renderer r (&c, &root.stateWatcher);
    // The position is written with four decimals, so 0.25 arrives as "0.2500". Both this and the
    // colours go in before drawBackground(), which reads them.
    sheet->setPropertyVariable ("playhead", juce::String (position, 4));
    setColourVariables (sheet, c);
    r.drawBackground (g, area, sheet);
    return true;
}

// "lookupComponent" is where the label rule is searched and "c" is where it is painted. False
// means that nothing was drawn and the caller has to draw the text itself.
bool ScriptedLookAndFeel::CSSLaf::drawCSSLabel (juce::Graphics& g, juce::Component& c, juce::Component& lookupComponent,
                                                const juce::String& text, bool fitToText)
{
    auto sheet = root.css.getForComponentAndSelector (&lookupComponent, Selector (simple_css::ElementType::Label));

    if (sheet == nullptr)
        return false;

    Renderer r (&c, &root.stateWatcher);
    juce::Rectangle<float> box;

    // Either the box fits the text, placed by the rule's alignment, or it covers the whole
    // component. The background is drawn first in both cases, as it would otherwise cover the
    // text.
    if (fitToText)
    {
        box = getTextBoxForLabel (sheet, c, text);
    }
    else
    {
        root.stateWatcher.checkChanges ({ &c }, sheet, 0);
        box = c.getLocalBounds().toFloat();
    }

    r.drawBackground (g, box, sheet);
    r.renderText (g, box, text, sheet);
    return true;
}

juce::String ScriptedLookAndFeel::CSSLaf::getFrequencyText (double frequency)
{
    return ValueToTextHelpers::frequencyToText (frequency);
}

juce::String ScriptedLookAndFeel::CSSLaf::getGainText (double gainDecibels)
{
    // Examples: -120 gives "-INF dB", -6.02 gives "-6.0 dB", 0 gives "+0.0 dB" and 18.4 gives "+18
    // dB". One decimal is shown below 18 and none from there on; the minus sign comes with the
    // number, so only the plus is added.
    if (gainDecibels <= -120.0)
        return "-INF dB";

    const auto number = gainDecibels < 18.0 ? juce::String (gainDecibels, 1)
                                            : juce::String (juce::roundToInt (gainDecibels));

    return (gainDecibels >= 0.0 ? "+" : "") + number + " dB";
}

// Shared by the table and filter methods: paints the component's sheet over its full bounds, with
// an optional path as a variable. False means that nothing was drawn, so that the caller can use
// its fallback.
bool ScriptedLookAndFeel::CSSLaf::paintComponentSheet (juce::Graphics& g, juce::Component& c, const juce::Path* path,
                                                       const juce::Identifier& pathVariable, bool spanComponent)
{
    auto sheet = root.css.getForComponent (&c);

    if (sheet == nullptr)
        return false;

    Renderer r (&c, &root.stateWatcher);
    root.stateWatcher.checkChanges ({ &c }, sheet, Renderer::getPseudoClassState (&c));

    // Without a path no path variable is touched, and one from an earlier call stays in the sheet.
    if (path != nullptr)
    {
        auto p = *path;

        if (spanComponent)
        {
            // The two corner points draw nothing but stretch the path's bounds to the whole
            // component. A curve between y = 20 and y = 60 in a component 100 high then has bounds
            // from 0 to 100, so that fitting the path by its bounds keeps the curve in place. The
            // copy above leaves the caller's path as it was.
            p.startNewSubPath (0.0f, 0.0f);
            p.startNewSubPath ((float) c.getWidth(), (float) c.getHeight());
        }

        setPathVariable (sheet, p, pathVariable);
    }

    r.drawBackground (g, c.getLocalBounds().toFloat(), sheet);
    return true;
}

//==============================================================================
void ScriptedLookAndFeel::CSSLaf::drawSliderPackBackground (juce::Graphics& g, SliderPack& pack)
{
    auto sheet = root.css.getForComponent (&pack);

    if (sheet == nullptr)
    {
        SliderPack::LookAndFeelMethods::drawSliderPackBackground (g, pack);
        return;
    }

    // The sliders are drawn by the ".packslider" rule (drawLinearSlider()), which sees the
    // pack's variables; the value text by the "label" rule, which also places the pack's
    // value-text area: a box for sixteen digits where the rule puts a text.
    if (auto* data = pack.getDataAs<SliderPackData>(); data != nullptr && data->getNumSliders() > 0)
    {
        if (auto label = root.css.getForComponentAndSelector (&pack, Selector (simple_css::ElementType::Label)))
        {
            // The label has a sheet of its own, so the pack's variables are copied in before the
            // box is measured with them.
            copyVariables (sheet, label);

            const auto box = getTextBoxForLabel (label, pack, "1234123412341234");

            // A box with an infinite or undefined coordinate cannot be rounded to an int, so the
            // pack then keeps the text area it has.
            if (box.isFinite())
                pack.setValueTextArea ({ juce::roundToInt (box.getX()), juce::roundToInt (box.getY()),
                                         juce::roundToInt (box.getWidth()), juce::roundToInt (box.getHeight()) });
        }
    }

    Renderer r (&pack, &root.stateWatcher);
    root.stateWatcher.checkChanges ({ &pack }, sheet, Renderer::getPseudoClassState (&pack));
    r.drawBackground (g, pack.getLocalBounds().toFloat(), sheet);
}

void ScriptedLookAndFeel::CSSLaf::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                    float sliderPos, float minSliderPos, float maxSliderPos,
                                                    juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Only a slider whose direct parent is a pack is drawn from a sheet here. Others, and packs'
    // sliders without a sheet, go to the base class.
    auto* pack = dynamic_cast<SliderPack*> (slider.getParentComponent());
    auto sheet = pack != nullptr ? root.css.getForComponent (&slider) : nullptr;

    if (sheet == nullptr)
    {
        StyleSheetLookAndFeel::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    // "pack" cannot be null from here on, because a sheet is looked up only when there is a pack.
    // The search turns the slider into its index, which the pack's methods below take.
    int index = 0;

    while (index < pack->getNumSliderChildren() && pack->getSliderChild (index) != &slider)
        ++index;

    // The pack's variables are copied before "value" and "flash" are set. The source wins in
    // copyVariables(), so a later copy could overwrite this slider's values with those of the
    // pack.
    if (auto packSheet = root.css.getForComponent (pack))
        copyVariables (packSheet, sheet);

    // The pack takes the mouse for its sliders: the one it edits is hovered and active.
    sheet->setPropertyVariable ("value", juce::String (pack->getShownProportion (index), 4));
    sheet->setPropertyVariable ("flash", juce::String (pack->getFlashIntensity (index), 4));

    const auto current = index == pack->getCurrentIndex();
    Renderer r (&slider, &root.stateWatcher);
    // The state is set by hand, since the slider itself does not get the mouse. With the mouse
    // down on slider 3, that slider alone is hovered and active, and its neighbours have state 0.
    r.forcePseudoClassState = true;
    r.pseudoClassState = (current && pack->isMouseOverOrDragging (true) ? cssLafHelpers::bit (PseudoClassType::Hover) : 0)
                       | (current && pack->isMouseButtonDown (true) ? cssLafHelpers::bit (PseudoClassType::Active) : 0);
    r.drawBackground (g, slider.getLocalBounds().toFloat(), sheet);
}

void ScriptedLookAndFeel::CSSLaf::drawSliderPackFlashOverlay (juce::Graphics&, SliderPack& pack, int sliderIndex,
                                                              juce::Rectangle<int>, float intensity)
{
    // With a style sheet the flash is the ".packslider" rule reading var(--flash): the flash
    // hands its intensity to that slider's sheet and paints nothing over it.
    auto* slider = pack.getSliderChild (sliderIndex);

    if (slider == nullptr)
        return;

    // drawLinearSlider() writes the same variable from the pack's intensity when this slider is
    // next painted.
    if (auto sheet = root.css.getForComponent (slider))
        sheet->setPropertyVariable ("flash", juce::String (intensity, 4));
}

void ScriptedLookAndFeel::CSSLaf::drawSliderPackRightClickLine (juce::Graphics& g, SliderPack& pack, juce::Line<float> line)
{
    auto sheet = root.css.getForComponentAndSelector (&pack, Selector (SelectorType::Class, "sliderpackline"));

    if (sheet == nullptr)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
        g.drawLine (line, 1.0f);

        // Marks each end with a ring and a fainter filling. For an end at (10, 20) the box is 8,
        // 18 with a size of 4 x 4, and the corner radius of 2 makes it a circle.
        for (auto p : { line.getStart(), line.getEnd() })
        {
            const juce::Rectangle<float> dot (p.x - 2.0f, p.y - 2.0f, 4.0f, 4.0f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
            g.drawRoundedRectangle (dot, 2.0f, 1.0f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
            g.fillRoundedRectangle (dot, 2.0f);
        }

        return;
    }

    Renderer r (&pack, &root.stateWatcher);
    const auto bounds = pack.getLocalBounds().toFloat();

    // Two empty sub-paths at the corners widen the bounds to the whole pack, as in
    // paintComponentSheet(), so that the line keeps its place when the path is fitted by its
    // bounds.
    juce::Path p;
    p.startNewSubPath (0.0f, 0.0f);
    p.startNewSubPath (bounds.getWidth(), bounds.getHeight());
    // The parser files a border length under "-width": "border-size: 2px" is stored as
    // "border-size-width", which is read when the plain name is not set.
    auto thickness = sheet->getPixelValue (bounds, { "border-size", PseudoState (0) }, -1.0f);

    // The default of -1 stands for "not set", so a plain "border-size" of 0 is kept and does not
    // lead to the second lookup. The result is never negative.
    if (thickness < 0.0f)
        thickness = juce::jmax (0.0f, sheet->getPixelValue (bounds, { "border-size-width", PseudoState (0) }, 0.0f));

    // The thickness is built into the outline, so the variable holds a shape to fill and not a
    // line to stroke.
    p.addLineSegment (line, thickness);

    setPathVariable (sheet, p, "linePath");
    r.drawBackground (g, bounds, sheet);
}

// Uses the same rule as drawValuePopup(), so the measured size fits what is drawn there. Without
// such a rule the size is 0 x 0.
juce::Point<int> ScriptedLookAndFeel::CSSLaf::getValuePopupSize (juce::Component& widget, const juce::String& text)
{
    auto sheet = root.css.getForComponentAndSelector (&widget, Selector (SelectorType::Class, "value-popup"));

    if (sheet == nullptr)
        return {};

    const auto [w, h] = sheet->getPreferredTextBounds (text, PseudoState (0));

    // Converting an infinite or undefined float to int has no defined result, so such a size is
    // turned away before the casts.
    if (! std::isfinite (w) || ! std::isfinite (h))
        return {};

    // Rounds up so that the text is not cut: 40.2 x 15 becomes 41 x 15.
    return { juce::jmax (0, (int) std::ceil (w)), juce::jmax (0, (int) std::ceil (h)) };
}

void ScriptedLookAndFeel::CSSLaf::drawValuePopup (juce::Graphics& g, juce::Component& popup, juce::Component& widget,
                                                  const juce::String& text)
{
    // The rule is found through the widget that the value belongs to, while the painting and the
    // bounds are those of the popup.
    auto sheet = root.css.getForComponentAndSelector (&widget, Selector (SelectorType::Class, "value-popup"));

    if (sheet == nullptr)
        return;

    // The popup has one look: no hover or press of its own (it takes no mouse clicks).
    Renderer r (&popup, &root.stateWatcher);
    r.forcePseudoClassState = true;
    r.pseudoClassState = 0;

    const auto area = popup.getLocalBounds().toFloat();
    r.drawBackground (g, area, sheet);
    r.renderText (g, area, text, sheet);
}

void ScriptedLookAndFeel::CSSLaf::drawSliderPackTextPopup (juce::Graphics& g, SliderPack& pack, const juce::String& text)
{
    if (! drawCSSLabel (g, pack, pack, text, true))
        SliderPack::LookAndFeelMethods::drawSliderPackTextPopup (g, pack, text);
}

//==============================================================================
void ScriptedLookAndFeel::CSSLaf::drawTableBackground (juce::Graphics&, TableEditor&, juce::Rectangle<float>, double)
{
}

// Paints the table's background and its curve in one go, from the sheet with the "tablePath"
// variable; drawTableBackground() draws nothing.
void ScriptedLookAndFeel::CSSLaf::drawTablePath (juce::Graphics& g, TableEditor& te, juce::Path& p,
                                                 juce::Rectangle<float> area, float lineThickness)
{
    if (! paintComponentSheet (g, te, &p, "tablePath"))
        TableEditor::LookAndFeelMethods::drawTablePath (g, te, p, area, lineThickness);
}

void ScriptedLookAndFeel::CSSLaf::drawTablePoint (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> point,
                                                  bool isEdge, bool isHover, bool isDragged)
{
    auto sheet = root.css.getForComponentAndSelector (&te, Selector (SelectorType::Class, "tablepoint"));

    if (sheet == nullptr)
    {
        TableEditor::LookAndFeelMethods::drawTablePoint (g, te, point, isEdge, isHover, isDragged);
        return;
    }

    Renderer r (&te, &root.stateWatcher);
    setColourVariables (sheet, te);
    // The state is that of this one point. Taken from the editor's mouse state instead, all points
    // would light up as soon as the mouse is over the table. "isEdge" reaches only the fallback.
    r.forcePseudoClassState = true;
    r.pseudoClassState = (isHover ? cssLafHelpers::bit (PseudoClassType::Hover) : 0)
                       | (isDragged ? cssLafHelpers::bit (PseudoClassType::Active) : 0);
    r.drawBackground (g, point, sheet);
}

void ScriptedLookAndFeel::CSSLaf::drawTableMidPoint (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> handle,
                                                     bool isHover, bool isDragged)
{
    auto sheet = root.css.getForComponentAndSelector (&te, Selector (SelectorType::Class, "tablemidpoint"));

    if (sheet == nullptr)
    {
        TableEditor::LookAndFeelMethods::drawTableMidPoint (g, te, handle, isHover, isDragged);
        return;
    }

    Renderer r (&te, &root.stateWatcher);
    setColourVariables (sheet, te);
    // Hover and drag belong to this handle alone, as with the points, and both bits can be set
    // together.
    r.forcePseudoClassState = true;
    r.pseudoClassState = (isHover ? cssLafHelpers::bit (PseudoClassType::Hover) : 0)
                       | (isDragged ? cssLafHelpers::bit (PseudoClassType::Active) : 0);
    r.drawBackground (g, handle, sheet);
}

void ScriptedLookAndFeel::CSSLaf::drawTableRuler (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> area,
                                                  float lineThickness, double rulerPosition)
{
    if (! drawCSSPlayhead (g, te, rulerPosition, area))
        TableEditor::LookAndFeelMethods::drawTableRuler (g, te, area, lineThickness, rulerPosition);
}

// Has to look for the same ".playhead" rule as drawCSSPlayhead(). If the two differed, a ruler
// drawn by CSS would get only the fallback's area repainted and could leave parts of its last
// position on screen.
juce::RectangleList<int> ScriptedLookAndFeel::CSSLaf::getTableRulerRepaintArea (TableEditor& te, juce::Rectangle<float> area,
                                                                                 float lineThickness, double oldPosition,
                                                                                 double newPosition)
{
    // A playhead of the style sheet fills the whole area with the position as a variable.
    if (root.css.getForComponentAndSelector (&te, Selector (SelectorType::Class, "playhead")) != nullptr)
        return juce::RectangleList<int> (te.getLocalBounds());

    return TableEditor::LookAndFeelMethods::getTableRulerRepaintArea (te, area, lineThickness, oldPosition, newPosition);
}

void ScriptedLookAndFeel::CSSLaf::drawTableValueLabel (juce::Graphics& g, TableEditor& te, juce::Font f,
                                                       const juce::String& text, juce::Rectangle<int> box)
{
    // The switch applies to both ways of drawing: when it is off, the fallback is not reached
    // either.
    if (! te.showValueLabel)
        return;

    if (! drawCSSLabel (g, te, te, text, true))
        TableEditor::LookAndFeelMethods::drawTableValueLabel (g, te, f, text, box);
}

//==============================================================================
juce::Component* ScriptedLookAndFeel::CSSLaf::findDisplayOf (juce::Component& thumbnail)
{
    // The sheet for background and waveform is that of the enclosing display, not of the
    // thumbnail. The result is null for a thumbnail outside such a display, and the callers then
    // use the default drawing.
    return thumbnail.findParentComponentOfClass<MultiChannelAudioBufferDisplay>();
}

void ScriptedLookAndFeel::CSSLaf::drawThumbnailBackground (juce::Graphics& g, KobuAudioThumbnail& th, bool areaIsEnabled, juce::Rectangle<int> lane)
{
    // The display's own CSS paints the background.
    if (auto* display = findDisplayOf (th); display != nullptr && root.css.getForComponent (display) != nullptr)
        return;

    KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailBackground (g, th, areaIsEnabled, lane);
}

void ScriptedLookAndFeel::CSSLaf::drawThumbnailText (juce::Graphics& g, KobuAudioThumbnail& th, const juce::String& text,
                                                     juce::Rectangle<float> area)
{
    if (! drawCSSLabel (g, th, th, text, true))
        KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailText (g, th, text, area);
}

// Draws nothing, with or without a sheet. The range shows in drawThumbnailPath(), which paints the
// parts outside it as disabled.
void ScriptedLookAndFeel::CSSLaf::drawThumbnailRange (juce::Graphics&, KobuAudioThumbnail&, juce::Rectangle<float>, int,
                                                      juce::Colour, bool)
{
}

void ScriptedLookAndFeel::CSSLaf::drawThumbnailRuler (juce::Graphics& g, KobuAudioThumbnail& th, int xPosition)
{
    const auto width = th.getWidth();
    // Turns pixels into a proportion: x = 50 in a width of 200 gives 0.25. A width of 0 gives 0
    // and avoids the division.
    const auto position = width > 0 ? (double) xPosition / (double) width : 0.0;

    if (! drawCSSPlayhead (g, th, position, th.getLocalBounds().toFloat()))
        KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailRuler (g, th, xPosition);
}

void ScriptedLookAndFeel::CSSLaf::drawThumbnailPath (juce::Graphics& g, KobuAudioThumbnail& th, bool areaIsEnabled,
                                                     const juce::Path& p)
{
    auto* display = findDisplayOf (th);
    auto sheet = display != nullptr ? root.css.getForComponent (display) : nullptr;

    if (sheet == nullptr)
    {
        KobuAudioThumbnail::LookAndFeelMethods::drawThumbnailPath (g, th, areaIsEnabled, p);
        return;
    }

    // The display's own state; the parts outside the thumbnail's highlighted range are
    // disabled as well.
    auto state = Renderer::getPseudoClassState (display);

    // Added with |, so a hovered display keeps its hover bit: the parts outside the range can
    // match ":hover" and ":disabled" at once.
    if (! areaIsEnabled)
        state |= cssLafHelpers::bit (PseudoClassType::Disabled);

    Renderer r (display, &root.stateWatcher);
    r.forcePseudoClassState = true;
    r.pseudoClassState = state;
    root.stateWatcher.checkChanges ({ display }, sheet, state);

    // Each call overwrites "waveformPath" in the display's one sheet, so the path is set right
    // before its own drawing.
    setPathVariable (sheet, p, "waveformPath");
    // The area is the path's own bounds, not the thumbnail's, so the rule's box lies around this
    // part of the waveform.
    r.drawBackground (g, p.getBounds(), sheet);
}

void ScriptedLookAndFeel::CSSLaf::drawStretchableLayoutResizerBar (juce::Graphics& g, juce::Component& bar, int, int,
                                                                   bool, bool isMouseOver, bool isMouseDragging)
{
    auto sheet = root.css.getForComponentAndSelector (&bar, Selector (SelectorType::Class, "waveformedge"));

    if (sheet == nullptr)
    {
        // Without a rule the bar is filled with opaque red.
        g.fillAll (juce::Colour (0xFFFF0000));
        return;
    }

    using Edge = AudioDisplayComponent::SampleArea::AreaEdge;
    const auto* edge = dynamic_cast<Edge*> (&bar);

    // Left edges match ":first-child" and all other bars ":last-child", including a bar that is no
    // sample area edge, for which the cast gives null.
    int state = edge != nullptr && edge->isLeftEdge() ? cssLafHelpers::bit (PseudoClassType::First)
                                                      : cssLafHelpers::bit (PseudoClassType::Last);

    // A drag counts as hovering too, since the mouse can get ahead of the narrow bar. A dragged
    // left edge thus has the first, hover and active bits.
    if (isMouseOver || isMouseDragging)
        state |= cssLafHelpers::bit (PseudoClassType::Hover);

    if (isMouseDragging)
        state |= cssLafHelpers::bit (PseudoClassType::Active);

    Renderer r (&bar, &root.stateWatcher);
    r.forcePseudoClassState = true;
    r.pseudoClassState = state;
    root.stateWatcher.checkChanges ({ &bar }, sheet, state);
    r.drawBackground (g, bar.getLocalBounds().toFloat(), sheet);
}

//==============================================================================
void ScriptedLookAndFeel::CSSLaf::paintKeyboardBackground (juce::Graphics& g, juce::Component* keyboard, int width, int height)
{
    auto sheet = keyboard != nullptr
                     ? root.css.getForComponentAndSelector (keyboard, Selector (SelectorType::Class, "keyboard"))
                     : nullptr;

    // Covers both a null keyboard and a missing ".keyboard" rule, so the renderer below always has
    // a component.
    if (sheet == nullptr)
    {
        CustomKeyboardState::LookAndFeelBase::paintKeyboardBackground (g, keyboard, width, height);
        return;
    }

    Renderer r (keyboard, &root.stateWatcher);
    r.drawBackground (g, { 0.0f, 0.0f, (float) width, (float) height }, sheet);
}

// Draws one key from the rule of the given class name. False means that nothing was drawn, and
// paintWhiteKey() and paintBlackKey() then use the default key. The keys of a class share one
// sheet, so state and colour have to be set again for each key.
bool ScriptedLookAndFeel::CSSLaf::paintKey (const juce::String& className, bool isWhite, const CustomKeyboardState* state,
                                            juce::Component* keyboard, int midiNoteNumber, juce::Graphics& g,
                                            int x, int y, int w, int h, bool isDown, bool isOver)
{
    if (keyboard == nullptr)
        return false;

    auto sheet = root.css.getForComponentAndSelector (keyboard, Selector (SelectorType::Class, className));

    if (sheet == nullptr)
        return false;

    const simple_css::Animator::RenderTarget target (keyboard, midiNoteNumber, { x, y, w, h });

    // The key is the current target while it paints, so that its own transitions are found.
    Renderer r (keyboard, &root.stateWatcher, midiNoteNumber);
    const simple_css::ScopedRenderTargetSetter keyTarget (target);

    // The state's marked key (its lowest shown key) is the keyboard's ":first-child".
    const auto isMarked = state != nullptr && midiNoteNumber == state->getLowestKey();
    const auto pseudoState = (isOver ? cssLafHelpers::bit (PseudoClassType::Hover) : 0)
                           | (isDown ? cssLafHelpers::bit (PseudoClassType::Active) : 0)
                           | (isMarked ? cssLafHelpers::bit (PseudoClassType::First) : 0);

    r.forcePseudoClassState = true;
    r.pseudoClassState = pseudoState;

    // A colour with an alpha of 0, as the default one has, counts as no colour. 0xFFFF0000 gives
    // "#FFFF0000", while an unmarked key gets a fully clear value, so that the colour of the key
    // painted before it does not stay in the shared sheet.
    const auto colour = state != nullptr ? state->getColourForKey (midiNoteNumber) : juce::Colour();
    const auto noColour = isWhite ? juce::String ("#00000000") : juce::String ("transparent");
    sheet->setPropertyVariable ("keyColour", colour.getAlpha() != 0 ? "#" + colour.toDisplayString (true) : noColour);

    root.stateWatcher.checkChanges (target, sheet, pseudoState);

    // The keys are painted one after another into the same graphics context. The saved state is
    // restored on return, so that a clip or colour of this key does not reach the next one.
    const juce::Graphics::ScopedSaveState saved (g);
    const auto keyArea = juce::Rectangle<int> (x, y, w, h).toFloat();
    r.drawBackground (g, keyArea, sheet);

    // Only the C keys are labelled, as their note numbers divide by 12. With middle C in octave 3,
    // note 60 reads "C3" and note 48 reads "C2".
    if (isWhite && midiNoteNumber % 12 == 0)
        r.renderText (g, keyArea, juce::MidiMessage::getMidiNoteName (midiNoteNumber, false, true, 3), sheet);

    return true;
}

void ScriptedLookAndFeel::CSSLaf::paintWhiteKey (const CustomKeyboardState* state, juce::Component* keyboard,
                                                 int midiNoteNumber, juce::Graphics& g, int x, int y, int w, int h,
                                                 bool isDown, bool isOver)
{
    if (! paintKey ("whitekey", true, state, keyboard, midiNoteNumber, g, x, y, w, h, isDown, isOver))
        CustomKeyboardState::LookAndFeelBase::paintWhiteKey (state, keyboard, midiNoteNumber, g, x, y, w, h, isDown, isOver);
}

void ScriptedLookAndFeel::CSSLaf::paintBlackKey (const CustomKeyboardState* state, juce::Component* keyboard,
                                                 int midiNoteNumber, juce::Graphics& g, int x, int y, int w, int h,
                                                 bool isDown, bool isOver)
{
    if (! paintKey ("blackkey", false, state, keyboard, midiNoteNumber, g, x, y, w, h, isDown, isOver))
        CustomKeyboardState::LookAndFeelBase::paintBlackKey (state, keyboard, midiNoteNumber, g, x, y, w, h, isDown, isOver);
}

//==============================================================================
void ScriptedLookAndFeel::CSSLaf::drawFilterBackground (juce::Graphics& g, FilterGraph& graph)
{
    // This call and the two below it paint the same sheet and differ in the variable they set;
    // this one sets none.
    if (! paintComponentSheet (g, graph, nullptr, {}))
        FilterGraph::LookAndFeelMethods::drawFilterBackground (g, graph);
}

void ScriptedLookAndFeel::CSSLaf::drawFilterPath (juce::Graphics& g, FilterGraph& graph, const juce::Path& p)
{
    // The path goes in without the corner points, so its bounds stay as the graph built them.
    if (! paintComponentSheet (g, graph, &p, "filterPath", false))
        FilterGraph::LookAndFeelMethods::drawFilterPath (g, graph, p);
}

void ScriptedLookAndFeel::CSSLaf::drawFilterGridLines (juce::Graphics& g, FilterGraph& graph, const juce::Path& p)
{
    if (! paintComponentSheet (g, graph, &p, "gridLines", false))
        FilterGraph::LookAndFeelMethods::drawFilterGridLines (g, graph, p);
}

void ScriptedLookAndFeel::CSSLaf::drawFilterDragHandle (juce::Graphics& g, FilterDragOverlay& overlay, int index,
                                                        const FilterDragOverlay::HandleState& state,
                                                        juce::Rectangle<float> area)
{
    auto sheet = root.css.getForComponentAndSelector (&overlay, Selector (SelectorType::Class, "filterHandle"));

    if (sheet == nullptr)
    {
        FilterDragOverlay::LookAndFeelMethods::drawFilterDragHandle (g, overlay, index, state, area);
        return;
    }

    using namespace cssLafHelpers;

    // Selection is shown as focus, so a rule with ":focus" styles the selected handle. A selected
    // handle under the mouse has both the focus and the hover bit, and a disabled one can have
    // these as well.
    const auto pseudoState = (state.hover ? bit (PseudoClassType::Hover) : 0)
                           | (state.selected ? bit (PseudoClassType::Focus) : 0)
                           | (state.drag ? bit (PseudoClassType::Active) : 0)
                           | (state.enabled ? 0 : bit (PseudoClassType::Disabled));

    // The index tells the handles of one overlay apart, here and in the target given to
    // checkChanges(), since they all share the component and the sheet.
    Renderer r (&overlay, &root.stateWatcher, index);
    r.drawPseudoElements = false;   // each pseudo-element gets its own box below
    r.forcePseudoClassState = true;
    r.pseudoClassState = pseudoState;
    root.stateWatcher.checkChanges ({ &overlay, index, area.toNearestInt() }, sheet, pseudoState);

    // All five are set before the loop, because the rule's text can contain them and is measured
    // there. They are written again for each handle, as the sheet is shared. A Q of 0.71 is shown
    // as "0.7".
    sheet->setPropertyVariable ("type", state.type);
    sheet->setPropertyVariable ("frequency", getFrequencyText (state.frequency));
    sheet->setPropertyVariable ("q", juce::String (state.Q, 1));
    sheet->setPropertyVariable ("gain", getGainText (state.gain));
    sheet->setPropertyVariable ("index", juce::String (index));

    const auto overlaySize = overlay.getLocalBounds().toFloat();

    // The handle itself comes first, so that its pseudo-elements are painted over it.
    for (auto element : { PseudoElementType::None, PseudoElementType::Before, PseudoElementType::After })
    {
        const PseudoState elementState (pseudoState, element);
        const auto text = sheet->getText ({}, elementState);

        // A handle without text is still painted, in the area it was given. A pseudo-element
        // without text is left out.
        if (text.isEmpty())
        {
            if (element == PseudoElementType::None)
                r.drawBackground (g, area, sheet);

            continue;
        }

        // The box is centred on the handle and may be larger than it: for a handle at x = 100 with
        // a width of 20, a text 50 wide starts at 85.
        const auto [textWidth, textHeight] = sheet->getPreferredTextBounds (text, elementState);
        auto box = juce::Rectangle<float> (area.getX() + (area.getWidth() - textWidth) * 0.5f,
                                           area.getY() + (area.getHeight() - textHeight) * 0.5f,
                                           textWidth, textHeight);

        // Each text box, the handle's own as those of its pseudo-elements, goes where the
        // rule's offsets put it.
        box.setPosition (sheet->getBounds (box, elementState).getPosition());

        const auto keepInside = [] (float pos, float size, float limit)
        {
            // With a limit of 300 and a size of 50, a position of 280 becomes 250 and one of -10
            // becomes 0. The larger size is handled first, because the upper bound would be
            // negative and jlimit() needs its bounds in order.
            if (size > limit)
                return 0.0f;

            return juce::jlimit (0.0f, limit - size, pos);
        };

        // A text larger than the overlay is also cut to the overlay's size, so the box never
        // reaches outside it.
        box = { keepInside (box.getX(), textWidth, overlaySize.getWidth()),
                keepInside (box.getY(), textHeight, overlaySize.getHeight()),
                juce::jmin (textWidth, overlaySize.getWidth()),
                juce::jmin (textHeight, overlaySize.getHeight()) };

        // The element is passed along so that its own rules apply. The renderer's automatic
        // pseudo-elements are off, so each one is painted once, in this box.
        r.drawBackground (g, box, sheet, element);
        r.renderText (g, box, text, sheet, element);
    }
}

} // namespace kobu::ScriptingObjects
