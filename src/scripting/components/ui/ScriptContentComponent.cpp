/*
 * Builds and keeps alive the widgets that show a script processor's content. Rebuild requests from
 * the content and from script compiles meet in the notifier, which calls setNewContent() on the
 * message thread; that drops the old wrappers, makes new ones in component order, nests their
 * widgets and then runs refreshAllWrappers(). Between builds, a component's change message is
 * routed by its index to the wrapper at the same index. The processor and the content are held
 * weakly, so either may go first, and teardown unhooks the listeners before the wrappers are
 * deleted. Screenshots and posted callbacks use safe pointers because this component may be gone
 * when they run.
 */
#include "scripting/components/ui/ScriptContentComponent.h"

#include "core/presets/MacroControlBroadcaster.h"
#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/components/ScriptSlider.h"
#include "scripting/components/TextInputData.h"
#include "scripting/components/ui/BuiltInWrapperCreators.h"
#include "scripting/components/ui/ComponentDragInfo.h"
#include "scripting/components/ui/ControlledDataProvider.h"
#include "update/threading/LockHelpers.h"
#include "core/modulation/MatrixIds.h"
#include "ui/widgets/MatrixSliderDrag.h"
#include "ui/widgets/KoComboBox.h"
#include "ui/widgets/KoSlider.h"
#include "scripting/components/ui/BorderPanel.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLaf.h"
#include "ui/widgets/MacroControlledObject.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "update/FileReplacement.h"

#include <thread>

namespace kobu
{

std::atomic<bool> ScriptContentComponent::screenshotInProgress { false };

namespace contentComponentHelpers
{
    /** Keeps the keyboard focus on the content component: no widget gets it by traversal. */
    class SimpleTraverser : public juce::ComponentTraverser
    {
    public:
        explicit SimpleTraverser (juce::Component& c) : owner (c) {}

        juce::Component* getDefaultComponent (juce::Component*) override
        {
            // The content component offers itself only while it wants the keyboard.
            // onContentRebuilt() turns that off for a script without key callbacks, and the answer
            // is then null.
            return owner.getWantsKeyboardFocus() && owner.isEnabled() ? &owner : nullptr;
        }

        juce::Component* getNextComponent (juce::Component*) override       { return nullptr; }
        juce::Component* getPreviousComponent (juce::Component*) override   { return nullptr; }
        std::vector<juce::Component*> getAllComponents (juce::Component*) override { return {}; }

    private:
        juce::Component& owner;
    };
}

//==============================================================================
void ScriptContentComponent::ContentRebuildNotifier::notifyRebuild (Content* newContent)
{
    // At once on the message thread; from another thread through the message loop, where the
    // two requests of a compile on the script thread (the content's rebuild message and the
    // compile message) end in one rebuild.
    contentToShow = newContent;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // The direct call below does the work of a request that another thread posted earlier;
        // left pending, that request would build the same interface a second time.
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void ScriptContentComponent::ContentRebuildNotifier::handleAsyncUpdate()
{
    // The weak reference is read when the update runs: a content deleted since the request, or a
    // null one, leads to no build.
    if (auto* c = contentToShow.get())
        owner.setNewContent (c);
}

//==============================================================================
ScriptContentComponent::ScriptContentComponent (Processor* scriptProcessor)
    : juce::Component ("Content"),
      scriptingProcessor (dynamic_cast<ProcessorWithScriptingContent*> (scriptProcessor)),
      ownerProcessor (scriptProcessor)
{
    // An opaque component promises to cover its whole area, since nothing behind it gets painted.
    // paint() keeps that promise with its fill, together with the panels whose areas it leaves
    // out.
    setOpaque (true);
    setLookAndFeel (&widgetLookAndFeel);

    if (auto* mc = ProcessorWithScriptingContent::getMainControllerOf (scriptingProcessor))
    {
        // The choice between the two looks is made once, here. A script look-and-feel object that
        // appears later does not replace the plain look of this component.
        if (mc->hasScriptLookAndFeelObject())
        {
            scriptedWidgetLookAndFeel = std::make_unique<ScriptingObjects::ScriptedLookAndFeel::Laf> (mc);
            setLookAndFeel (scriptedWidgetLookAndFeel.get());
        }

        // The widgets take the global font that a script set (Engine.setGlobalFont), now and
        // whenever it changes.
        if (mc->isGlobalFontSet())
            applyGlobalFont (mc->getGlobalFont());

        mc->getGlobalFontBroadcaster().addListener<juce::Component> (*this, [] (juce::Component& c, const juce::Font& f)
        {
            // The listener is registered with this object as its juce::Component, so the static
            // cast back to the full type holds.
            static_cast<ScriptContentComponent&> (c).applyGlobalFont (f);
            c.sendLookAndFeelChange();
            c.repaint();
        }, false);
    }
    // Has to come before setNewContent() below, because the wrappers of the first build are
    // already made through the registry.
    BuiltInWrapperCreators::install();

    auto* c = scriptingProcessor != nullptr ? scriptingProcessor->getScriptingContent() : nullptr;

    if (c != nullptr)
    {
        c->addRebuildListener (this);
        c->addScreenshotListener (this);
    }

    setNewContent (c);

    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);

    if (scriptProcessor != nullptr)
    {
        processorUpdater = std::make_unique<Updater> (*this, *scriptProcessor);
        scriptProcessor->addDeleteListener (this);

        if (auto* mc = scriptProcessor->getMainController())
            mc->addScriptCompileListener (this);
    }

    addChildComponent (popupOverlay);
}

ScriptContentComponent::~ScriptContentComponent()
{
    {
        std::unique_ptr<ComponentDragInfo> drag;

        {
            const juce::ScopedLock sl (dragLock);
            drag = std::move (currentDrag);
        }

        // Deleted after dragLock is released, so that nothing the drag's destructor does runs
        // under the lock.
        drag.reset();
    }

    // Goes before the wrappers, since its callback runs refreshAllWrappers() over them. The text
    // editor follows while the widget it may lie in still exists.
    processorUpdater.reset();
    closeTextInputEditor();

    if (auto* p = ownerProcessor.get())
        if (auto* mc = p->getMainController())
            mc->getGlobalFontBroadcaster().removeListener<juce::Component> (*this);

    if (auto* c = content.get())
    {
        c->removeRebuildListener (this);
        c->removeScreenshotListener (this);
        c->getTextInputBroadcaster().removeListener (textInputTarget);
    }

    stopListeningToComponents();

    if (auto* p = ownerProcessor.get())
    {
        auto* mc = p->getMainController();
        // Declared outside the block below so that it lives until the end of this branch and also
        // covers removeAllWrappers(). Created inside that block, it would end before the widgets
        // are deleted.
        std::unique_ptr<dispatch::RootObject::ScopedGlobalSuspender> suspender;

        if (mc != nullptr)
        {
            suspender = std::make_unique<dispatch::RootObject::ScopedGlobalSuspender> (mc->getRootDispatcher(), "delete scripting UI");
            mc->removeScriptCompileListener (this);
        }

        p->removeDeleteListener (this);
        removeAllWrappers();
    }
    else
    {
        removeAllWrappers();
    }

    // Both look-and-feels are members, and members are destroyed before the juce::Component base.
    // Clearing the pointer keeps the base from referring to a deleted object.
    setLookAndFeel (nullptr);
}

Processor* ScriptContentComponent::getScriptProcessor() const noexcept
{
    return ownerProcessor.get();
}

//==============================================================================
void ScriptContentComponent::stopListeningToComponents()
{
    // The array holds counted references, so a component that the content has already dropped is
    // still there to be unsubscribed from.
    for (auto* sc : listenedComponents)
        sc->removeChangeListener (this);

    listenedComponents.clear();
}

void ScriptContentComponent::removeAllWrappers()
{
    // Comes first, so that no change message looks up a wrapper while the array is being emptied.
    stopListeningToComponents();

    // No thread reaches a wrapper that is being deleted.
    for (auto* w : wrappers)
        w->detachFromComponent();

    // Backwards, because the build puts a widget only into one of lower index: with a panel at 2
    // and its knob at 5, the knob goes before the panel that contains it.
    for (int i = wrappers.size(); --i >= 0;)
        wrappers.remove (i);

    wrappers.clear();
    css.clearCache();
}

void ScriptContentComponent::setNewContent (Content* newContent)
{
    auto* mc = ownerProcessor != nullptr ? ownerProcessor->getMainController() : nullptr;
    std::unique_ptr<dispatch::RootObject::ScopedGlobalSuspender> suspender;

    // Lives until the method returns, so the dispatcher stays suspended for the removal of the old
    // widgets, the build and the refresh.
    if (mc != nullptr)
        suspender = std::make_unique<dispatch::RootObject::ScopedGlobalSuspender> (mc->getRootDispatcher(), "rebuild scripting UI");

    if (newContent == nullptr)
        return;

    // The combo boxes get their colours, look-and-feels and parents in the steps below: each
    // builds its text label once, when the build ends (or the editor's build, if this is part of it).
    const KoComboBox::LabelRebuildBatch labelRebuilds;

    // The editor may be a child of a widget that removeAllWrappers() is about to delete, so it is
    // closed before that.
    closeTextInputEditor();
    activeTextInput = nullptr;
    content = newContent;
    removeAllWrappers();
    propertyLock = newContent->getSharedPropertyLock();
    ++numBuilds;

    popupProperties = new ScriptCreatedComponentWrapper::ValuePopup::Properties (mc);
    popupProperties->fromDynamicObject (newContent->getValuePopupData());

    int parameterIndex = 0;

    // The change messages of the components give the wrappers their values. Outside the
    // property lock: a change message is sent under the broadcaster's lock and its listener
    // reads properties.
    for (auto* sc : newContent->getComponentsSnapshot())
    {
        // The same component goes into listenedComponents, which is what
        // stopListeningToComponents() later walks; a listener added without that entry would never
        // be removed.
        sc->addChangeListener (this);
        listenedComponents.add (sc);
    }

    {
        const auto numComponents = newContent->getNumComponents();

        for (int i = 0; i < numComponents; ++i)
        {
            auto* sc = newContent->getComponent (i);

            if (sc == nullptr)
                continue;

            auto wrapper = ScriptCreatedComponentWrapper::create (*this, i);
            auto* w = wrapper.get();
            // The array takes ownership before the widget is checked, so a component without a
            // widget still fills its slot. changeListenerCallback() and the macro check below use
            // component indices to find wrappers.
            wrappers.add (wrapper.release());

            auto* widget = w->getComponent();

            if (widget == nullptr)
                continue;

            juce::Component* parentWidget = this;

            if (auto* parentComponent = sc->getParentComponentFromTree())
            {
                // Only wrappers made so far can be parents. For the child at index 5, a parent at
                // 2 is found, while one at 7 does not exist yet and the widget starts in this
                // component; refreshAllWrappers() can still move it once a widget of the parent's
                // name exists.
                const auto parentIndex = newContent->getComponentIndex (parentComponent->getName());

                // A parent listed after its child keeps the child in this component.
                if (auto* pw = parentIndex >= 0 && parentIndex < i ? wrappers[parentIndex] : nullptr)
                    if (auto* pwidget = pw->getComponent())
                        parentWidget = pwidget;
            }

            if (auto* viewport = dynamic_cast<juce::Viewport*> (parentWidget))
            {
                // The false means that the viewport does not delete the widget when it lets go of
                // it.
                viewport->setViewedComponent (widget, false);
            }
            else
            {
                parentWidget->addChildComponent (widget);
                widget->setVisible (sc->isShowing (false));
            }

            // Counts parameters, not components: if components 0 and 2 are plug-in parameters and
            // 1 is a label, they get the numbers 0 and 1. Inserting a parameter in front shifts
            // the numbers of those after it.
            if ((bool) sc->getPropertyValueByIndex (ScriptComponent::isPluginParameter))
                widget->getProperties().set ("AAXPluginParameterIndex", parameterIndex++);
        }
    }

    // A macro slot that drives parameter i of this processor, under a name that component i
    // no longer has, loses that connection.
    if (auto* p = ownerProcessor.get(); p != nullptr && mc != nullptr && ! wrappers.isEmpty())
    {
        if (auto* macros = mc->getMacroManager())
        {
            for (int i = 0; i < wrappers.size(); ++i)
            {
                // A stored connection holds both an index and a name, and a recompile can pull
                // them apart. If a slot drives parameter 2 as "Gain" and component 2 is now called
                // "Pan", the connection is removed instead of silently moving "Pan".
                const auto slot = macros->findMacroIndexForParameter (p, i);

                if (slot == -1)
                    continue;

                auto* data = macros->getMacroControlData (slot);
                auto* sc = wrappers.getUnchecked (i)->getScriptComponent();

                if (data == nullptr || sc == nullptr)
                    continue;

                auto* entry = data->findParameter (p, i);

                if (entry == nullptr)
                    continue;

                // Held as a value of its own, because removeParameter() below may take away the
                // entry it was read from.
                const auto connectedName = entry->getParameterName();

                if (connectedName != sc->getName().toString())
                {
                    data->removeParameter (connectedName);
                    macros->sendMacroConnectionChangeMessage (slot, p, i, false);
                }
            }
        }
    }

    // Waits until all wrappers exist, because updateParentComponent() searches the whole list for
    // a parent by name.
    refreshAllWrappers();

    if (auto* parent = getParentComponent())
        for (auto* w : wrappers)
            if (auto* widget = w->getComponent())
                widget->addMouseListener (parent, true);

    // Last, so that a pending input opens in the widget that its request names.
    listenToTextInputs (*newContent);

    repaint();

    // A second pass over the list: by now all widgets are placed and hold their values, so a
    // wrapper can rely on the others being there.
    for (auto* w : wrappers)
        w->onInterfaceRebuilt();
}

void ScriptContentComponent::listenToTextInputs (Content& c)
{
    auto& broadcaster = c.getTextInputBroadcaster();

    // One listener of this component, whatever the number of builds of the same content; the
    // new one is called at once with the input that the content holds.
    broadcaster.pruneInvalidListeners();
    broadcaster.removeListener (textInputTarget);
    broadcaster.addListener (textInputTarget, [] (TextInputTarget& t, Content::TextInputDataBase::Ptr input)
    {
        t.owner.showTextInput (input);
    });
}

void ScriptContentComponent::showTextInput (Content::TextInputDataBase::Ptr input)
{
    // The same request announced again while its editor is open changes nothing; going on would
    // close the editor and replace it with a new one.
    if (input != nullptr && input == activeTextInput && textInputEditor != nullptr && ! textInputEditor->isFinished())
        return;

    activeTextInput = input;

    if (input == nullptr || input->isDone())
        return;

    // A request of another type stays recorded as the active input but opens no editor here.
    auto* request = dynamic_cast<TextInputData*> (input.get());

    if (request == nullptr)
        return;

    juce::Component* parent = this;

    if (input->parentComponentId.isNotEmpty())
    {
        // The request names a script component, so the search compares component names. If no name
        // matches, or the component has no widget, the editor opens in this component.
        for (auto* w : wrappers)
        {
            if (auto* sc = w->getScriptComponent(); sc != nullptr && sc->getName().toString() == input->parentComponentId)
            {
                if (auto* widget = w->getComponent())
                    parent = widget;

                break;
            }
        }
    }

    closeTextInputEditor();
    textInputEditor = ScriptTextInputPopup::show (*request, *parent);

    if (textInputEditor == nullptr)
        return;

    juce::Component::SafePointer<ScriptContentComponent> safe (this);

    // Deleted later: finish() runs inside the editor's own key and focus calls.
    textInputEditor->onFinished = [safe] (ScriptTextInputPopup& finished)
    {
        juce::MessageManager::callAsync ([safe, editor = &finished]
        {
            // The finished editor may have been replaced before this message runs, hence the
            // comparison. The captured pointer is only compared, never followed, because its
            // object may be deleted by then.
            if (auto* c = safe.getComponent(); c != nullptr && c->textInputEditor.get() == editor)
                c->textInputEditor.reset();
        });
    };
}

void ScriptContentComponent::closeTextInputEditor()
{
    // An editor that goes without an answer leaves its request open: the next build shows it
    // again.
    if (auto e = std::move (textInputEditor))
    {
        // Cleared before dismiss(), so that closing from here does not post a deletion as well.
        // The member is already null after the move, and the editor is deleted when this block
        // ends.
        e->onFinished = nullptr;
        e->dismiss();
    }
}

void ScriptContentComponent::refreshAllWrappers()
{
    auto* c = content.get();

    if (c == nullptr)
        return;

    // The two counts can differ between a change of the content and the next build: after
    // removeAllWrappers() with 12 components in the content, the minimum is 0 and nothing is
    // touched.
    const auto n = juce::jmin (wrappers.size(), c->getNumComponents());

    for (int i = 0; i < n; ++i)
    {
        auto* w = wrappers.getUnchecked (i);
        auto* widget = w->getComponent();
        auto* sc = w->getScriptComponent();

        if (widget == nullptr || sc == nullptr)
            continue;

        w->updateVisibilityAndEnablement();
        // Before updatePosition(), because a widget's bounds count from the corner of its parent.
        updateParentComponent (w);
        ScriptCreatedComponentWrapper::updatePosition (widget, sc);

        // Without notification, because the widget is only catching up with its component; a
        // notification would report the refresh as if the user had moved the control.
        if (auto* m = dynamic_cast<MacroControlledObject*> (widget))
            m->updateValue (juce::dontSendNotification);

        // A two-value slider has two thumbs, which a single value cannot describe, so both ends
        // are set here. If the component is not a slider, the range falls back to 0 to 1.
        if (auto* s = dynamic_cast<juce::Slider*> (widget); s != nullptr && s->getSliderStyle() == juce::Slider::TwoValueHorizontal)
        {
            auto* ss = dynamic_cast<ScriptingApi::Content::ScriptSlider*> (sc);
            s->setMinAndMaxValues (ss != nullptr ? ss->getMinValue() : 0.0, ss != nullptr ? ss->getMaxValue() : 1.0,
                                   juce::dontSendNotification);
        }
    }
}

void ScriptContentComponent::updateParentComponent (ScriptCreatedComponentWrapper* wrapper)
{
    if (wrapper == nullptr)
        return;

    auto* widget = wrapper->getComponent();
    auto* sc = wrapper->getScriptComponent();

    // A widget without a parent is not placed by this method, which only moves widgets from one
    // parent to another.
    if (widget == nullptr || sc == nullptr || widget->getParentComponent() == nullptr)
        return;

    // A widget inside a viewport stays there.
    if (widget->findParentComponentOfClass<juce::Viewport>() != nullptr
         && widget->findParentComponentOfClass<juce::Viewport>()->getViewedComponent() == widget)
        return;

    const auto bounds = sc->getBoundsFromProperties();
    const auto parentName = sc->getPropertyValueByIndex (ScriptComponent::parentComponent).toString();
    auto* currentParent = widget->getParentComponent();
    // This component's own name is "Content", while the property has an empty string for the top
    // level. Mapping one to the other makes an unparented widget compare as "" == "" and stay
    // where it is.
    const auto currentParentName = currentParent == this ? juce::String() : currentParent->getName();

    if (currentParentName == parentName)
        return;

    juce::Component* target = nullptr;

    if (parentName.isNotEmpty())
    {
        for (auto* w : wrappers)
            if (auto* other = w->getComponent(); other != nullptr && other != widget && other->getName() == parentName)
            {
                target = other;
                break;
            }

        // Never into one of its own children.
        if (target == nullptr || widget->isParentOf (target))
            return;
    }
    else
    {
        target = this;
    }

    // Taken out and put back without changing the visible flag: addChildComponent(), unlike
    // addAndMakeVisible(), leaves a hidden widget hidden.
    currentParent->removeChildComponent (widget);
    target->addChildComponent (widget);
    widget->setBounds (bounds);
    ScriptCreatedComponentWrapper::updatePosition (widget, sc);
}

// Null has two meanings here: no component of that name, or a component whose wrapper has no
// widget.
juce::Component* ScriptContentComponent::getWidgetFor (const juce::Identifier& componentName) const
{
    for (auto* w : wrappers)
        if (auto* sc = w->getScriptComponent(); sc != nullptr && sc->getName() == componentName)
            return w->getComponent();

    return nullptr;
}

//==============================================================================
void ScriptContentComponent::paint (juce::Graphics& g)
{
    // The background is left out where a panel above it paints an opaque fill first (panels
    // of a paint routine usually fill their own area): those pixels are replaced whatever
    // lies there.
    BorderPanel::excludeOpaquelyPaintedAreas (g, *this);
    g.fillAll (juce::Colour (0xff252525));
}

void ScriptContentComponent::paintOverChildren (juce::Graphics& g)
{
    // Stands before the early return so that it runs on each paint, with or without the veil. The
    // children have finished painting when this method is called.
    BorderPanel::dropPreparedSnapshots (*this);

    if (! showRebuildingMessage)
        return;

    // The alpha 0xcc is 204 of 255, or 80 percent black, so a fifth of what lies below still
    // shows.
    g.fillAll (juce::Colour (0xcc000000));
    g.setColour (juce::Colours::white);
    g.setFont (StaticTypefaces::getMonospaceFont (14.0f));
    g.drawText ("Rebuilding...", getLocalBounds(), juce::Justification::centred, false);
}

void ScriptContentComponent::resized()
{
    popupOverlay.setBounds (getLocalBounds());

    // An editor that lies in a widget is left alone, because its parent is not the component being
    // resized here.
    if (textInputEditor != nullptr && textInputEditor->getParentComponent() == this)
        textInputEditor->placeInParent();

    auto* c = content.get();

    // While the processor already has another content and the rebuild is still to come, the old
    // components' bounds are not applied to the widgets.
    if (c == nullptr || scriptingProcessor == nullptr || scriptingProcessor->getScriptingContent() != c)
        return;

    for (auto* w : wrappers)
        if (auto* widget = w->getComponent())
            if (auto* sc = w->getScriptComponent())
                widget->setBounds (sc->getBoundsFromProperties());
}

bool ScriptContentComponent::keyPressed (const juce::KeyPress& key)
{
    auto* c = content.get();

    if (c == nullptr)
        return false;

    // The raw flags also contain mouse buttons, which would spoil the exact comparison below.
    // Shift with the left button held is 1 + 16 = 17, and the mask brings it back to 1.
    const ScriptKeyPress pressed (key.getKeyCode(), key.getModifiers().getRawFlags()
                                                        & (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                                                           | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier),
                                  0);

    for (const auto& entry : c->getKeyPressCallbacks())
    {
        // The first matching entry wins, so a second callback for the same key is not reached.
        // Returning true ends the key's journey; false lets it go on to the parent components.
        if (entry.key.keyCode == pressed.keyCode && entry.key.modifiers == pressed.modifiers)
        {
            WeakCallbackHolder callback (scriptingProcessor, nullptr, entry.callback, 1);
            callback.callWithOneArgument (ScriptCreatedComponentWrapper::createKeyPressObject (key));
            return true;
        }
    }

    return false;
}

std::unique_ptr<juce::ComponentTraverser> ScriptContentComponent::createKeyboardFocusTraverser()
{
    return std::make_unique<contentComponentHelpers::SimpleTraverser> (*this);
}

//==============================================================================
void ScriptContentComponent::onContentRebuilt()
{
    // processorDeleted() makes the content rebuild its components, which can lead back here.
    // Without this check the dying processor would get a fresh set of widgets.
    if (processorGoing)
        return;

    auto* c = scriptingProcessor != nullptr ? scriptingProcessor->getScriptingContent() : nullptr;
    rebuildNotifier.notifyRebuild (c);
    // The component takes the keyboard only if the script has something to do with it; otherwise
    // it would claim the focus and use none of the keys.
    setWantsKeyboardFocus (c != nullptr && ! c->getKeyPressCallbacks().isEmpty());
}

void ScriptContentComponent::applyGlobalFont (const juce::Font& f)
{
    widgetLookAndFeel.setGlobalFont (f);

    // Both looks get the font, whichever is in use. The cast is needed because the scripted one is
    // held as a plain juce::LookAndFeel.
    if (auto* scripted = dynamic_cast<GlobalKobuLookAndFeel*> (scriptedWidgetLookAndFeel.get()))
        scripted->setGlobalFont (f);
}

void ScriptContentComponent::contentRebuildStateChanged (bool isRebuilding)
{
    if (isRebuilding)
        removeAllWrappers();

    showRebuildingMessage = isRebuilding;

    juce::Component::SafePointer<ScriptContentComponent> safe (this);
    // The flag is read when painting, not when the timer is set. For a rebuild that starts at 0 ms
    // and ends at 40 ms, these repaints come at about 100 and 140 ms, both with the flag already
    // false and no veil.
    juce::Timer::callAfterDelay (100, [safe]
    {
        if (auto* c = safe.getComponent())
            c->repaint();
    });
}

void ScriptContentComponent::scriptWasCompiled (Processor* p)
{
    // The message carries the processor that was compiled; one that is not this component's owner
    // causes no rebuild.
    if (p != nullptr && p == ownerProcessor.get() && scriptingProcessor != nullptr)
        rebuildNotifier.notifyRebuild (scriptingProcessor->getScriptingContent());
}

void ScriptContentComponent::changeListenerCallback (SafeChangeBroadcaster* source)
{
    auto* c = content.get();

    if (c == nullptr)
        return;

    if (ownerProcessor.get() == nullptr)
    {
        // With the processor gone the widgets have nothing left to control, so the whole interface
        // is disabled and the value is not passed on.
        setEnabled (false);
        return;
    }

    auto* sc = dynamic_cast<ScriptComponent*> (source);

    if (sc == nullptr)
        return;

    const auto index = c->getComponentIndex (sc->getName());

    // The array answers null for an index out of range, which covers a name the content does not
    // know as well as a message that arrives while the wrappers are removed.
    if (auto* w = wrappers[index])
        w->updateWidgetValue (sc->getValue());
}

void ScriptContentComponent::processorDeleted (Processor*)
{
    // The content's components are made again for whoever keeps it; this component shows
    // nothing of a processor that goes, neither now nor from a rebuild request still pending.
    {
        // Set just for the call below and restored at the end of the block, so that the rebuild
        // notice it may cause is ignored in onContentRebuilt().
        const juce::ScopedValueSetter<bool> going (processorGoing, true);

        if (auto* c = content.get())
            c->rebuildComponentsFromPropertyTree();
    }

    rebuildNotifier.cancelPendingUpdate();
    removeAllWrappers();
}

//==============================================================================
bool ScriptContentComponent::repaintForScreenshot()
{
    juce::Component::SafePointer<ScriptContentComponent> safe (this);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        repaint();
        return true;
    }

    // The message thread may be waiting for the script lock that the caller holds: a blocking
    // wait here could never end. The lock is tried in steps of stepMs (an aborter ends each
    // attempt that the message thread did not answer), and the caller gives up at the bound.
    constexpr int stepMs = 200;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) screenshotLockTimeoutMs;

    juce::MessageManager::Lock lock;
    juce::WaitableEvent finished;

    std::thread aborter ([&lock, &finished]
    {
        // The wait returns false after each 200 ms without the signal, and the abort then makes
        // the blocked tryEnter() return false. With a bound of 2000 ms that gives about ten
        // attempts.
        while (! finished.wait (stepMs))
            lock.abort();
    });

    bool gained = false;

    // The bound is checked between attempts, not during one, so the total wait can exceed it by
    // roughly one step.
    while (! gained && juce::Time::getMillisecondCounter() < deadline)
        gained = lock.tryEnter();

    finished.signal();
    // The thread refers to the lock and the event on this stack frame, so it has to end before
    // either goes. Destroying a thread that was not joined would also terminate the process.
    aborter.join();

    if (! gained)
        return false;

    // Looked up again under the lock, since the message thread may have deleted this component
    // during the wait.
    if (auto* c = safe.getComponent())
        c->repaint();

    lock.exit();
    return true;
}

void ScriptContentComponent::makeScreenshot (const juce::File& target, juce::Rectangle<float> area)
{
    juce::Component::SafePointer<ScriptContentComponent> safe (this);

    juce::MessageManager::callAsync ([safe, target, area]
    {
        if (auto* c = safe.getComponent())
            c->makeScreenshotNow (target, area);
    });
}

bool ScriptContentComponent::makeScreenshotNow (const juce::File& target, juce::Rectangle<float> area)
{
    screenshotInProgress.store (true);

    float scale = 1.0f;

    for (juce::Component* c = this; c != nullptr; c = c->getParentComponent())
    {
        if (c->isTransformed())
        {
            const auto t = c->getTransform();
            // The factors of all transformed ancestors multiply: 1.5 here inside a parent at 2.0
            // gives 3.0, so the picture has the resolution seen on screen. Uneven scaling is
            // averaged, for example 2.0 and 1.5 to 1.75.
            scale *= 0.5f * (std::abs (t.mat00) + std::abs (t.mat11));
        }
    }

    // Each value of the area rounded to whole pixels, inside the interface.
    repaint();
    // An area of 900 x 600 in an interface of 800 x 600 is cut to 800 x 600, and at a scale of 2
    // the image is 1600 x 1200 pixels.
    const auto image = createComponentSnapshot (area.toNearestInt().getIntersection (getLocalBounds()), true, scale);

    // The picture is written as a whole in the target's place (a link stays a link, a device
    // node is written through and stays one).
    juce::MemoryOutputStream png;
    // The picture is encoded in memory first, and the && skips the file when that fails, so the
    // target keeps its old content.
    const auto written = juce::PNGImageFormat().writeImageToStream (image, png)
                      && FileReplacement::writeData (target, png.getData(), png.getDataSize(), FileReplacement::productOptions()).wasOk();

    screenshotInProgress.store (false);
    return written;
}

std::unique_ptr<simple_css::StyleSheet::Collection::DataProvider> ScriptContentComponent::createDataProvider()
{
    auto* p = ownerProcessor.get();
    return std::make_unique<ControlledDataProvider> (p != nullptr ? p->getMainController() : nullptr);
}

//==============================================================================
void ScriptContentComponent::visualGuidesChanged()
{
    juce::Component::SafePointer<ScriptContentComponent> safe (this);

    // Posted instead of called directly, so that the repaint happens on the message thread
    // whichever thread reports the change.
    juce::MessageManager::callAsync ([safe]
    {
        if (auto* c = safe.getComponent())
            c->repaint();
    });
}

} // namespace kobu
