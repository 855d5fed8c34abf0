#include "scripting/components/ui/ChildPanelWidget.h"

#include "scripting/components/ScriptingApiContent.h"
#include "scripting/components/ui/BorderPanelSetup.h"
#include "scripting/components/ui/ScriptCreatedComponentWrapper.h"

#include <algorithm>

namespace kobu::ScriptCreatedComponentWrappers
{

using ScriptComponent = ScriptingApi::Content::ScriptComponent;

ChildPanelWidget::ChildPanelWidget (ScriptPanel& childPanel)
    : BorderPanel (&childPanel.getDrawActionHandler()),
      panel (&childPanel),
      properties (childPanel.getPropertyValueTree())
{
    addMouseCallbackListener (this);
    childPanel.addSubComponentListener (this);
    properties.addListener (this);

    getConstrainer().addListener (this);
    BorderPanelSetup::applySettingsOfCreation (*this, childPanel, *this);

    // showAsPopup() and closeAsPopup() tell by a change message, not by a property.
    childPanel.addChangeListener (this);
    updateFromPanel();
    addMissingChildWidgets (childPanel, *this, childWidgets);

    // Fades, repaints and z-levels come as they come to the wrapper of a top-level component.
    juce::WeakReference<ScriptComponent> weakPanel (&childPanel);

    childPanel.getFadeBroadcaster().addListener (asComponent(), [] (juce::Component& w, bool shouldBeVisible, int ms)
    {
        ScriptCreatedComponentWrapper::fadeWidget (&w, shouldBeVisible, ms);
    }, false);

    childPanel.getRepaintBroadcaster().addListener (asComponent(), [weakPanel] (juce::Component& w, bool)
    {
        ScriptCreatedComponentWrapper::updatePseudoStateAndRepaint (&w, weakPanel.get());
    }, false);

    childPanel.addZLevelListener (this);

    // The new widget shows the child's current state: its routine paints once for it.
    childPanel.repaint();
}

ChildPanelWidget::~ChildPanelWidget()
{
    cancelPendingUpdate();
    properties.removeListener (this);

    if (auto* p = panel.get())
    {
        p->removeZLevelListener (this);
        p->getFadeBroadcaster().removeListener (asComponent());
        p->getRepaintBroadcaster().removeListener (asComponent());
        p->removeSubComponentListener (this);
        p->removeChangeListener (this);
    }

    BorderPanelSetup::stopFollowing (*this, panel.get(), *this);
    removeCallbackListener (this);
    childWidgets.clear();
}

void ChildPanelWidget::animationChanged()
{
    // The panel tells its listeners from the script thread too: the widget takes the
    // animation on the message thread, and not at all once it is gone.
    auto* p = panel.get();
    auto animation = p != nullptr ? p->getAnimation() : nullptr;
    juce::Component::SafePointer<ChildPanelWidget> safeThis (this);

    auto show = [safeThis, animation]
    {
        if (auto* w = safeThis.getComponent())
            w->setAnimation (animation);
    };

    if (juce::MessageManager::existsAndIsCurrentThread())
        show();
    else
        juce::MessageManager::callAsync (std::move (show));
}

void ChildPanelWidget::paintRoutineChanged()
{
    juce::Component::SafePointer<ChildPanelWidget> safeThis (this);

    auto update = [safeThis]
    {
        if (auto* w = safeThis.getComponent())
            w->newPaintActionsAvailable();
    };

    if (juce::MessageManager::existsAndIsCurrentThread())
        update();
    else
        juce::MessageManager::callAsync (std::move (update));
}

void ChildPanelWidget::boundsChanged (const juce::Rectangle<int>& newBounds)
{
    if (auto* p = panel.get())
    {
        p->setScriptObjectPropertyWithChangeMessage ("x", newBounds.getX(), juce::sendNotification);
        p->setScriptObjectPropertyWithChangeMessage ("y", newBounds.getY(), juce::sendNotification);
    }
}

void ChildPanelWidget::updateFromPanel()
{
    auto* p = panel.get();

    if (p == nullptr)
        return;

    const auto number = [p] (int index) { return (int) p->getPropertyValueByIndex (index); };

    setBounds (number (ScriptComponent::x), number (ScriptComponent::y), number (ScriptComponent::width), number (ScriptComponent::height));
    setUsesPaintRoutine (p->drawsCustomContent());

    // As on a top-level panel: a disabled child takes no clicks (they reach what lies below it).
    ScriptCreatedComponentWrapper::updateVisibilityAndEnablement (this, p);
    BorderPanelSetup::applyFollowedProperties (*this, *p, BorderPanelSetup::Slot::none);
}


void ChildPanelWidget::newPaintActionsAvailable()
{
    // A routine set (or a picture shown) after the widget was made publishes its first list.
    if (auto* p = panel.get())
        setUsesPaintRoutine (p->drawsCustomContent());

    repaint();
}

void ChildPanelWidget::zLevelChanged (ZLevel newLevel)
{
    ScriptCreatedComponentWrapper::applyZLevel (this, newLevel);
}

void ChildPanelWidget::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        updateFromPanel();
    else
        triggerAsyncUpdate();
}

void ChildPanelWidget::changeListenerCallback (SafeChangeBroadcaster*)
{
    // A popup child shows exactly while it is shown as one.
    ScriptCreatedComponentWrapper::updateVisibilityAndEnablement (this, panel.get());

    repaint();
}

void ChildPanelWidget::addMissingChildWidgets (ScriptPanel& parentPanel, juce::Component& parentWidget,
                                               juce::OwnedArray<ChildPanelWidget>& widgets)
{
    for (auto* child : parentPanel.getChildPanels())
    {
        const auto shown = std::any_of (widgets.begin(), widgets.end(), [child] (ChildPanelWidget* w) { return w->getPanel() == child; });

        if (! shown)
            parentWidget.addChildComponent (widgets.add (new ChildPanelWidget (*child)));
    }
}

void ChildPanelWidget::removeChildWidgetsOf (ScriptComponent* removed, juce::OwnedArray<ChildPanelWidget>& widgets)
{
    for (int i = widgets.size(); --i >= 0;)
    {
        auto* shown = widgets.getUnchecked (i)->getPanel();

        if (shown == nullptr || shown == removed)
            widgets.remove (i);
    }
}

void ChildPanelWidget::subComponentAdded (ScriptComponent*)
{
    if (auto* p = panel.get())
        addMissingChildWidgets (*p, *this, childWidgets);
}

void ChildPanelWidget::subComponentRemoved (ScriptComponent* removed)
{
    removeChildWidgetsOf (removed, childWidgets);
}

bool ChildPanelWidget::takesEvents() const
{
    auto* p = panel.get();
    auto* content = p != nullptr ? p->getContent() : nullptr;
    return content != nullptr && ! content->isAllowedToAddComponents();
}

void ChildPanelWidget::mouseCallback (const juce::var& eventObject)
{
    // The widget fills the same object again for its next event: the queued call gets a copy.
    if (auto* p = panel.get(); p != nullptr && p->getMouseCallback().isValid() && takesEvents())
        p->getMouseCallback().callWithOneArgument (eventObject.clone());
}

void ChildPanelWidget::fileDropCallback (const juce::var& eventObject)
{
    if (auto* p = panel.get(); p != nullptr && p->getFileDropCallback().isValid() && takesEvents())
        p->getFileDropCallback().callWithOneArgument (eventObject.clone());
}

} // namespace kobu::ScriptCreatedComponentWrappers
