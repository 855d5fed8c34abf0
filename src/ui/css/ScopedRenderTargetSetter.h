#pragma once

#include "ui/css/Animator.h"

namespace kobu::simple_css
{

/** Makes a render target the current target of its CSS root's animator for the lifetime of
    the object, so that the transition queries made while it paints find the transitions of
    exactly that target; the previous target comes back on destruction (nested setters restore
    in reverse order).

    A target without a live component, or one outside every CSS root, installs nothing.
*/
class ScopedRenderTargetSetter
{
public:
    explicit ScopedRenderTargetSetter (const Animator::RenderTarget& target);
    ~ScopedRenderTargetSetter();

    Animator::RenderTarget previousTarget;
    Animator* animator = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE (ScopedRenderTargetSetter)
};

} // namespace kobu::simple_css
