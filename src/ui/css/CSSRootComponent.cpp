/*
 * Ties a component tree's style sheets to the animator and state watcher that serve them. A CSS
 * text is parsed first, and only a successful parse reaches the collection overload of
 * setStyleSheets(), which swaps the sheets, restores the style texts and animator pointer, and
 * then runs the at-rules.
 */
#include "ui/css/CSSRootComponent.h"

#include "ui/css/Parser.h"

namespace kobu::simple_css
{

CSSRootComponent::CSSRootComponent()
    : stateWatcher (*this, animator)
{
    css.setAnimator (&animator);
}

CSSRootComponent::~CSSRootComponent() = default;

std::unique_ptr<StyleSheet::Collection::DataProvider> CSSRootComponent::createDataProvider()
{
    return {};
}

CSSRootComponent* CSSRootComponent::find (juce::Component* c)
{
    for (; c != nullptr; c = c->getParentComponent())
        if (auto* root = dynamic_cast<CSSRootComponent*> (c))
            return root;

    return nullptr;
}

juce::Result CSSRootComponent::setStyleSheets (StyleSheet::Collection&& newCollection)
{
    // The parsed "style" and "inline-style" texts depend on the texts alone: the components
    // below the root still carry them under the new sheets.
    const auto parsedTexts = std::move (css.styleTexts);
    css = std::move (newCollection);
    css.styleTexts.addTextsFrom (parsedTexts);
    css.setAnimator (&animator);

    // The at-rules run on the collection already installed: if they fail, the new sheets stay and
    // only the result tells. Without a provider they are not run at all.
    if (auto provider = createDataProvider())
        return css.performAtRules (provider.get());

    return juce::Result::ok();
}

juce::Result CSSRootComponent::setStyleSheets (const juce::String& cssCode)
{
    Parser parser (cssCode);

    if (auto result = parser.parse(); result.failed())
        return result;

    return setStyleSheets (parser.createStyleSheets());
}

} // namespace kobu::simple_css
