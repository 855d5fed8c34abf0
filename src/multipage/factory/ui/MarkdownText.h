#pragma once

#include "markdown/ui/SimpleMarkdownDisplay.h"
#include "ui/css/StyleSheetCollection.h"
#include "multipage/ui/DialogPageBase.h"

namespace kobu::multipage::factory
{

/** A markdown block ("Text") with "$" references replaced by values of the dialog state; a
    text "${id}" shows the text asset of that id, and an image link "/id" the image asset of
    that id (AssetImageProvider).

    The element carries the class ".markdown" and its "Style" styles the markdown display, not
    the element: the look of the text (font, colours, headline sizes and margins) comes from the
    style sheet of the display, read by getStyleDataFromCSS().
*/
class MarkdownText : public Dialog::PageBase
{
public:
    static juce::Identifier getStaticId()               { return "MarkdownText"; }

    MarkdownText (Dialog& rootDialog, int width, const juce::var& infoObject);

    void postInit() override;
    void resized() override;
    juce::Result checkGlobalState (juce::var) override  { return juce::Result::ok(); }

    juce::NamedValueSet getDefaultProperties() const override
    {
        return { { "Text", "### funkyNode" } };
    }

    /** The markdown look that the collection's sheets give a component
        (MarkdownLayout::StyleData::fromStyleSheet(), which the script's text boxes use too).
    */
    static MarkdownLayout::StyleData getStyleDataFromCSS (simple_css::StyleSheet::Collection& css, juce::Component* c);

    /** The text as shown: references expanded, assets looked up. */
    juce::String getDisplayedText() const               { return shownText; }

    SimpleMarkdownDisplay display;

private:
    juce::String shownText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkdownText)
};

} // namespace kobu::multipage::factory
