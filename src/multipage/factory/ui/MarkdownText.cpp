#include "multipage/factory/ui/MarkdownText.h"

#include "multipage/factory/ui/AssetImageProvider.h"

#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/StyleSheet.h"

namespace kobu::multipage::factory
{

MarkdownText::MarkdownText (Dialog& d, int width, const juce::var& info)
    : Dialog::PageBase (d, width, info)
{
    display.bgColour = juce::Colours::transparentBlack;
    simple_css::setComponentClasses (this, { simple_css::Selector (".markdown") }, true);
    display.renderer.setImageProvider (new AssetImageProvider (&display.renderer, &d.getState()));
    display.resizeToFit = true;

    simple_css::setInlineStyle (this, "width: 100%; height: auto;");
    simple_css::setInlineStyle (&display, "width: 100%;");
    addFlexItem (display);

    // The element's "Style" is meant for the text: it moves to the markdown display.
    if (const auto style = simple_css::getInlineStyleText (this); style.isNotEmpty())
    {
        for (auto* child : getChildren())
        {
            child->getProperties().set (simple_css::ComponentPropertyIds::inlineStyle, style);
            simple_css::refreshComponentStyle (child);
        }

        getProperties().set (simple_css::ComponentPropertyIds::inlineStyle, juce::String());
        simple_css::refreshComponentStyle (this);
    }

    setSize (width, 0);
}

void MarkdownText::postInit()
{
    init();

    if (auto* root = simple_css::CSSRootComponent::find (this))
        display.renderer.setStyleData (getStyleDataFromCSS (root->css, &display));

    // An asset reference is looked up instead of being expanded: the expansion would drop the
    // "$" of "${id}" and leave the reference unusable. The asset's markdown is shown as it is.
    const auto source = infoObject["Text"].toString();
    const auto text = source.startsWith ("${") ? rootDialog.getState().loadText (source, true)
                                               : factory::expandStateVariables (source, &rootDialog.getState());

    shownText = text;
    display.setSize (juce::jmax (1, getWidth()), 0);
    display.setText (text);
}

MarkdownLayout::StyleData MarkdownText::getStyleDataFromCSS (simple_css::StyleSheet::Collection& css, juce::Component* c)
{
    return MarkdownLayout::StyleData::fromStyleSheet (css, c);
}

void MarkdownText::resized()
{
    Dialog::PageBase::resized();
    display.resized();
}

} // namespace kobu::multipage::factory
