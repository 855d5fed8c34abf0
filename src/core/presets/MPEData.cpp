/*
 * Keeps the list of MPE modulators that are assigned as gestures, together with the switch for
 * MPE, and stores both as one tree. A changed assignment reaches the modulator at once through
 * tellModulator(), and the listeners on the message thread through sendAsyncNotificationMessage().
 * A restore is handed to the sample loading thread, where runRestore() resets everything, sets the
 * switch and adds the gestures one by one. Gestures are weak references, each paired with a delete
 * listener on its modulator, and code that changes the list must keep the two in step.
 */
#include "core/presets/MidiControllerAutomationHandler.h"
#include "update/WeakListenerArray.h"

#include "core/modules/ProcessorHelpers.h"
#include "core/presets/ModuleTreeWalk.h"
#include "frontend/controller/MainController.h"
#include "identifiers/ProcessorIds.h"

namespace kobu
{

namespace mpeIds
{
    const juce::Identifier MPEData ("MPEData");
    const juce::Identifier Enabled ("Enabled");
    const juce::Identifier Intensity ("Intensity");
    const juce::Identifier MPEModulator ("MPEModulator");
} // namespace mpeIds

namespace mpeHelpers
{
    /** The MPE modulators of the tree, each module before its children. */
    static ProcessorHelpers::ProcessorList collectMPEModulators (MainController* mc)
    {
        ProcessorHelpers::ProcessorList result;

        if (mc == nullptr)
            return result;

        for (auto& p : ModuleTreeWalk::collect (mc->getMainSynthChain()))
            if (MidiControllerAutomationHandler::MPEData::isMPEModulator (p.get()))
                result.add (p);

        return result;
    }
} // namespace mpeHelpers

using MPEData = MidiControllerAutomationHandler::MPEData;

//==============================================================================
void MPEData::Data::processorDeleted (Processor* deletedProcessor)
{
    if (! isMPEModulator (deletedProcessor))
        return;

    for (int i = gestures.size(); --i >= 0;)
        if (gestures.getReference (i).get() == deletedProcessor)
            gestures.remove (i);

    owner.sendAsyncNotificationMessage (deletedProcessor, GestureRemoved);
}

//==============================================================================
MPEData::MPEData (MainController* mc)
    : ControlledObject (mc),
      gestureData (std::make_unique<Data> (*this))
{
}

MPEData::~MPEData()
{
    // Comes first, as queued notifications work on this object's listener list.
    clearDispatchableReferences();

    // Each modulator was given gestureData as its delete listener, so it is taken off before that
    // object goes.
    for (auto& g : gestureData->gestures)
        if (auto* p = g.get())
            p->removeDeleteListener (gestureData.get());
}

const juce::Identifier& MPEData::getMPEModulatorType()
{
    return mpeIds::MPEModulator;
}

bool MPEData::isMPEModulator (const Processor* p)
{
    return p != nullptr && p->getType() == mpeIds::MPEModulator;
}

juce::Identifier MPEData::getUserPresetStateId() const
{
    return mpeIds::MPEData;
}

void MPEData::resetUserPresetState()
{
    // reset() leaves the switch alone, so it is turned off here. This does not go through
    // enableMpe(), so no controller messages or note-offs are sent, and the listeners are notified
    // even if MPE was off already.
    reset();
    enabled.store (false);
    getMainController()->setMpeEnabled (false);
    sendAsyncNotificationMessage (nullptr, EnabledChanged);
}

void MPEData::tellModulator (Processor* mpeModulator, bool isAssigned)
{
    if (mpeModulator == nullptr)
        return;

    if (auto* l = dynamic_cast<Listener*> (mpeModulator))
    {
        l->onGestureAssignmentChanged (mpeModulator, isAssigned);
        return;
    }

    // A modulator without its own listener side follows the rule of the MPE modulators: it
    // runs only while MPE is on and it is a gesture.
    auto* mc = mpeModulator->getMainController();
    const bool mpeOn = mc != nullptr && mc->getMidiControllerAutomationHandler().getMPEData().isMpeEnabled();
    mpeModulator->setBypassed (! (mpeOn && isAssigned), dispatch::dispatchAsync);
}

void MPEData::enableMpe (bool shouldBeEnabled)
{
    auto* mc = getMainController();

    // Every switch, also one to the state in force, centres the timbre controller and the pitch
    // bend of channel 1 and ends the notes that are sounding, so that no voice keeps an old
    // gesture.
    auto& input = mc->getMidiInputQueue();
    input.addMessage (juce::MidiMessage::controllerEvent (1, 74, 64));
    input.addMessage (juce::MidiMessage::pitchWheel (1, 8192));

    mc->requestAllNotesOff();

    if (enabled.load() == shouldBeEnabled)
        return;

    // Set before the modulators are told, as tellModulator() reads the switch back through
    // isMpeEnabled().
    enabled.store (shouldBeEnabled);
    mc->setMpeEnabled (shouldBeEnabled);

    {
        // The lock is re-entrant, so a listener that calls addListener() or removeListener() from
        // its callback does not block itself.
        const juce::ScopedLock sl (listenerLock);

        for (int i = 0; i < listeners.size(); ++i)
            if (auto* l = listeners.getReference (i).get())
                l->onMpeEnabledChanged (shouldBeEnabled);
    }

    for (auto& p : mpeHelpers::collectMPEModulators (mc))
        if (auto* m = p.get(); m != nullptr && dynamic_cast<Listener*> (m) == nullptr)
            tellModulator (m, hasGesture (m));
}

void MPEData::addConnection (Processor* mpeModulator, bool notify)
{
    // A second call for the same modulator does nothing, which keeps one delete listener for each
    // entry.
    if (mpeModulator == nullptr || hasGesture (mpeModulator))
        return;

    mpeModulator->addDeleteListener (gestureData.get());
    gestureData->gestures.addIfNotAlreadyThere (mpeModulator);

    // The modulator hears of it at once even without notify, which governs just the message to the
    // other listeners; runRestore() passes false and sends one StateRestored for the whole set.
    tellModulator (mpeModulator, true);

    if (notify)
        sendAsyncNotificationMessage (mpeModulator, GestureAdded);
}

void MPEData::removeConnection (Processor* mpeModulator)
{
    if (mpeModulator != nullptr && hasGesture (mpeModulator))
    {
        mpeModulator->removeDeleteListener (gestureData.get());

        for (int i = gestureData->gestures.size(); --i >= 0;)
            if (gestureData->gestures.getReference (i).get() == mpeModulator)
                gestureData->gestures.remove (i);

        // A modulator that is already out of the tree is not told, but the message to the
        // listeners is still posted.
        if (mpeModulator->isAttachedToTree())
            tellModulator (mpeModulator, false);

        sendAsyncNotificationMessage (mpeModulator, GestureRemoved);
        return;
    }

    if (mpeModulator != nullptr)
        sendGestureRefreshRequest();
}

void MPEData::sendGestureRefreshRequest()
{
    const juce::ScopedLock sl (listenerLock);

    for (int i = 0; i < listeners.size(); ++i)
        if (auto* l = listeners.getReference (i).get())
            l->onGestureRefreshRequested();
}

bool MPEData::hasGesture (const Processor* mpeModulator) const
{
    // Callers rule out null first, since a null argument would match an entry whose module is
    // gone.
    for (const auto& g : gestureData->gestures)
        if (g.get() == mpeModulator)
            return true;

    return false;
}

void MPEData::reset()
{
    for (auto& g : gestureData->gestures)
    {
        // The delete listener comes off before the list is cleared, as afterwards no entry would
        // lead to the modulator. The bypass is set without dispatch, and one asynchronous message
        // follows instead.
        if (auto* p = g.get())
        {
            p->removeDeleteListener (gestureData.get());
            p->setBypassed (true, dispatch::dontDispatch);
            p->getDispatcher().getOtherSender().sendChangeMessage (Processor::CustomContentChanged, dispatch::dispatchAsync);
        }
    }

    gestureData->gestures.clear();

    // All MPE modulators of the tree go back to their defaults, assigned or not, so values of an
    // earlier preset do not linger in those that the next one leaves out.
    for (auto& weak : mpeHelpers::collectMPEModulators (getMainController()))
    {
        if (auto* p = weak.get())
        {
            for (int i = 0; i < p->getNumAttributes(); ++i)
                p->setAttribute (i, p->getDefaultValue (i), dispatch::dontDispatch);

            p->getDispatcher().getOtherSender().sendChangeMessage (Processor::CustomContentChanged, dispatch::dispatchAsync);
        }
    }
}

juce::StringArray MPEData::collectUnassignedModulators (bool prettify) const
{
    juce::StringArray ids;

    for (auto& weak : mpeHelpers::collectMPEModulators (const_cast<MainController*> (getMainController())))
        if (auto* p = weak.get(); p != nullptr && ! hasGesture (p))
            ids.add (prettify ? getMPEDisplayName (p->getId()) : p->getId());

    return ids;
}

//==============================================================================
void MPEData::addListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);
    weakListeners::addOnce (listeners, l);
}

void MPEData::removeListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);

    weakListeners::remove (listeners, l);
}

void MPEData::sendAsyncNotificationMessage (Processor* mpeModulator, EventType type)
{
    // The modulator may be deleted before the message thread gets to the call, so just a weak
    // reference travels with it.
    juce::WeakReference<Processor> weakModulator (mpeModulator);

    getMainController()->getLockFreeDispatcher().callOnMessageThread (this, [weakModulator, type] (Dispatchable* d)
    {
        auto* data = static_cast<MPEData*> (d);
        auto* m = weakModulator.get();

        // An assignment event needs its modulator and is dropped without one; EnabledChanged and
        // StateRestored are sent with null and go on.
        if ((type == GestureAdded || type == GestureRemoved) && m == nullptr)
            return Dispatchable::Status::done;

        auto* modulatorAsListener = dynamic_cast<Listener*> (m);

        const juce::ScopedLock sl (data->listenerLock);

        for (int i = 0; i < data->listeners.size(); ++i)
        {
            auto* l = data->listeners.getReference (i).get();

            // The modulator itself is skipped, as tellModulator() is its direct way to hear of an
            // assignment.
            if (l == nullptr || (modulatorAsListener != nullptr && l == modulatorAsListener))
                continue;

            switch (type)
            {
                // The switch is read on delivery, not when the event was posted, so a change in
                // between is what the listeners hear.
                case EnabledChanged:    l->onMpeEnabledChanged (data->isMpeEnabled()); break;
                case GestureAdded:      l->onGestureAssignmentChanged (m, true); break;
                case GestureRemoved:    l->onGestureAssignmentChanged (m, false); break;
                case StateRestored:     l->onMpeStateRestored(); break;
                default:                break;
            }
        }

        return Dispatchable::Status::done;
    });
}

//==============================================================================
juce::ValueTree MPEData::exportAsValueTree() const
{
    juce::ValueTree v (mpeIds::MPEData);
    v.setProperty (mpeIds::Enabled, enabled.load(), nullptr);

    for (const auto& g : gestureData->gestures)
    {
        if (auto* p = g.get())
        {
            auto state = p->storeAsValueTree();

            // The module state begins with "EditorStates" and "ChildProcessors".
            for (int i = 0; i < 2 && state.getNumChildren() > 0; ++i)
                state.removeChild (0, nullptr);

            // runRestore() puts the type back and sets the intensity to 1, so neither is stored.
            state.removeProperty (ProcessorIds::Type, nullptr);
            state.removeProperty (mpeIds::Intensity, nullptr);
            v.addChild (state, -1, nullptr);
        }
    }

    return v;
}

void MPEData::restoreFromValueTree (const juce::ValueTree& v)
{
    // Two calls in quick succession share this member, so if neither has run yet, both restore the
    // later tree.
    pendingTree = v;

    auto* mc = getMainController();

    mc->getKillStateHandler().deferToThread (mc->getMainSynthChain(), [this] (Processor*)
    {
        return runRestore();
    }, TargetThread::SampleLoadingThread);
}

SafeFunctionCall::Status MPEData::runRestore()
{
    auto* mc = getMainController();
    const auto tree = pendingTree;

    // The order counts. reset() first drops the old gestures; then the switch is set, because
    // addConnection() below leads to tellModulator(), which would bypass a modulator without a
    // listener side if MPE still read as off. A missing "Enabled" counts as off.
    reset();
    enableMpe ((bool) tree.getProperty (mpeIds::Enabled, false));

    for (auto child : tree)
    {
        child.setProperty (ProcessorIds::Type, mpeIds::MPEModulator.toString(), nullptr);
        child.setProperty (mpeIds::Intensity, 1.0, nullptr);

        if (! child.getChildWithName (ProcessorIds::ChildProcessors).isValid())
            child.addChild (juce::ValueTree (ProcessorIds::ChildProcessors), -1, nullptr);

        const auto id = child.getProperty (ProcessorIds::ID).toString();
        auto* p = id.isNotEmpty() ? ModuleTreeWalk::findById (mc->getMainSynthChain(), id) : nullptr;

        // An id that is empty, unknown or belongs to another kind of module is passed over, and
        // the restore still succeeds.
        if (isMPEModulator (p))
        {
            // State before assignment, so that the bypass set through addConnection() is not
            // overwritten by the restored state.
            p->restoreFromValueTree (child);
            addConnection (p, false);
        }
    }

    sendAsyncNotificationMessage (nullptr, StateRestored);
    return SafeFunctionCall::succeeded;
}

} // namespace kobu
