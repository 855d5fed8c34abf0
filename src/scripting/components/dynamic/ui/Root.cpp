/*
 * Gives the model a widget creator before the base class is built, then paints the CSS background
 * of the whole tree.
 */
#include "scripting/components/dynamic/ui/Root.h"

#include "ui/css/CSSRootComponent.h"
#include "ui/css/Renderer.h"

namespace kobu::dyncomp
{

namespace
{
    /** The model, holding a creator before the first widget asks it for a child. */
    Data::Ptr withWidgetCreator (Data::Ptr data, Base::WidgetCreator::Ptr creator)
    {
        jassert (creator != nullptr);

        // A creator already in the model wins, and the one passed in is dropped.
        if (Base::WidgetCreator::of (*data) == nullptr)
            data->factory = creator.get();

        return data;
    }
} // namespace

// The helper runs inside the base initialiser because the constructor body would be too late: the
// base constructor already receives the model.
Root::Root (Data::Ptr d, const juce::ValueTree& node, WidgetCreator::Ptr creator)
    : Base (withWidgetCreator (std::move (d), std::move (creator)), node)
{
}

Root::~Root() = default;

void Root::paint (juce::Graphics& g)
{
    // Without a sheet nothing is painted, and whatever lies behind shows through.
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
