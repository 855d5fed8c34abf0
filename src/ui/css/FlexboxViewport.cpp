#include "ui/css/FlexboxViewport.h"

#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/Renderer.h"

namespace kobu::simple_css
{

FlexboxViewport::FlexboxViewport (const Selector& s)
    : content (s),
      selector (s)
{
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);
    scrollbarFader.addScrollBarToFade (viewport.getVerticalScrollBar());
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (13);

    content.applyMargin = false;
    simple_css::setInlineStyle (&content, "display: flex; width: 100%;height: auto;");
}

FlexboxViewport::~FlexboxViewport()
{
    viewport.setViewedComponent (nullptr, false);
    styleSheet = nullptr;
}

void FlexboxViewport::paint (juce::Graphics& g)
{
    if (styleSheet == nullptr)
        return;

    auto* root = CSSRootComponent::find (this);

    if (root == nullptr)
        return;

    Renderer r (this, &root->stateWatcher);
    auto state = Renderer::getPseudoClassState (this);
    const auto empty = content.getNumChildComponents() == 0;

    if (empty)
    {
        state |= (int) PseudoClassType::Empty;
        r.forcePseudoClassState = true;
        r.pseudoClassState = state;
    }

    root->stateWatcher.checkChanges ({ this }, styleSheet, state);
    r.applyMargin = true;

    const auto area = getLocalBounds().toFloat();
    r.drawBackground (g, area, styleSheet);
    r.renderText (g, area, empty ? juce::String ("No child elements") : juce::String(), styleSheet);
}

void FlexboxViewport::resized()
{
    auto frame = getLocalBounds().toFloat();

    if (styleSheet != nullptr)
        frame = styleSheet->getArea (frame, { "margin", PseudoState (0) });

    const auto contentHeight = content.calculateLayoutSize (frame.getWidth());
    auto contentWidth = frame.getWidth();

    if (contentHeight > frame.getHeight())
        contentWidth -= (float) viewport.getScrollBarThickness();

    content.setSize ((int) contentWidth, (int) contentHeight);
    viewport.setBounds (frame.toNearestInt());
}

void FlexboxViewport::setInlineStyle (const juce::String& css)
{
    simple_css::setInlineStyle (this, css);
}

void FlexboxViewport::setCSS (StyleSheet::Collection& collection)
{
    content.setCSS (collection);
    styleSheet = collection.getForComponent (&content);
}

void FlexboxViewport::rebuildLayout()
{
    content.rebuildLayout();
    resized();
}

void FlexboxViewport::addFlexItem (juce::Component& c)
{
    content.addFlexItem (c);
}

juce::Component* FlexboxViewport::removeFlexItem (juce::Component& c)
{
    return content.removeFlexItem (c);
}

} // namespace kobu::simple_css
