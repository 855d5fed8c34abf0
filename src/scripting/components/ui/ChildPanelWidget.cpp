#include "scripting/components/ui/ChildPanelWidget.h"

#include "scripting/components/ScriptingApiContent.h"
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
        p->removeSubComponentListener (this);

    removeCallbackListener (this);
    childWidgets.clear();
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
