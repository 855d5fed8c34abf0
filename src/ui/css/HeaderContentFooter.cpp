#include "ui/css/HeaderContentFooter.h"

#include "ui/css/ComponentSelectors.h"

namespace kobu::simple_css
{

HeaderContentFooter::HeaderContentFooter (bool useViewport)
{
    if (useViewport)
        content = std::make_unique<FlexboxViewport> (Selector ("#content"));
    else
        content = std::make_unique<FlexboxComponent> (Selector ("#content"));

    setInlineStyle (&body, "display: flex; flex-direction: column;");
    setInlineStyle (&header, "width: 100%;height: auto;");
    content->setInlineStyle ("width: 100%;flex-grow: 1;display: flex;");
    setInlineStyle (&footer, "width: 100%; height: auto; display:flex;");

    addAndMakeVisible (body);
    body.addFlexItem (header);
    body.addFlexItem (*dynamic_cast<juce::Component*> (content.get()));
    body.addFlexItem (footer);

    StyleSheet::Collection empty { StyleSheet::List() };
    empty.setAnimator (&animator);
    body.setCSS (empty);

    // The containers' texts are parsed now: the sheets that the owner installs later find them.
    css.styleTexts.addTextsFrom (empty.styleTexts);
}

HeaderContentFooter::~HeaderContentFooter()
{
    properties = nullptr;
    body.removeAllChildren();
    content.reset();

    if (lookAndFeel != nullptr)
        setLookAndFeel (nullptr);
}

void HeaderContentFooter::resized()
{
    body.setBounds (getLocalBounds());
    body.resized();
    body.repaint();
}

} // namespace kobu::simple_css
