// The preset browser drawn by the CSS look-and-feel: the browser, its columns, rows, tags,
// dialog and search bar from their style sheets, each falling back to the browser's own drawing
// when its sheet is missing.

#include "scripting/laf/ui/ScriptedLookAndFeelCSSLaf.h"

#include "ui/css/CSSRootComponent.h"
#include "ui/css/Renderer.h"

namespace kobu::ScriptingObjects
{

namespace cssPresetBrowserHelpers
{
    using simple_css::PseudoClassType;

    // The cast to int lets several states be joined with | into a single mask, and lets an unset
    // state be written as a plain 0.
    constexpr int bitOf (PseudoClassType t) noexcept     { return (int) t; }
}

//==============================================================================
bool ScriptedLookAndFeel::CSSLaf::paintPlainComponentBox (juce::Graphics& g, juce::Component& c, const juce::String& text)
{
    // The sheet is looked up on each call, so the choice between CSS and built-in drawing is made
    // afresh at every paint.
    auto sheet = root.css.getForComponent (&c);

    // Nothing has been painted yet at this point, so a caller that gets false can draw its own
    // version from scratch.
    if (sheet == nullptr)
        return false;

    // No pseudo-class: these parts draw their one state.
    simple_css::Renderer r (&c, &root.stateWatcher);
    // The forced state makes the renderer use the mask set below instead of a state of its own
    // finding; the same mask goes to the state watcher.
    r.forcePseudoClassState = true;
    r.pseudoClassState = 0;
    root.stateWatcher.checkChanges ({ &c }, sheet, 0);

    const auto bounds = c.getLocalBounds().toFloat();
    r.drawBackground (g, bounds, sheet);

    // The background call passes an empty string and so gets the box alone; the column passes its
    // emptyText, which is drawn over the box.
    if (text.isNotEmpty())
        r.renderText (g, bounds, text, sheet);

    return true;
}

void ScriptedLookAndFeel::CSSLaf::drawPresetBrowserBackground (juce::Graphics& g, juce::Component& browser)
{
    if (! paintPlainComponentBox (g, browser, {}))
        PresetBrowserLookAndFeelMethods::drawPresetBrowserBackground (g, browser);
}

void ScriptedLookAndFeel::CSSLaf::drawPresetBrowserColumnBackground (juce::Graphics& g, juce::Component& column, int columnIndex,
                                                       juce::Rectangle<int> listArea, const juce::String& emptyText)
{
    // With a sheet, emptyText is laid out in the whole column; columnIndex and listArea matter to
    // the fallback alone.
    if (! paintPlainComponentBox (g, column, emptyText))
        PresetBrowserLookAndFeelMethods::drawPresetBrowserColumnBackground (g, column, columnIndex, listArea, emptyText);
}

void ScriptedLookAndFeel::CSSLaf::drawPresetBrowserTag (juce::Graphics& g, juce::Component& tagButton, bool hover, bool blinking,
                                          bool value, bool selected, const juce::String& name, juce::Rectangle<int> position)
{
    using namespace cssPresetBrowserHelpers;

    auto sheet = root.css.getForComponent (&tagButton);

    if (sheet == nullptr)
    {
        // The fallback gets the separate flags and the position, while the CSS path below folds
        // the flags into one mask and paints the button's local bounds.
        PresetBrowserLookAndFeelMethods::drawPresetBrowserTag (g, tagButton, hover, blinking, value, selected, name, position);
        return;
    }

    // Each flag borrows a pseudo-class: blinking is styled as focus, value as active and selected
    // as checked. A hovered tag that is also selected gives Hover | Checked, so rules for both can
    // apply.
    const auto state = (hover ? bitOf (PseudoClassType::Hover) : 0)
                     | (blinking ? bitOf (PseudoClassType::Focus) : 0)
                     | (value ? bitOf (PseudoClassType::Active) : 0)
                     | (selected ? bitOf (PseudoClassType::Checked) : 0);

    simple_css::Renderer r (&tagButton, &root.stateWatcher);
    r.forcePseudoClassState = true;
    r.pseudoClassState = state;
    root.stateWatcher.checkChanges ({ &tagButton }, sheet, state);

    const auto bounds = tagButton.getLocalBounds().toFloat();
    r.drawBackground (g, bounds, sheet);
    r.renderText (g, bounds, name, sheet);
}

juce::Font ScriptedLookAndFeel::CSSLaf::getTagFont (juce::Component& tagButton)
{
    // The font comes from the "tag-button" class rule in the plain state, whereas the tag is
    // painted with the sheet found for the component itself; hover or checked rules do not alter
    // the font returned here.
    if (auto sheet = root.css.getForComponentAndSelector (&tagButton, simple_css::Selector (simple_css::SelectorType::Class, "tag-button")))
        return sheet->getFont (simple_css::PseudoState (0), tagButton.getLocalBounds().toFloat());

    return PresetBrowserLookAndFeelMethods::getTagFont (tagButton).withHeight (14.0f);
}

void ScriptedLookAndFeel::CSSLaf::drawPresetBrowserDialog (juce::Graphics& g, juce::Component& dialog, juce::Rectangle<int> area,
                                                      juce::Rectangle<int> labelArea, const juce::String& title,
                                                      const juce::String& command)
{
    auto sheet = root.css.getForComponent (&dialog);

    if (sheet == nullptr)
    {
        // The fallback is also the sole user of labelArea; the CSS path derives its own title and
        // text boxes from area.
        PresetBrowserLookAndFeelMethods::drawPresetBrowserDialog (g, dialog, area, labelArea, title, command);
        return;
    }

    const simple_css::PseudoState plain (0);

    simple_css::Renderer r (&dialog, &root.stateWatcher);
    r.forcePseudoClassState = true;
    r.pseudoClassState = 0;
    root.stateWatcher.checkChanges ({ &dialog }, sheet, 0);

    // The box is the area grown by the sheet's padding on each side.
    const auto a = area.toFloat();
    const auto padding = [&] (const char* side) { return sheet->getPixelValue (a, { juce::String ("padding-") + side, plain }, 0.0f); };

    // With an area from x = 100 to 300, a left padding of 10 and a right padding of 20, the box
    // runs from 90 to 320. The title and text stay inside the original area.
    const auto box = juce::Rectangle<float>::leftTopRightBottom (a.getX() - padding ("left"), a.getY() - padding ("top"),
                                                                 a.getRight() + padding ("right"), a.getBottom() + padding ("bottom"));
    r.drawBackground (g, box, sheet);

    auto rest = a;

    // Without a "modal-title" sheet the title is not drawn, and the text below keeps the full
    // area.
    if (auto titleSheet = root.css.getForComponentAndSelector (&dialog, simple_css::Selector (simple_css::SelectorType::ID, "modal-title")))
    {
        // The cap keeps the title inside the area. In an area 100 high, a preferred height of 30
        // leaves 70 for the text; a preferred height of 140 is cut to 100 and leaves none.
        const auto titleHeight = juce::jmin (a.getHeight(), titleSheet->getPreferredTextBounds (title, plain).second);
        const auto titleBox = a.withHeight (titleHeight);

        r.drawBackground (g, titleBox, titleSheet);
        r.renderText (g, titleBox, title, titleSheet);
        rest = a.withTrimmedTop (titleHeight);
    }

    if (auto textSheet = root.css.getForComponentAndSelector (&dialog, simple_css::Selector (simple_css::SelectorType::ID, "modal-text")))
    {
        r.drawBackground (g, rest, textSheet);
        r.renderText (g, rest, command, textSheet);
    }
}

void ScriptedLookAndFeel::CSSLaf::drawPresetBrowserListItem (juce::Graphics& g, juce::Component& list, int columnIndex, int rowIndex,
                                               const juce::String& itemName, juce::Rectangle<int> position,
                                               bool rowIsSelected, bool deleteMode, bool hover)
{
    using namespace cssPresetBrowserHelpers;

    // The sheet is the one for table rows within the list, not the sheet of the list component,
    // because the rows are painted by the list and are not components.
    auto sheet = root.css.getForComponentAndSelector (&list, simple_css::Selector (simple_css::ElementType::TableRow));

    if (sheet == nullptr)
    {
        PresetBrowserLookAndFeelMethods::drawPresetBrowserListItem (g, list, columnIndex, rowIndex, itemName, position, rowIsSelected,
                                                       deleteMode, hover);
        return;
    }

    // deleteMode has no pseudo-class here, so it changes nothing in a row drawn from CSS; the
    // fallback above still receives it.
    const auto state = (hover ? bitOf (PseudoClassType::Hover) : 0)
                     | (rowIsSelected ? bitOf (PseudoClassType::Checked) : 0);

    // All rows share one component, so the row index is passed to the renderer and, below, to the
    // state watcher to tell them apart.
    simple_css::Renderer r (&list, &root.stateWatcher, rowIndex);
    r.forcePseudoClassState = true;
    r.pseudoClassState = state;
    root.stateWatcher.checkChanges ({ &list, rowIndex, position }, sheet, state);

    const auto area = position.toFloat();
    r.drawBackground (g, area, sheet);
    r.renderText (g, area, itemName, sheet);
}

// The test is the reverse of the other parts: finding a sheet means that this method paints
// nothing.
void ScriptedLookAndFeel::CSSLaf::drawPresetBrowserSearchBar (juce::Graphics& g, juce::Component& editor, juce::Rectangle<int> area)
{
    // A search bar with a sheet of its own is painted by its own CSS.
    if (root.css.getForComponent (&editor) == nullptr)
        PresetBrowserLookAndFeelMethods::drawPresetBrowserSearchBar (g, editor, area);
}

} // namespace kobu::ScriptingObjects
