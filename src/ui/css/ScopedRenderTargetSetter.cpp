/*
 * Swaps the animator's current target for the object's lifetime; a null animator tells the
 * destructor that nothing was installed.
 */
#include "ui/css/ScopedRenderTargetSetter.h"

#include "ui/css/CSSRootComponent.h"

namespace kobu::simple_css
{

ScopedRenderTargetSetter::ScopedRenderTargetSetter (const Animator::RenderTarget& target)
{
    auto* c = target.component.get();

    if (c == nullptr)
        return;

    if (auto* root = CSSRootComponent::find (c))
    {
        animator = &root->animator;
        // Saved before the overwrite below, or the destructor would restore the new target.
        previousTarget = animator->currentTarget;
        animator->currentTarget = target;
    }
}

ScopedRenderTargetSetter::~ScopedRenderTargetSetter()
{
    if (animator != nullptr)
        animator->currentTarget = previousTarget;
}

} // namespace kobu::simple_css
