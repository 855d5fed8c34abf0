#include "scripting/components/dynamic/ui/Root.h"

#include "ui/css/CSSRootComponent.h"
#include "ui/css/Renderer.h"

namespace kobu::dyncomp
{

Root::Root (Data::Ptr d, const juce::ValueTree& node)
    : Base (std::move (d), node)
{
}

Root::~Root() = default;

void Root::paint (juce::Graphics& g)
{
    if (css == nullptr)
        return;

    auto* root = simple_css::CSSRootComponent::find (this);

    if (root == nullptr)
        return;

    simple_css::Renderer r (this, &root->stateWatcher);
    root->stateWatcher.checkChanges ({ this }, css, simple_css::Renderer::getPseudoClassState (this));
    r.drawBackground (g, getLocalBounds().toFloat(), css);
}

} // namespace kobu::dyncomp
