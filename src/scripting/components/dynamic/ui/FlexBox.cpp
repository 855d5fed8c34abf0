/*
 * Passes child widgets to a flex viewport and turns their bounds and visibility into layout hints.
 * Changes to children do not lay out at once: they trigger an async update, so several changes in
 * a row end in one rebuild in handleAsyncUpdate(). The style sheet is fetched in resized(), as no
 * CSS root can be found before the widget sits in a component tree.
 */
#include "scripting/components/dynamic/ui/FlexBox.h"

#include "identifiers/SharedIdentifiers.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"

namespace kobu::dyncomp
{

FlexBox::FlexBox (Data::Ptr d, const juce::ValueTree& node)
    : Base (std::move (d), node),
      viewport (simple_css::Selector ("#" + node[ComponentIds::id].toString()))
{
    simple_css::setComponentSelectors (&viewport, { "#" + node[ComponentIds::id].toString(), ".scriptviewport" });
    addAndMakeVisible (viewport);
}

FlexBox::~FlexBox()
{
    cancelPendingUpdate();

    // The viewport is a member and dies before the base class, so the children are taken out of it
    // and released while it still exists.
    for (auto* c : children)
        viewport.removeFlexItem (*c);

    children.clear();
}

void FlexBox::writeDefaultSize (juce::Component& c, int width, int height)
{
    if (width > 0)
        c.getProperties().set ("defaultWidth", width);

    if (height > 0)
        c.getProperties().set ("defaultHeight", height);
}

void FlexBox::addOrRemoveChild (Base::Ptr child, bool shouldAdd)
{
    if (shouldAdd)
    {
        viewport.addFlexItem (*child);
        child->updatePosition ({}, {});
    }
    else
    {
        viewport.removeFlexItem (*child);
    }

    triggerAsyncUpdate();
}

void FlexBox::setChildBounds (Base::Ptr child, juce::Rectangle<int> bounds)
{
    // Bounds of 100 x 0 set "defaultWidth" to 100 and leave an earlier "defaultHeight" as it was.
    writeDefaultSize (*child, bounds.getWidth(), bounds.getHeight());
    triggerAsyncUpdate();
}

void FlexBox::setChildVisibility (Base::Ptr child, bool shouldBeVisible)
{
    auto& info = viewport.content.childInfo[child.get()];
    info.forceShow = shouldBeVisible;
    info.forceHide = ! shouldBeVisible;
    info.includeWhenHidden = false;
    triggerAsyncUpdate();
}

void FlexBox::handleAsyncUpdate()
{
    viewport.content.rebuildLayout();
    viewport.resized();
}

void FlexBox::resized()
{
    if (! cssInitialised)
    {
        // Without a root the flag stays false and the next resize tries again; once found, the
        // sheet is not fetched again here.
        if (auto* root = simple_css::CSSRootComponent::find (this))
        {
            viewport.content.setCSS (root->css);
            viewport.styleSheet = root->css.getForComponent (&viewport.content);
            cssInitialised = true;
        }
    }

    // juce calls resized() from setBounds() only when the size changes, so an unchanged size needs
    // the direct call to get a new layout.
    if (viewport.getWidth() == getWidth() && viewport.getHeight() == getHeight())
        viewport.resized();
    else
        viewport.setBounds (getLocalBounds());
}

} // namespace kobu::dyncomp
