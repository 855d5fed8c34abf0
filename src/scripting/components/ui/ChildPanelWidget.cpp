#include "scripting/components/ui/ChildPanelWidget.h"

#include "scripting/components/ScriptingApiContent.h"
#include "scripting/components/ui/PanelWrapper.h"
#include "scripting/engine/ColourValueFromVar.h"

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

    applySettingsOfCreation (childPanel);
    updateFromPanel();
    addMissingChildWidgets (childPanel, *this, childWidgets);

    // The new widget shows the child's current state: its routine paints once for it.
    childPanel.repaint();
}

ChildPanelWidget::~ChildPanelWidget()
{
    cancelPendingUpdate();
    properties.removeListener (this);

    if (auto* p = panel.get())
    {
        p->removeSubComponentListener (this);
        p->removeAnimationListener (this);
        p->getCursorBroadcaster().removeListener (static_cast<juce::Component&> (*this));
    }

    removeCallbackListener (this);
    childWidgets.clear();
}

void ChildPanelWidget::applySettingsOfCreation (ScriptPanel& childPanel)
{
    // Dragging, its bounds, the popup-panel flag and the image buffering are taken when the
    // widget is made, as for a top-level panel: a later change reaches the next widget.
    setDraggable ((int) childPanel.getPropertyValueByIndex (ScriptPanel::allowDragging) != 0);

    if (auto* area = childPanel.getDraggingBounds().getArray(); area != nullptr && area->size() == 4)
        setDragArea ({ (int) area->getReference (0), (int) area->getReference (1),
                       (int) area->getReference (2), (int) area->getReference (3) });

    getConstrainer().addListener (this);
    setIsPopupPanel ((bool) childPanel.getPropertyValueByIndex (ScriptPanel::isPopupPanel));
    setBufferedToImage ((bool) childPanel.getPropertyValueByIndex (ScriptPanel::bufferToImage));

    setFileDropLevel (PanelWrapper::getFileDropLevelIndex (childPanel.getFileDropLevel()));
    setFileDropPatterns (PanelWrapper::parseFileDropPatterns (childPanel.getFileDropExtension()));

    if (childPanel.getPopupData().isObject())
    {
        setPopupData (childPanel.getPopupData());
        const auto popupArea = childPanel.getPopupBounds().toNearestInt();
        setPopupPosition (popupArea.getPosition());
        setPopupSize (popupArea.getWidth(), popupArea.getHeight());
    }

    childPanel.addAnimationListener (this);
    setAnimation (childPanel.getAnimation());

    // The cursor comes at once and then with every change the script makes.
    childPanel.getCursorBroadcaster().addListener (static_cast<juce::Component&> (*this),
                                                   [] (juce::Component& w, ScriptPanel::MouseCursorInfo info)
    {
        w.setMouseCursor (PanelWrapper::createMouseCursor (info));
    });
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
    const auto colour = [p] (int index) { return juce::Colour (getColourValueFromVar (p->getPropertyValueByIndex (index))); };

    setBounds (number (ScriptComponent::x), number (ScriptComponent::y), number (ScriptComponent::width), number (ScriptComponent::height));
    setColours (colour (ScriptComponent::itemColour), colour (ScriptComponent::itemColour2), colour (ScriptComponent::textColour));
    setBorder ((float) (double) p->getPropertyValueByIndex (ScriptPanel::borderSize),
               (float) (double) p->getPropertyValueByIndex (ScriptPanel::borderRadius));
    setCallbackLevel (juce::jmax (0, ScriptPanel::getCallbackLevelNames().indexOf (p->getPropertyValueByIndex (ScriptPanel::allowCallbacks).toString())));
    setUsesPaintRoutine (p->drawsCustomContent());
    setVisible (p->isShowing (false));

    setTooltip (p->getPropertyValueByIndex (ScriptComponent::tooltip).toString());
    setOpaque ((bool) p->getPropertyValueByIndex (ScriptPanel::opaque));

    auto items = juce::StringArray::fromLines (p->getPropertyValueByIndex (ScriptPanel::popupMenuItems).toString());
    items.removeEmptyStrings();
    setMenuEntries (items);
    setMenuOnRightClick ((bool) p->getPropertyValueByIndex (ScriptPanel::popupOnRightClick));
    setAlignMenuToComponent ((bool) p->getPropertyValueByIndex (ScriptPanel::popupMenuAlign));
    setActiveMenuItem ((int) p->getPropertyValueByIndex (ScriptPanel::selectedPopupIndex));
    setHoldIsRightClick ((bool) p->getPropertyValueByIndex (ScriptPanel::holdIsRightClick));

    // The range, when it is one (an equal or reversed pair leaves the last one).
    const auto lo = (double) p->getPropertyValueByIndex (ScriptComponent::min);
    const auto hi = (double) p->getPropertyValueByIndex (ScriptComponent::max);

    if (hi > lo)
        setRange ({ lo, hi, juce::jmax (0.0, (double) p->getPropertyValueByIndex (ScriptPanel::stepSize)) });
}

void ChildPanelWidget::newPaintActionsAvailable()
{
    // A routine set (or a picture shown) after the widget was made publishes its first list.
    if (auto* p = panel.get())
        setUsesPaintRoutine (p->drawsCustomContent());

    repaint();
}

void ChildPanelWidget::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        updateFromPanel();
    else
        triggerAsyncUpdate();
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
