/*
 * Builds the widget that shows a script panel and keeps the two in step. Property and value
 * updates go from the panel to the widget; mouse events, file drops and drag positions go back to
 * the panel. The constructor makes the widget first, then registers as listener for animation,
 * cursor and child-panel changes, and the destructor undoes those registrations. Notifications
 * that may arrive on the script thread are moved to the message thread, with safe pointers that
 * turn null when the widget has been deleted.
 */
#include "scripting/components/ui/PanelWrapper.h"

#include "scripting/components/ui/ScriptModalOverlay.h"
#include "scripting/engine/ColourValueFromVar.h"

#include <functional>

namespace kobu::ScriptCreatedComponentWrappers
{

using ScriptComponent = ScriptingApi::Content::ScriptComponent;
using ScriptPanel = ScriptingApi::Content::ScriptPanel;

namespace
{
    // Reads the colour from the component, not from an update's argument, so the property must
    // already be stored when this is called.
    juce::Colour panelWrapperColour (const ScriptComponent& c, int index)
    {
        return juce::Colour (getColourValueFromVar (c.getPropertyValueByIndex (index)));
    }
} // namespace

//==============================================================================
PanelWrapper::PanelWrapper (Holder& holder, int index)
    : ScriptCreatedComponentWrapper (holder, index)
{
    // The engine has no windows: external file drags of panels start here.
    static const bool dragHandlerInstalled = []
    {
        // The static initialiser runs once per process, with the first wrapper made; later
        // wrappers find the handler in place. The false argument lets the drop target copy the
        // files but not move them.
        ScriptPanel::setExternalFileDragHandler ([] (const juce::StringArray& paths, std::function<void()> onDragEnd)
        {
            juce::DragAndDropContainer::performExternalDragDropOfFiles (paths, false, nullptr, std::move (onDragEnd));
        });

        return true;
    }();

    juce::ignoreUnused (dragHandlerInstalled);

    auto* sp = getScriptPanel();

    // The component may not be a script panel. The widget is then built without a draw-action
    // handler and with an empty name, and the panel-specific setup below is skipped.
    auto panel = std::make_unique<BorderPanel> (sp != nullptr ? &sp->getDrawActionHandler() : nullptr);
    const auto name = sp != nullptr ? sp->getName().toString() : juce::String();
    panel->setName (name);

    // The MIDI-learn menu ("enableMidiLearn") learns the panel's slot of the script processor.
    if (auto* p = getProcessor())
        panel->setup (p, index, name);

    panel->setUsesPaintRoutine (sp != nullptr && sp->drawsCustomContent());
    panel->addMouseCallbackListener (this);
    panel->getConstrainer().addListener (this);
    // From here on getBorderPanel() finds the widget; the code below and the property updates
    // depend on that.
    widget = std::move (panel);

    if (sp != nullptr)
    {
        auto* bp = getBorderPanel();
        bp->setFileDropLevel (getFileDropLevelIndex (sp->getFileDropLevel()));
        bp->setFileDropPatterns (parseFileDropPatterns (sp->getFileDropExtension()));

        // The drag area is taken over just when the value is an array of exactly four numbers: x,
        // y, width and height. Anything else leaves the widget's own default.
        if (auto* area = sp->getDraggingBounds().getArray(); area != nullptr && area->size() == 4)
            bp->setDragArea ({ (int) area->getReference (0), (int) area->getReference (1),
                                 (int) area->getReference (2), (int) area->getReference (3) });

        // A click opens the layout as a popup of the tile that holds the interface.
        if (sp->getPopupData().isObject())
        {
            bp->setPopupData (sp->getPopupData());
            const auto popupArea = sp->getPopupBounds().toNearestInt();
            bp->setPopupPosition (popupArea.getPosition());
            bp->setPopupSize (popupArea.getWidth(), popupArea.getHeight());
        }

        // The widget keeps this callback, so it holds the panel weakly: closing after the panel
        // has been deleted does nothing.
        bp->onClose = [weakPanel = juce::WeakReference<ScriptComponent> (sp)]
        {
            if (auto* p = dynamic_cast<ScriptPanel*> (weakPanel.get()))
                p->closeAsPopup();
        };

        // Registers first and then hands over the current animation, so one that was set before
        // this widget existed is shown too.
        sp->addAnimationListener (this);
        bp->setAnimation (sp->getAnimation());

        // The cursor callback reaches the widget through a safe pointer and does nothing once the
        // widget is gone.
        juce::Component::SafePointer<juce::Component> safeWidget (widget.get());
        sp->getCursorBroadcaster().addListener (*this, [safeWidget] (PanelWrapper&, ScriptPanel::MouseCursorInfo info)
        {
            if (auto* w = safeWidget.getComponent())
                w->setMouseCursor (createMouseCursor (info));
        });
    }

    // Runs while widgetBuilt is still false, which lets the properties that are fixed at
    // construction through in updateWidgetProperty(). Setting the flag any earlier would leave
    // dragging, the popup flag and image buffering unapplied.
    applyAllProperties();
    widgetBuilt = true;

    if (sp != nullptr)
    {
        // Child panels that already exist get their widgets from the call below; those added later
        // arrive through subComponentAdded().
        sp->addSubComponentListener (this);
        ChildPanelWidget::addMissingChildWidgets (*sp, *widget, childWidgets);
    }

    // A new widget shows the panel's current state: the routine paints once for it.
    if (sp != nullptr)
        sp->repaint();
}

PanelWrapper::~PanelWrapper()
{
    // Unregisters from the panel before anything is taken down, so that no notification reaches a
    // half-destroyed wrapper. If the panel is already gone there is nothing to unregister from.
    if (auto* sp = getScriptPanel())
    {
        sp->removeAnimationListener (this);
        sp->removeSubComponentListener (this);
        sp->getCursorBroadcaster().removeListener (*this);
    }

    // The child widgets sit inside the panel's widget and are deleted while it still exists.
    childWidgets.clear();

    if (auto* bp = getBorderPanel())
    {
        bp->removeCallbackListener (this);
        bp->onClose = nullptr;
    }

    // Turns weak references to this wrapper null now, before the base class is destroyed.
    masterReference.clear();
}

//==============================================================================
void PanelWrapper::updateWidgetProperty (int index, const juce::var& newValue)
{
    ScriptCreatedComponentWrapper::updateWidgetProperty (index, newValue);

    auto* bp = getBorderPanel();
    auto* sp = getScriptPanel();

    // The base class has already handled the property at this point; what follows needs both the
    // widget and the panel.
    if (bp == nullptr || sp == nullptr)
        return;

    switch (index)
    {
        case ScriptComponent::tooltip:              bp->setTooltip (newValue.toString()); break;
        case ScriptComponent::textColour:
        case ScriptComponent::itemColour:
        case ScriptComponent::itemColour2:          applyColours(); break;
        case ScriptPanel::borderSize:
        case ScriptPanel::borderRadius:             applyBorder(); break;
        case ScriptPanel::opaque:                   bp->setOpaque ((bool) newValue); break;
        // Dragging, the popup-panel flag and the image buffering are set when the widget is
        // made: a later change reaches the next wrapper.
        case ScriptPanel::allowDragging:            if (! widgetBuilt) bp->setDraggable ((int) newValue != 0); break;
        case ScriptPanel::allowCallbacks:
            // indexOf() gives -1 for an unknown level name, which jmax turns into level 0.
            bp->setCallbackLevel (juce::jmax (0, ScriptPanel::getCallbackLevelNames().indexOf (newValue.toString())));
            break;
        case ScriptPanel::popupMenuItems:
        {
            // Each line is one menu entry. Blank lines are dropped, so they do not count towards
            // an entry's position: "A", an empty line and "B" give two entries.
            auto items = juce::StringArray::fromLines (newValue.toString());
            items.removeEmptyStrings();
            bp->setMenuEntries (items);
            break;
        }
        case ScriptPanel::popupOnRightClick:        bp->setMenuOnRightClick ((bool) newValue); break;
        case ScriptPanel::popupMenuAlign:           bp->setAlignMenuToComponent ((bool) newValue); break;
        case ScriptPanel::selectedPopupIndex:       bp->setActiveMenuItem ((int) newValue); break;
        case ScriptPanel::enableMidiLearn:          bp->setAutomationPopupOnRightClick ((bool) newValue); break;
        case ScriptPanel::holdIsRightClick:         bp->setHoldIsRightClick ((bool) newValue); break;
        case ScriptPanel::isPopupPanel:
            if (! widgetBuilt)
            {
                bp->setIsPopupPanel ((bool) newValue);
                // The popup flag affects whether the panel may be visible, so visibility is worked
                // out again straight after it is set.
                updateVisibilityAndEnablement();
            }

            break;
        case ScriptPanel::bufferToImage:            if (! widgetBuilt) bp->setBufferedToImage ((bool) newValue); break;
        case ScriptComponent::min:
        case ScriptComponent::max:
        case ScriptPanel::stepSize:
        {
            // The three properties arrive one at a time but form one range, so each change reads
            // all of them from the panel. A range with max not above min is skipped and the widget
            // keeps its previous one. A negative step becomes 0: min 0, max 10 and step -1 give 0
            // to 10 with step 0.
            const auto lo = (double) sp->getPropertyValueByIndex (ScriptComponent::min);
            const auto hi = (double) sp->getPropertyValueByIndex (ScriptComponent::max);

            if (hi > lo)
                bp->setRange ({ lo, hi, juce::jmax (0.0, (double) sp->getPropertyValueByIndex (ScriptPanel::stepSize)) });

            break;
        }
        default:
            break;
    }
}

void PanelWrapper::updateWidgetValue (const juce::var&)
{
    // Value notifications also come from showAsPopup() and closeAsPopup(): a popup panel
    // shows exactly while it is shown as one.
    auto* bp = getBorderPanel();
    auto* sp = getScriptPanel();

    if (bp == nullptr || sp == nullptr)
        return;

    // A modal popup is shown and hidden through the overlay, which also handles the veil; other
    // panels just switch their own visibility. The value itself is not used, as the state is read
    // from the panel.
    if (sp->isModalPopup())
        updateModalPopup (*bp, *sp);
    else
        bp->setVisible (sp->isShowing (false));

    bp->repaint();
}

void PanelWrapper::updateModalPopup (BorderPanel& bp, ScriptPanel& sp)
{
    // The overlay is shared by the holder's panels, so comparing its popup with this widget tells
    // whether the veil is up for this panel or for another one.
    auto& overlay = getHolder().getPopupOverlay();
    const auto isShownOnVeil = overlay.getPopupComponent() == &bp;

    if (! sp.isShowing (true))
    {
        // Closing the overlay when it shows a different panel would take that one down, so here
        // the widget merely hides itself.
        if (isShownOnVeil)
            overlay.closePopup();
        else
            bp.setVisible (false);

        return;
    }

    // Repeated value notifications while the popup is open must not show it a second time.
    if (isShownOnVeil)
        return;

    // A click on the veil closes the panel as a popup (which tells its script).
    juce::WeakReference<ScriptComponent> weakPanel (&sp);

    // The callback checks that the panel is still shown as a popup, so a panel that has already
    // been closed is not closed again.
    overlay.showPopup (bp, [weakPanel]
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (weakPanel.get()); p != nullptr && p->isShownAsPopup())
            p->closeAsPopup();
    });

    // Raises the widget without giving it the keyboard focus.
    bp.toFront (false);
}

void PanelWrapper::applyColours()
{
    auto* bp = getBorderPanel();
    auto* sp = getScriptPanel();

    // The widget takes its three colours in one call, so a change to one of them sends the other
    // two again unchanged.
    if (bp != nullptr && sp != nullptr)
        bp->setColours (panelWrapperColour (*sp, ScriptComponent::itemColour),
                        panelWrapperColour (*sp, ScriptComponent::itemColour2),
                        panelWrapperColour (*sp, ScriptComponent::textColour));
}

void PanelWrapper::applyBorder()
{
    auto* bp = getBorderPanel();
    auto* sp = getScriptPanel();

    // Size and radius are set together, each read from the panel, whichever of the two has
    // changed.
    if (bp != nullptr && sp != nullptr)
        bp->setBorder ((float) (double) sp->getPropertyValueByIndex (ScriptPanel::borderSize),
                       (float) (double) sp->getPropertyValueByIndex (ScriptPanel::borderRadius));
}

//==============================================================================
bool PanelWrapper::takesEvents() const
{
    auto* sp = getScriptPanel();
    auto* content = sp != nullptr ? sp->getContent() : nullptr;

    // While components may still be added, the script's onInit is running and events are held back
    // from its callbacks.
    if (content == nullptr || content->isAllowedToAddComponents())
        return false;

    // Child panels are accepted before the lookup below, which would search for them by name in
    // the content's component list.
    if (sp->isChildPanel())
        return true;

    // Finding the name is not enough: after a rebuild it may belong to a new component, so the
    // entry must also be this very object.
    const auto index = content->getComponentIndex (sp->getName());
    return index >= 0 && content->getComponent (index) == sp;
}

void PanelWrapper::mouseCallback (const juce::var& eventObject)
{
    // The widget fills the same object again for its next event: the queued call gets a copy.
    if (auto* sp = getScriptPanel(); sp != nullptr && sp->getMouseCallback().isValid() && takesEvents())
        sp->getMouseCallback().callWithOneArgument (eventObject.clone());
}

void PanelWrapper::fileDropCallback (const juce::var& eventObject)
{
    // The validity test keeps drops from being cloned and sent when the script has set no
    // callback. The clone is needed for the same reason as in mouseCallback().
    if (auto* sp = getScriptPanel(); sp != nullptr && sp->getFileDropCallback().isValid() && takesEvents())
        sp->getFileDropCallback().callWithOneArgument (eventObject.clone());
}

void PanelWrapper::boundsChanged (const juce::Rectangle<int>& newBounds)
{
    if (auto* sp = getScriptPanel())
    {
        // Writes the position back in the way a property change is made, with a notification, so
        // that others following "x" and "y" learn of the drag.
        sp->setScriptObjectPropertyWithChangeMessage ("x", newBounds.getX(), juce::sendNotification);
        sp->setScriptObjectPropertyWithChangeMessage ("y", newBounds.getY(), juce::sendNotification);
    }
}

void PanelWrapper::animationChanged()
{
    // The animation is handed over on the message thread, which draws it; a later change
    // posts after this one, so the last animation set is the one shown.
    auto* sp = getScriptPanel();
    // The animation is read on the calling thread and travels with the lambda, so each posted call
    // shows the animation that was current when it was posted.
    auto animation = sp != nullptr ? sp->getAnimation() : nullptr;
    juce::Component::SafePointer<juce::Component> safeWidget (widget.get());

    auto show = [safeWidget, animation]
    {
        if (auto* bp = dynamic_cast<BorderPanel*> (safeWidget.getComponent()))
            bp->setAnimation (animation);
    };

    if (juce::MessageManager::existsAndIsCurrentThread())
        show();
    else
        juce::MessageManager::callAsync (std::move (show));
}

void PanelWrapper::paintRoutineChanged()
{
    // The panel tells its wrappers from the script thread too: the widget learns on the
    // message thread whether it draws the routine's actions, then repaints.
    juce::Component::SafePointer<juce::Component> safeWidget (widget.get());
    juce::WeakReference<ScriptComponent> weakPanel (getScriptPanel());

    auto update = [safeWidget, weakPanel]
    {
        auto* bp = dynamic_cast<BorderPanel*> (safeWidget.getComponent());
        auto* sp = dynamic_cast<ScriptPanel*> (weakPanel.get());

        if (bp == nullptr)
            return;

        // The panel is asked when the update runs, not when it is posted, so the widget gets the
        // state of that moment. If the panel has gone by then, the flag is left alone and the
        // widget still repaints.
        if (sp != nullptr)
            bp->setUsesPaintRoutine (sp->drawsCustomContent());

        bp->repaint();
    };

    if (juce::MessageManager::existsAndIsCurrentThread())
        update();
    else
        juce::MessageManager::callAsync (std::move (update));
}

void PanelWrapper::subComponentAdded (ScriptComponent*)
{
    // The added component is not needed: the panel's children are compared with the widgets at
    // hand, and the missing ones are made.
    if (auto* sp = getScriptPanel(); sp != nullptr && widget != nullptr)
        ChildPanelWidget::addMissingChildWidgets (*sp, *widget, childWidgets);
}

void PanelWrapper::subComponentRemoved (ScriptComponent* removed)
{
    ChildPanelWidget::removeChildWidgetsOf (removed, childWidgets);
}

void PanelWrapper::repaintWidgetOnMessageThread()
{
    // The panel tells its wrappers from the script thread: the widget repaints on the message
    // thread, and not at all once it is gone.
    juce::Component::SafePointer<juce::Component> safeWidget (widget.get());

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (auto* w = safeWidget.getComponent())
            w->repaint();

        return;
    }

    juce::MessageManager::callAsync ([safeWidget]
    {
        if (auto* w = safeWidget.getComponent())
            w->repaint();
    });
}

//==============================================================================
int PanelWrapper::getFileDropLevelIndex (const juce::String& levelName)
{
    // An unknown name gives -1 from indexOf() and so level 0.
    return juce::jmax (0, MouseCallbackComponent::getCallbackLevelNames (true).indexOf (levelName));
}

juce::StringArray PanelWrapper::parseFileDropPatterns (const juce::String& wildcards)
{
    // A separator inside double or single quotes belongs to the entry.
    auto patterns = juce::StringArray::fromTokens (wildcards, ";,", "\"'");
    // "*.wav, *.aif" splits into "*.wav" and " *.aif"; trimming removes the leading space, which
    // would otherwise be part of the pattern. Doubled separators leave empty entries, dropped
    // next.
    patterns.trim();
    patterns.removeEmptyStrings();
    return patterns;
}

PanelWrapper::DrawnCursor PanelWrapper::drawCursor (const ScriptPanel::MouseCursorInfo& info)
{
    constexpr int size = drawnCursorSize;
    // The image starts out cleared, so whatever the path does not cover stays transparent.
    DrawnCursor cursor { juce::Image (juce::Image::ARGB, size, size, true), {} };

    {
        juce::Graphics g (cursor.image);
        // Scaling changes the path, so it is done on a copy. Proportions are kept and the result
        // is centred: a path of 100 by 50 becomes 30 by 15, with 7.5 pixels free above and below.
        auto p = info.path;
        p.scaleToFit (0.0f, 0.0f, (float) size, (float) size, true);
        g.setColour (info.colour);
        g.fillPath (p);
    }

    // X11 takes the hot spot as unsigned coordinates inside the image.
    cursor.hotSpot = { juce::jlimit (0, size - 1, juce::roundToInt (info.hitPoint.x * (float) size)),
                       juce::jlimit (0, size - 1, juce::roundToInt (info.hitPoint.y * (float) size)) };
    // The hit point is a share of the image size: 0.5 gives pixel 15, while 1.0 gives 30 and is
    // limited to 29, the last pixel inside the image.
    return cursor;
}

juce::MouseCursor PanelWrapper::createMouseCursor (const ScriptPanel::MouseCursorInfo& info)
{
    // An empty path means a standard cursor. The type number is limited to the valid enum range
    // before the cast, so a number that is too high selects the last type and a negative one the
    // first.
    if (info.path.isEmpty())
        return juce::MouseCursor ((juce::MouseCursor::StandardCursorType) juce::jlimit (0, (int) juce::MouseCursor::NumStandardCursorTypes - 1,
                                                                                        info.defaultCursorType));

    // The hot spot is in pixels of the drawn image, so image and hot spot must come from the same
    // drawCursor() call.
    const auto drawn = drawCursor (info);
    return juce::MouseCursor (drawn.image, drawn.hotSpot.x, drawn.hotSpot.y);
}

} // namespace kobu::ScriptCreatedComponentWrappers
