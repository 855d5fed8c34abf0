/*
 * Builds the widget that stands for one script component and keeps it in step with that component.
 * create() looks up a creator for the component's type, falls back to an empty widget, then
 * attaches the finished wrapper to the property tree and completes it. Later property changes
 * arrive from the watched tree and end in updateWidgetProperty(), while fades and repaints come
 * through the component's broadcasters and z-level moves through a listener. Focus requests,
 * z-level moves and parent changes from other threads are posted to the message thread with a weak
 * pointer, so a deleted target is skipped. Listening starts and ends under the property lock taken
 * from the holder.
 */
#include "scripting/components/ui/ScriptCreatedComponentWrapper.h"

#include <utility>

#include "frontend/controller/MainController.h"
#include "update/threading/LockHelpers.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/components/ScriptingApiContent.h"
#include "scripting/components/ui/AdditionalMouseCallback.h"
#include "scripting/components/ui/PanelWrapper.h"
#include "scripting/components/ui/ScriptModalOverlay.h"
#include "scripting/components/ui/ScriptValuePopup.h"
#include "scripting/laf/ui/ScriptedLookAndFeelCombinedLaf.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLafBase.h"
#include "ui/css/StyleSheetLookAndFeel.h"
#include "ui/widgets/MacroControlledObject.h"

#include <map>
#include <mutex>

namespace kobu
{

namespace wrapperHelpers
{
    // Maps the name of a component type to the function that builds its wrapper. The mutex guards
    // the map, so take it around every access.
    struct Registry
    {
        std::mutex lock;
        std::map<juce::String, ScriptCreatedComponentWrapper::Creator> creators;
    };

    // The registry is a function-local static, built on the first call. A creator can therefore be
    // registered during static initialisation, whatever the order in which the translation units
    // are initialised.
    Registry& getRegistry()
    {
        static Registry registry;
        return registry;
    }

    // Counts the runs of applyAllProperties() that found both a component and a widget. A second
    // run on the same wrapper counts again, so this is not the number of living widgets.
    std::atomic<int> numWidgetsInitialised { 0 };

    // Gives null for a holder that has no content yet. The wrapper stores that null and its
    // methods check for it.
    ScriptingApi::Content::ScriptComponent* findComponent (ScriptCreatedComponentWrapper::Holder& c, int index)
    {
        auto* content = c.getContent();
        return content != nullptr ? content->getComponent (index) : nullptr;
    }

    // The constructor calls this in its initialiser list to feed the base class, before any member
    // of the wrapper exists, so it works from the holder alone. Without content the dispatcher is
    // null.
    UpdateDispatcher* findDispatcher (ScriptCreatedComponentWrapper::Holder& c)
    {
        auto* content = c.getContent();
        return content != nullptr ? content->getUpdateDispatcher() : nullptr;
    }

    /** The widget of a component kind that has no wrapper of its own yet: an empty component
        that follows position, visibility and parent.
    */
    class PlaceholderWrapper : public ScriptCreatedComponentWrapper
    {
    public:
        // The widget has to exist before applyAllProperties() runs, because that returns at once
        // without one. Clicks at first pass through to whatever lies behind, while children still
        // get theirs; updateVisibilityAndEnablement() sets the first flag anew from isClickable()
        // when the component shows.
        PlaceholderWrapper (ScriptCreatedComponentWrapper::Holder& c, int index)
            : ScriptCreatedComponentWrapper (c, index)
        {
            auto* sc = getScriptComponent();
            widget = std::make_unique<juce::Component> (sc != nullptr ? sc->getName().toString() : juce::String());
            widget->setInterceptsMouseClicks (false, true);
            applyAllProperties();
        }

        void updateWidget() override {}
    };
}

//==============================================================================
void ScriptCreatedComponentWrapper::registerCreator (const juce::Identifier& componentType, Creator creator)
{
    auto& r = wrapperHelpers::getRegistry();
    const std::lock_guard<std::mutex> sl (r.lock);
    // Registering a type a second time replaces its earlier creator. Wrappers that already exist
    // keep the class they were built with.
    r.creators[componentType.toString()] = std::move (creator);
}

bool ScriptCreatedComponentWrapper::hasCreator (const juce::Identifier& componentType)
{
    auto& r = wrapperHelpers::getRegistry();
    const std::lock_guard<std::mutex> sl (r.lock);
    return r.creators.find (componentType.toString()) != r.creators.end();
}

// Returns null only when the index leads to no component. Otherwise the caller gets a wrapper, if
// need be a placeholder.
std::unique_ptr<ScriptCreatedComponentWrapper> ScriptCreatedComponentWrapper::create (Holder& holder, int componentIndex)
{
    auto* sc = wrapperHelpers::findComponent (holder, componentIndex);

    if (sc == nullptr)
        return {};

    // The creator is copied out and called after the lock is released. The mutex is not recursive:
    // a creator that called hasCreator() or registerCreator() while it was held would deadlock.
    Creator creator;

    {
        auto& r = wrapperHelpers::getRegistry();
        const std::lock_guard<std::mutex> sl (r.lock);
        const auto it = r.creators.find (sc->getObjectName().toString());

        if (it != r.creators.end())
            creator = it->second;
    }

    std::unique_ptr<ScriptCreatedComponentWrapper> w;

    if (creator)
        w = creator (holder, componentIndex);

    // Covers two cases: no creator is registered for the type, or the creator ran and returned
    // null.
    if (w == nullptr)
        w = std::make_unique<wrapperHelpers::PlaceholderWrapper> (holder, componentIndex);

    // Complete now: it hears of changes from here on, and shows what changed meanwhile.
    w->attachToComponent();
    w->completeWidget();
    return w;
}

int ScriptCreatedComponentWrapper::getNumWidgetsInitialised() noexcept
{
    return wrapperHelpers::numWidgetsInitialised.load();
}

//==============================================================================
void ScriptCreatedComponentWrapper::ValuePopupHandler::timerCallback()
{
    auto* w = parent.widget.get();

    if (w == nullptr)
        return;

    if (auto* popup = parent.currentValuePopup.get())
    {
        // The animator fades a snapshot of the popup, not the popup itself. That is why it can be
        // hidden and deleted right afterwards without cutting the fade short.
        if (popup->isShowing())
            juce::Desktop::getInstance().getAnimator().fadeOut (popup, 200);

        popup->setVisible (false);
    }

    // The popup lives in the holder's component; it goes once it has faded.
    parent.currentValuePopup.reset();
    // Makes the timer fire once per start; without this it would keep calling with no popup left.
    stopTimer();
}

//==============================================================================
ScriptCreatedComponentWrapper::ScriptCreatedComponentWrapper (Holder& h, int index)
    : AsyncValueTreePropertyListener ({}, wrapperHelpers::findDispatcher (h)),
      holder (h),
      propertyLock (h.getSharedPropertyLock()),
      scriptComponent (wrapperHelpers::findComponent (h, index)),
      componentIndex (index)
{
    // A holder may offer no shared lock. A private one keeps the scoped locks in
    // attachToComponent() and detachFromComponent() from dereferencing null.
    if (propertyLock == nullptr)
        propertyLock = std::make_shared<juce::CriticalSection>();

    // Without a component there is nothing to subscribe to. The wrapper stays valid but inert,
    // since the other methods check the pointer themselves.
    if (scriptComponent == nullptr)
        return;


    // Only the two broadcasters are subscribed during construction; their callbacks end in methods
    // that do nothing while the widget is null. The tree and the z-level listener wait for
    // attachToComponent().
    scriptComponent->getFadeBroadcaster().addListener (*this, [] (ScriptCreatedComponentWrapper& w, bool shouldBeVisible, int ms)
    {
        w.fadeWidget (shouldBeVisible, ms);
    }, false);

    scriptComponent->getRepaintBroadcaster().addListener (*this, [] (ScriptCreatedComponentWrapper& w, bool)
    {
        w.updatePseudoStateAndRepaint();
    }, false);

}

// Calling this twice is harmless: the attached flag keeps the wrapper from entering the listener
// lists again.
void ScriptCreatedComponentWrapper::attachToComponent()
{
    if (scriptComponent == nullptr || attached)
        return;

    // The script thread writes the tree and tells the z-level listeners under the property
    // lock: the listener lists change under the same lock, and only while the wrapper is
    // complete (a call during construction or destruction would reach a half-made object).
    const juce::ScopedLock sl (*propertyLock);
    // A ValueTree is a handle to shared data, so this follows the component's own tree and not a
    // copy. Listeners belong to the handle, though: detachFromComponent() must remove the wrapper
    // from this same stored one.
    getWatchedTree() = scriptComponent->getPropertyValueTree();
    getWatchedTree().addListener (this);
    scriptComponent->addZLevelListener (this);
    attached = true;
}

// Also correct for a wrapper that was never attached, as the destructor calls it in any case. The
// stored handle is emptied so that the wrapper no longer keeps the tree's data alive.
void ScriptCreatedComponentWrapper::detachFromComponent()
{
    const juce::ScopedLock sl (*propertyLock);
    getWatchedTree().removeListener (this);
    getWatchedTree() = juce::ValueTree();

    if (scriptComponent != nullptr)
        scriptComponent->removeZLevelListener (this);

    attached = false;
}

ScriptCreatedComponentWrapper::~ScriptCreatedComponentWrapper()
{
    // The order matters from here on. The mouse callbacks were built with a pointer to the widget,
    // so they go while it still exists, and the listeners go before any state they would use is
    // torn down.
    mouseCallbacks.clear();
    detachFromComponent();

    juce::Desktop::getInstance().removeFocusChangeListener (this);

    if (widget != nullptr)
    {
        // The widget must let go of the look and feel before localLookAndFeel is destroyed, as a
        // JUCE component keeps only a plain pointer to it.
        widget->setLookAndFeel (nullptr);

        if (listensToKeys)
            widget->removeKeyListener (this);
    }

    if (scriptComponent != nullptr)
    {
        scriptComponent->getFadeBroadcaster().removeListener (*this);
        scriptComponent->getRepaintBroadcaster().removeListener (*this);
    }

    currentValuePopup.reset();
    // From here on, weak references to this wrapper give null, so calls still waiting in the
    // message queue do nothing when they run.
    masterReference.clear();
    valuePopupHandler.stopTimer();
    widget.reset();
}

Processor* ScriptCreatedComponentWrapper::getProcessor() const
{
    return holder.getScriptProcessor();
}

//==============================================================================
void ScriptCreatedComponentWrapper::applyAllProperties()
{
    auto* sc = scriptComponent.get();

    if (sc == nullptr || widget == nullptr)
        return;

    // Counted after the null checks, so a call that had nothing to fill leaves the number alone.
    ++wrapperHelpers::numWidgetsInitialised;

    widget->setComponentID (sc->getName().toString());
    updateModulationPopup();

    // Key and focus listening are set up only if the callback is valid at this moment.
    // listensToKeys records it, so that the destructor removes the key listener only where one was
    // added.
    if (sc->getKeyboardCallback().isValid())
    {
        widget->addKeyListener (this);
        listensToKeys = true;
        widget->setWantsKeyboardFocus (true);
        juce::Desktop::getInstance().addFocusChangeListener (this);
    }

    // x, y, width and height all lead to updatePosition(), which reads the four together. These
    // flags let the first of them place the widget and make the other three skip the work while
    // the loop runs.
    applyingAllProperties = true;
    placedWhileApplyingAll = false;

    // The parent is left out. PlaceholderWrapper calls this method from its constructor, so
    // applying the parent here would hand the holder a wrapper that is not finished.
    for (int i = 0; i < sc->getNumIds(); ++i)
        if (i != ScriptComponent::parentComponent)
            updateWidgetProperty (i, sc->getPropertyValueByIndex (i));

    applyingAllProperties = false;

    // Cleared before they are rebuilt, so that a second run does not leave two callbacks for one
    // listener entry.
    mouseCallbacks.clear();

    for (const auto& entry : sc->getMouseListenerEntries())
        mouseCallbacks.add (new AdditionalMouseCallback (sc, widget.get(), entry));

    updateLocalLookAndFeel();
}

void ScriptCreatedComponentWrapper::updateLocalLookAndFeel()
{
    if (widget == nullptr || scriptComponent == nullptr)
        return;

    auto laf = ScriptingObjects::ScriptedLookAndFeel::createCombinedLaf (scriptComponent.get(), &holder.getStyleSheetRoot(),
                                                                         widget.get());

    if (laf == nullptr)
    {
        // Resets the widget only if it still uses the look and feel made here; one that was set
        // from elsewhere stays in place. It has to happen before the reset below deletes the
        // object.
        if (localLookAndFeel != nullptr && &widget->getLookAndFeel() == localLookAndFeel.get())
            widget->setLookAndFeel (nullptr);

        localLookAndFeel.reset();
        return;
    }

    // The widget is switched to the new look and feel first, and only then does the assignment
    // delete the old one. In the reverse order the widget would briefly point to a deleted object.
    widget->setLookAndFeel (laf.get());
    localLookAndFeel = std::move (laf);

    // A state that the script set before this widget existed (in onInit, say) reached no
    // widget through the repaint broadcaster: the new one starts with it.
    if (const auto state = scriptComponent->getStyleSheetPseudoState(); state != 0)
        widget->getProperties().set ("manualPseudoState", state);
}

void ScriptCreatedComponentWrapper::handlePropertyChangeAsync (juce::ValueTree tree, const juce::Identifier& id)
{
    auto* sc = scriptComponent.get();

    // A ValueTree listener also hears changes in subtrees. The comparison drops those, so a child
    // component's change is not applied to this widget.
    if (sc == nullptr || tree != sc->getPropertyValueTree())
        return;

    const auto index = sc->getIndexFor (id);

    if (index == -1)
        return;

    // Takes the value as it is now, not as it was when the change was reported. If a property
    // changed several times before delivery, the widget goes straight to the latest value.
    updateWidgetProperty (index, sc->getPropertyValueByIndex (index));
}

// Handles the properties that do not depend on the kind of widget; any other index is ignored
// here.
void ScriptCreatedComponentWrapper::updateWidgetProperty (int index, const juce::var& newValue)
{
    if (widget == nullptr)
        return;

    switch (index)
    {
        // Both properties share one path because enablement is applied only to a component that
        // shows. A change made while it was hidden is caught up when visible is set again.
        case ScriptComponent::visible:
        case ScriptComponent::enabled:
            updateVisibilityAndEnablement();
            break;

        case ScriptComponent::x:
        case ScriptComponent::y:
        case ScriptComponent::width:
        case ScriptComponent::height:
            // exchange() returns the old flag and sets it. In a full run the first of the four
            // gets false and places the widget, the next three get true and leave. Outside a full
            // run the left side is false, so each change places the widget.
            if (applyingAllProperties && std::exchange (placedWhileApplyingAll, true))
                break;

            updatePosition (widget.get(), scriptComponent.get());
            break;

        case ScriptComponent::automationID:
            updateAutomationId (newValue);
            break;

        case ScriptComponent::parentComponent:
            holder.updateParentComponent (this);
            break;

        default:
            break;
    }
}

void ScriptCreatedComponentWrapper::valueTreeParentChanged (juce::ValueTree&)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        holder.updateParentComponent (this);
        return;
    }

    // The wrapper may be destroyed before the message thread gets to the call, so the lambda holds
    // a weak reference and not this.
    juce::WeakReference<ScriptCreatedComponentWrapper> safe (this);

    juce::MessageManager::callAsync ([safe]
    {
        if (auto* w = safe.get())
            w->getHolder().updateParentComponent (w);
    });
}

// Answers (0, 0) whatever the bounds are, which moveValuePopup() reads as a point in the holder's
// widget container.
juce::Point<int> ScriptCreatedComponentWrapper::getValuePopupLocation (juce::Rectangle<int>) const
{
    return {};
}

//==============================================================================
void ScriptCreatedComponentWrapper::updateVisibilityAndEnablement()
{
    updateVisibilityAndEnablement (widget.get(), scriptComponent.get());
}

void ScriptCreatedComponentWrapper::updateVisibilityAndEnablement (juce::Component* widget, ScriptComponent* sc)
{
    if (widget == nullptr || sc == nullptr)
        return;

    const auto shows = sc->isShowing (false);
    widget->setVisible (shows);

    if (! shows)
        return;

    const auto shouldBeEnabled = (bool) sc->getPropertyValueByIndex (ScriptComponent::enabled);

    // Compared before setEnabled(), since afterwards the two would be equal. repaint() only marks
    // the area, so the painting that follows already sees the new state.
    if (widget->isEnabled() != shouldBeEnabled)
        widget->repaint();

    widget->setEnabled (shouldBeEnabled);
    // The first flag concerns the widget's own area, the second its children, which stay clickable
    // even when the component itself is not.
    widget->setInterceptsMouseClicks (sc->isClickable(), true);
}

void ScriptCreatedComponentWrapper::updatePosition (juce::Component* w, ScriptComponent* sc)
{
    if (w == nullptr || sc == nullptr)
        return;

    const auto target = sc->getBoundsFromProperties();
    // With a transform, getBounds() gives the rectangle before it is applied, so the comparison
    // uses the area that the widget really covers in its parent.
    const auto current = w->isTransformed() ? w->getBoundsInParent() : w->getBounds();

    if (current == target)
        return;

    // A viewport scrolls by moving its content, which sits two levels below it. With a target of
    // (0, 0, 300, 900) and the content scrolled to y = -120, the sizes match and the widget is
    // left alone, as setBounds() would jump back to the top. A new height of 1000 does go through.
    if (current.getWidth() == target.getWidth() && current.getHeight() == target.getHeight()
         && dynamic_cast<juce::Viewport*> (w->getParentComponent() != nullptr ? w->getParentComponent()->getParentComponent() : nullptr) != nullptr)
        return;

    w->setBounds (target);
}

void ScriptCreatedComponentWrapper::updateModulationPopup()
{
    auto* m = dynamic_cast<MacroControlledObject*> (widget.get());
    auto* sc = scriptComponent.get();

    if (m == nullptr || sc == nullptr)
        return;

    const auto& target = sc->getModulationPopupTarget();
    // An empty target passes null, which takes away popup data set earlier.
    m->setModulationPopupData (target.isEmpty() ? nullptr
                                                : MacroControlledObject::ModulationPopupData::createForTarget (dynamic_cast<Processor*> (sc->getScriptProcessor()), target));
}

void ScriptCreatedComponentWrapper::updateAutomationId (const juce::var& newValue)
{
    auto* m = dynamic_cast<MacroControlledObject*> (widget.get());

    if (m == nullptr)
        return;

    // A void value becomes an empty ID, so clearing the property also clears the connection.
    m->setAutomationId (newValue.isVoid() ? juce::String() : newValue.toString());
    m->updateValue (juce::dontSendNotification);

    // Looked up only after the new ID is set. -1 means that no macro controls the widget, and it
    // then leaves the macro controller it may have been added to before.
    const auto macro = m->findMacroIndex();

    if (macro != -1)
        m->addToMacroController (macro);
    else
        m->removeFromMacroController();
}

//==============================================================================
void ScriptCreatedComponentWrapper::fadeWidget (bool shouldBeVisible, int milliseconds)
{
    fadeWidget (widget.get(), shouldBeVisible, milliseconds);
}

void ScriptCreatedComponentWrapper::fadeWidget (juce::Component* w, bool shouldBeVisible, int milliseconds)
{
    if (w == nullptr)
        return;

    w->repaint();
    auto& animator = juce::Desktop::getInstance().getAnimator();

    if (shouldBeVisible)
    {
        // Only a fully opaque, visible widget skips the fade. One caught halfway, at an alpha of
        // 0.4 say, starts again from 0.
        if (w->isVisible() && w->getAlpha() == 1.0f)
            return;

        // The alpha goes to 0 before the widget becomes visible, otherwise it could flash at full
        // strength before the animation begins.
        w->setAlpha (0.0f);
        w->setVisible (true);
        animator.animateComponent (w, w->getBounds(), 1.0f, milliseconds, false, 1.0, 1.0);
    }
    else
    {
        if (milliseconds > 0 && w->isShowing())
            animator.fadeOut (w, milliseconds);

        // Hides the widget at once when there is no time to fade or it is not on screen. After a
        // fade this changes nothing: the animator works on a snapshot and has already hidden the
        // widget, whose own alpha is untouched.
        w->setVisible (false);
    }
}

void ScriptCreatedComponentWrapper::updatePseudoStateAndRepaint()
{
    updatePseudoStateAndRepaint (widget.get(), scriptComponent.get());
}

void ScriptCreatedComponentWrapper::updatePseudoStateAndRepaint (juce::Component* w, ScriptComponent* sc)
{
    if (w == nullptr)
        return;

    // A style sheet draws the state the script set, a cleared one included.
    auto* laf = &w->getLookAndFeel();
    // A style sheet can draw in two ways: as the widget's look and feel itself, or held inside a
    // scripted one. Both have to be recognised, or the state would not reach the drawing.
    auto* scripted = dynamic_cast<ScriptingObjects::ScriptedLookAndFeel::LafBase*> (laf);
    const auto drawsWithStyleSheet = dynamic_cast<simple_css::StyleSheetLookAndFeel*> (laf) != nullptr
                                  || (scripted != nullptr && scripted->getStyleSheetLookAndFeel() != nullptr);

    if (sc != nullptr && drawsWithStyleSheet)
        w->getProperties().set ("manualPseudoState", sc->getStyleSheetPseudoState());

    w->repaint();
}

//==============================================================================
void ScriptCreatedComponentWrapper::zLevelChanged (ZLevel newLevel)
{
    applyZLevel (widget.get(), newLevel);
}

// May be called from the script thread, so the reordering is posted. The safe pointer turns null
// if the widget is deleted before the message arrives.
void ScriptCreatedComponentWrapper::applyZLevel (juce::Component* widgetToMove, ZLevel newLevel)
{
    juce::Component::SafePointer<juce::Component> safe (widgetToMove);

    juce::MessageManager::callAsync ([safe, newLevel]
    {
        auto* w = safe.getComponent();

        if (w == nullptr)
            return;

        // Set for each level, so it also clears the flag when a widget leaves AlwaysOnTop. For
        // Default and AlwaysOnTop this line is the whole change, which is why their cases below do
        // nothing.
        w->setAlwaysOnTop (newLevel == ZLevel::AlwaysOnTop);

        switch (newLevel)
        {
            case ZLevel::Back:
            {
                auto* p = w->getParentComponent();

                // Without a parent there are no siblings to go behind, and index 0 is already the
                // rearmost child.
                if (p == nullptr || p->getIndexOfChildComponent (w) == 0)
                    break;

                if (! w->isAlwaysOnTop())
                {
                    w->toBack();
                }
                else
                {
                    for (auto* sibling : p->getChildren())
                        if (sibling != w && sibling->isAlwaysOnTop())
                        {
                            w->toBehind (sibling);
                            break;
                        }
                }
                break;
            }

            case ZLevel::Front:
                // Passing false brings the widget forward without giving it the keyboard focus.
                w->toFront (false);
                break;

            case ZLevel::Default:
            case ZLevel::AlwaysOnTop:
            default:
                break;
        }
    });
}

void ScriptCreatedComponentWrapper::wantsToGrabFocus()
{
    // Scripts ask on their own thread.
    juce::WeakReference<ScriptCreatedComponentWrapper> safe (this);

    juce::MessageManager::callAsync ([safe]
    {
        // The wrapper can outlive the wait and still have no widget, so both are checked.
        if (auto* w = safe.get(); w != nullptr && w->widget != nullptr)
            w->widget->grabKeyboardFocus();
    });
}

void ScriptCreatedComponentWrapper::loseFocusRequested()
{
    juce::WeakReference<ScriptCreatedComponentWrapper> safe (this);

    juce::MessageManager::callAsync ([safe]
    {
        // hasFocus is read when the message runs, not when the script asked. If the focus has
        // moved to another widget by then, that one keeps it.
        if (auto* w = safe.get(); w != nullptr && w->hasFocus && juce::Component::getCurrentlyFocusedComponent() != nullptr)
            juce::Component::unfocusAllComponents();
    });
}

// Returning true tells JUCE that the key is used up; false lets it travel on to other listeners
// and parent components.
bool ScriptCreatedComponentWrapper::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    auto* sc = scriptComponent.get();
    return sc != nullptr && reactToKeyPress (*sc, key);
}

void ScriptCreatedComponentWrapper::globalFocusChanged (juce::Component* focusedComponent)
{
    // Only the widget itself counts: focus on one of its children is reported as lost.
    const auto nowFocused = widget != nullptr && focusedComponent == widget.get();

    // The desktop reports each focus change in the application. Only a real switch for this widget
    // gets past here, so the script hears no repeated states.
    if (nowFocused == hasFocus)
        return;

    hasFocus = nowFocused;

    if (auto* sc = scriptComponent.get())
        sendFocusChangeToKeyCallback (*sc, hasFocus);
}

//==============================================================================
bool ScriptCreatedComponentWrapper::reactToKeyPress (ScriptComponent& sc, const juce::KeyPress& key)
{
    auto& callback = sc.getKeyboardCallback();

    if (! callback.isValid())
        return false;

    // The raw flags also contain mouse buttons. Masking them down to the keyboard modifiers lets a
    // key match while a button is held.
    const ScriptKeyPress pressed (key.getKeyCode(), key.getModifiers().getRawFlags()
                                                        & (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                                                           | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier),
                                  key.getTextCharacter());

    // The listed keys come before the mode: a match is sent and consumed even in a mode that would
    // pass it on or ignore it.
    for (const auto& k : sc.getConsumedKeyPresses())
    {
        if (k.matches (pressed))
        {
            callback.callWithOneArgument (createKeyPressObject (key));
            return true;
        }
    }

    // For a key that is not on the list, mode 1 sends and consumes it, mode 2 sends it but lets it
    // travel on, and any other mode leaves the script uninformed.
    switch (sc.getConsumedKeyMode())
    {
        case 1:
            callback.callWithOneArgument (createKeyPressObject (key));
            return true;

        case 2:
            callback.callWithOneArgument (createKeyPressObject (key));
            return false;

        default:
            return false;
    }
}

void ScriptCreatedComponentWrapper::sendFocusChangeToKeyCallback (ScriptComponent& sc, bool focused)
{
    auto& callback = sc.getKeyboardCallback();

    if (! callback.isValid())
        return;

    // The object is reference counted and the var below becomes its owner, so it needs no delete
    // and lives until the call has returned.
    auto* o = new juce::DynamicObject();
    o->setProperty ("isFocusChange", true);
    o->setProperty ("hasFocus", focused);

    juce::var argument (o);
    callback.callSync (&argument, 1);
}

juce::var ScriptCreatedComponentWrapper::createKeyPressObject (const juce::KeyPress& key)
{
    const auto c = key.getTextCharacter();
    // A key without a text character has c == 0 and gives an empty character with specialKey true;
    // the letter "a" gives "a" and false.
    const auto printable = c != 0 && juce::CharacterFunctions::isPrintable (c);

    auto* o = new juce::DynamicObject();
    o->setProperty ("isFocusChange", false);
    o->setProperty ("character", printable ? juce::String::charToString (c) : juce::String());
    o->setProperty ("specialKey", ! printable);
    o->setProperty ("isWhitespace", juce::CharacterFunctions::isWhitespace (c));
    o->setProperty ("isLetter", juce::CharacterFunctions::isLetter (c));
    // The range test comes first, so digits of other writing systems from code 256 upwards are not
    // reported as digits.
    o->setProperty ("isDigit", c < 256 && juce::CharacterFunctions::isDigit (c));
    o->setProperty ("keyCode", key.getKeyCode());
    o->setProperty ("description", key.getTextDescription());
    o->setProperty ("shift", key.getModifiers().isShiftDown());
    // Command and Ctrl set the same flag, so a script can treat a shortcut alike on macOS and
    // Windows.
    o->setProperty ("cmd", key.getModifiers().isCommandDown() || key.getModifiers().isCtrlDown());
    o->setProperty ("alt", key.getModifiers().isAltDown());
    return juce::var (o);
}

//==============================================================================
const juce::StringArray& ScriptCreatedComponentWrapper::getCursorNames()
{
    // The panels keep the table: the engine side reads the names too.
    return ScriptingApi::Content::ScriptPanel::getCursorNames();
}

// Walks from the component up through its parents until a panel supplies the cursor. It returns
// false, with result untouched, when the chain ends without a panel or a button on the way names a
// cursor of its own.
bool ScriptCreatedComponentWrapper::findInheritedMouseCursor (ScriptComponent* component, juce::MouseCursor& result)
{
    if (component == nullptr)
        return false;

    const auto type = component->getObjectName();

    if (type == juce::Identifier ("ScriptButton"))
    {
        // A button set to "ParentCursor", or with no value, does not stop the search. Inside a
        // panel it therefore takes that panel's cursor.
        const auto cursorName = component->getPropertyValue ("mouseCursor");

        if (! cursorName.isVoid() && cursorName.toString() != "ParentCursor")
            return false;
    }

    if (type != juce::Identifier ("ScriptPanel"))
        return findInheritedMouseCursor (component->getParentComponentFromTree(), result);

    if (auto* panel = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (component))
        result = ScriptCreatedComponentWrappers::PanelWrapper::createMouseCursor (panel->getMouseCursorInfo());
    else
        result = juce::MouseCursor (juce::MouseCursor::NormalCursor);

    return true;
}

int ScriptCreatedComponentWrapper::getCursorIndexFromName (const juce::String& name, juce::String* errorMessage)
{
    const auto index = getCursorNames().indexOf (name);

    if (index != -1)
        return index;

    if (errorMessage != nullptr)
        *errorMessage = "Unknown Cursor name. Use the JUCE enum as string";

    // An unknown name gives 2 and not -1, so the result alone does not reveal the failure; a
    // caller that needs to know must pass errorMessage.
    return 2;
}

//==============================================================================
void ScriptCreatedComponentWrapper::openValuePopup()
{
    // The popup is placed relative to the holder's widget container, so a widget that is not
    // inside a holder gets none.
    if (widget == nullptr || widget->findParentComponentOfClass<Holder>() == nullptr)
        return;

    auto popup = std::make_unique<ValuePopup> (*this);
    popup->refreshText();

    // Assigning deletes a popup that is still open, and its destructor takes it out of the
    // container. The wrapper stays the owner; the container only displays it.
    currentValuePopup = std::move (popup);
    holder.getWidgetContainer().addAndMakeVisible (*currentValuePopup);
    currentValuePopup->setAlwaysOnTop (true);
    // Comes last because it needs currentValuePopup to be set and already to be a child of the
    // container.
    moveValuePopup();
}

ScriptCreatedComponentWrapper::PopupFunctionText
ScriptCreatedComponentWrapper::callPopupTextFunction (const juce::var& function, const juce::var* arguments, int numArguments) const
{
    // The caller can tell three outcomes apart: scriptBusy, called with a text, or neither when
    // the function could not run or failed.
    PopupFunctionText result;
    auto* processor = getProcessor();
    auto* jp = dynamic_cast<JavascriptProcessor*> (processor);
    auto* mc = processor != nullptr ? processor->getMainController() : nullptr;

    if (! function.isObject() || jp == nullptr || mc == nullptr)
        return result;

    // The function runs under the script lock, as every script call does: while the script
    // thread holds it (a callback, a compilation) nothing runs, and the caller shows what it
    // has.
    const LockHelpers::ScopedTryLock scriptLock (mc->getEngineLocks(), LockHelpers::Type::ScriptLock);

    if (! scriptLock.isLocked())
    {
        result.scriptBusy = true;
        return result;
    }

    // The arguments refer to the this-object: it must live as long as they do.
    const juce::var thisObject (getScriptComponent());
    const juce::var::NativeFunctionArgs args (thisObject, arguments, numArguments);
    juce::var value;
    juce::String error;

    // Both tests must pass. If the script reported an error, the value is dropped and called is
    // not set, so a failure is not mistaken for an empty text.
    if (jp->invokeScriptFunction (function, args, value, &error) && error.isEmpty())
    {
        // A function that returns nothing (a bare "return;" answers undefined) gives an empty
        // text, not the word "undefined".
        result.called = true;
        result.text = value.isUndefined() || value.isVoid() ? juce::String() : value.toString();
    }

    return result;
}

void ScriptCreatedComponentWrapper::moveValuePopup()
{
    if (currentValuePopup == nullptr || widget == nullptr)
        return;

    // The widget's bounds are relative to its parent, so they are converted from the parent's
    // space into the container's.
    const auto bounds = holder.getWidgetContainer().getLocalArea (widget->getParentComponent(), widget->getBounds());
    auto topLeft = getValuePopupLocation (bounds);

    // JUCE applies a component's transform after its position, so the wanted point is first taken
    // back through the inverse. At a scale of 2, a target of (200, 100) becomes a position of
    // (100, 50), which is then drawn at (200, 100).
    if (currentValuePopup->isTransformed())
        topLeft = topLeft.transformedBy (currentValuePopup->getTransform().inverted());

    currentValuePopup->setTopLeftPosition (topLeft);
}

} // namespace kobu
