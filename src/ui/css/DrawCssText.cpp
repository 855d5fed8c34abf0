#include "ui/css/DrawCssText.h"

#include "ui/css/CSSRootComponent.h"
#include "ui/css/PseudoState.h"
#include "ui/css/Renderer.h"
#include "ui/css/StyleSheetLookAndFeel.h"

namespace kobu::simple_css
{

void drawCssText (juce::Graphics& g, const juce::String& text, bool extraState, juce::Component& c,
                  const Selector& pseudoElement)
{
    // The root whose sheets style the component: the one of its look-and-feel (a script's
    // local look-and-feel has a root of its own), else the nearest one above it.
    auto* laf = dynamic_cast<StyleSheetLookAndFeel*> (&c.getLookAndFeel());
    auto* root = laf != nullptr ? &laf->root : CSSRootComponent::find (&c);

    if (root == nullptr)
        return;

    auto sheet = pseudoElement.type != SelectorType::None ? root->css.getForComponentAndSelector (&c, pseudoElement)
                                                           : root->css.getForComponent (&c);

    if (sheet == nullptr)
        return;

    Renderer r (&c, &root->stateWatcher);
    r.forcePseudoClassState = true;
    r.pseudoClassState = Renderer::getPseudoClassState (&c) | (extraState ? (int) PseudoClassType::Empty : 0);
    root->stateWatcher.checkChanges ({ &c }, sheet, r.pseudoClassState);
    r.renderText (g, c.getLocalBounds().toFloat(), text, sheet);
}

} // namespace kobu::simple_css
