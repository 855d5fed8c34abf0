#include "scripting/components/ui/BorderPanelSetup.h"

#include "scripting/components/ui/PanelWrapper.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "scripting/graphics/ScriptRectangle.h"

namespace kobu::ScriptCreatedComponentWrappers
{

using ScriptComponent = ScriptingApi::Content::ScriptComponent;
using ScriptPanel = ScriptingApi::Content::ScriptPanel;

namespace
{
    juce::Colour panelColour (const ScriptPanel& panel, int index)
    {
        return juce::Colour (getColourValueFromVar (panel.getPropertyValueByIndex (index)));
    }

    /** The cursor listener is bound to the widget as a component, so that it ends with it. */
    juce::Component& cursorOwner (BorderPanel& widget)      { return static_cast<juce::Component&> (widget); }
} // namespace

void BorderPanelSetup::applySettingsOfCreation (BorderPanel& widget, ScriptPanel& panel, ScriptPanel::AnimationListener& animationListener)
{
    widget.setDraggable ((int) panel.getPropertyValueByIndex (ScriptPanel::allowDragging) != 0);

    // The bounds as an array of four numbers or as a Rectangle object; anything else leaves
    // the drag free (an empty area).
    const auto& bounds = panel.getDraggingBounds();
    widget.setDragArea (bounds.isObject() || bounds.isArray() ? getIntRectangleFromVar (bounds) : juce::Rectangle<int>());

    widget.setIsPopupPanel ((bool) panel.getPropertyValueByIndex (ScriptPanel::isPopupPanel));
    widget.setBufferedToImage ((bool) panel.getPropertyValueByIndex (ScriptPanel::bufferToImage));

    widget.setFileDropLevel (PanelWrapper::getFileDropLevelIndex (panel.getFileDropLevel()));
    widget.setFileDropPatterns (PanelWrapper::parseFileDropPatterns (panel.getFileDropExtension()));

    // A click opens the layout as a popup of the tile that holds the interface.
    if (panel.getPopupData().isObject())
    {
        widget.setPopupData (panel.getPopupData());
        // The panel keeps the area as the script gave it; the popup opens at whole pixels.
        const auto popupArea = panel.getPopupBounds().toNearestInt();
        widget.setPopupPosition (popupArea.getPosition());
        widget.setPopupSize (popupArea.getWidth(), popupArea.getHeight());
    }

    widget.onClose = [weakPanel = juce::WeakReference<ScriptComponent> (&panel)]
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (weakPanel.get()))
            p->closeAsPopup();
    };

    panel.addAnimationListener (&animationListener);
    widget.setAnimation (panel.getAnimation());

    // The cursor comes at once and then with every change the script makes.
    panel.getCursorBroadcaster().addListener (cursorOwner (widget), [] (juce::Component& w, ScriptPanel::MouseCursorInfo info)
    {
        w.setMouseCursor (PanelWrapper::createMouseCursor (info));
    });
}

void BorderPanelSetup::stopFollowing (BorderPanel& widget, ScriptPanel* panel, ScriptPanel::AnimationListener& animationListener)
{
    if (panel != nullptr)
    {
        panel->removeAnimationListener (&animationListener);
        panel->getCursorBroadcaster().removeListener (cursorOwner (widget));
    }

    widget.onClose = nullptr;
}

bool BorderPanelSetup::applyProperty (BorderPanel& widget, const ScriptPanel& panel, int index, Slot slot)
{
    const auto value = [&panel] (int i) { return panel.getPropertyValueByIndex (i); };

    switch (index)
    {
        case ScriptComponent::tooltip:              widget.setTooltip (value (index).toString()); return true;
        case ScriptComponent::textColour:
        case ScriptComponent::itemColour:
        case ScriptComponent::itemColour2:
            widget.setColours (panelColour (panel, ScriptComponent::itemColour), panelColour (panel, ScriptComponent::itemColour2),
                               panelColour (panel, ScriptComponent::textColour));
            return true;
        case ScriptPanel::borderSize:
        case ScriptPanel::borderRadius:
            widget.setBorder ((float) (double) value (ScriptPanel::borderSize), (float) (double) value (ScriptPanel::borderRadius));
            return true;
        case ScriptPanel::opaque:                   widget.setOpaque ((bool) value (index)); return true;
        case ScriptPanel::allowCallbacks:
            widget.setCallbackLevel (juce::jmax (0, ScriptPanel::getCallbackLevelNames().indexOf (value (index).toString())));
            return true;
        case ScriptPanel::popupMenuItems:
        {
            auto items = juce::StringArray::fromLines (value (index).toString());
            items.removeEmptyStrings();
            widget.setMenuEntries (items);
            return true;
        }
        case ScriptPanel::popupOnRightClick:        widget.setMenuOnRightClick ((bool) value (index)); return true;
        case ScriptPanel::popupMenuAlign:           widget.setAlignMenuToComponent ((bool) value (index)); return true;
        case ScriptPanel::selectedPopupIndex:       widget.setActiveMenuItem ((int) value (index)); return true;
        case ScriptPanel::holdIsRightClick:         widget.setHoldIsRightClick ((bool) value (index)); return true;
        case ScriptPanel::enableMidiLearn:
            // Without a slot there is nothing to learn: the right click stays the script's.
            if (slot == Slot::ofProcessor)
                widget.setAutomationPopupOnRightClick ((bool) value (index));

            return true;
        case ScriptComponent::min:
        case ScriptComponent::max:
        case ScriptPanel::stepSize:
        {
            // The range, when it is one (an equal or reversed pair leaves the last one).
            const auto lo = (double) value (ScriptComponent::min);
            const auto hi = (double) value (ScriptComponent::max);

            if (hi > lo)
                widget.setRange ({ lo, hi, juce::jmax (0.0, (double) value (ScriptPanel::stepSize)) });

            return true;
        }
        default:
            return false;
    }
}

void BorderPanelSetup::applyFollowedProperties (BorderPanel& widget, const ScriptPanel& panel, Slot slot)
{
    // One property of each group is enough: a group is applied whole.
    static constexpr int followed[] = {
        ScriptComponent::tooltip, ScriptComponent::itemColour, ScriptPanel::borderSize, ScriptPanel::opaque,
        ScriptPanel::allowCallbacks, ScriptPanel::popupMenuItems, ScriptPanel::popupOnRightClick, ScriptPanel::popupMenuAlign,
        ScriptPanel::selectedPopupIndex, ScriptPanel::holdIsRightClick, ScriptPanel::enableMidiLearn, ScriptComponent::min
    };

    for (auto index : followed)
        applyProperty (widget, panel, index, slot);
}

} // namespace kobu::ScriptCreatedComponentWrappers
