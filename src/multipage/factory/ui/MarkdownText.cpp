#include "multipage/factory/ui/MarkdownText.h"

#include "multipage/factory/ui/AssetImageProvider.h"

#include "ui/css/ComponentSelectors.h"

namespace kobu::multipage::factory
{

MarkdownText::MarkdownText (Dialog& d, int width, const juce::var& info)
    : Dialog::PageBase (d, width, info)
{
    display.resizeToFit = true;
    display.bgColour = juce::Colours::transparentBlack;
    display.renderer.setImageProvider (new AssetImageProvider (&display.renderer, &d.getState()));
    addFlexItem (display);

    simple_css::setInlineStyle (this, "width: 100%; height: auto;");
    simple_css::setInlineStyle (&display, "width: 100%;");
    setSize (width, 0);
}

void MarkdownText::postInit()
{
    init();

    display.renderer.setStyleData (rootDialog.getStyleData());

    // An asset reference is looked up before "$" references are expanded: the expansion would
    // drop the "$" of "${id}" and leave the reference unusable.
    const auto source = infoObject["Text"].toString();
    auto text = source;

    if (source.startsWith ("${"))
    {
        text = rootDialog.getState().loadText (source, true);

        if (text != source)
            text = factory::expandStateVariables (text, &rootDialog.getState());
    }
    else
    {
        text = factory::expandStateVariables (source, &rootDialog.getState());
    }

    shownText = text;
    display.setSize (juce::jmax (1, getWidth()), juce::jmax (1, display.getHeight()));
    display.setText (text);

    // The display took the height of its text: the layout gives it that height.
    display.getProperties().set (simple_css::ComponentPropertyIds::style,
                                 "width: 100%; height: " + juce::String (juce::jmax (1, display.getHeight())) + "px;");
    simple_css::refreshComponentStyle (&display);
}

void MarkdownText::resized()
{
    Dialog::PageBase::resized();
    display.resized();
}

} // namespace kobu::multipage::factory
