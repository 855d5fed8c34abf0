/*
 * Turns property changes of value trees into callbacks, directly or through a queue emptied on the
 * message thread. A notification is filtered first, then the mode decides: a synchronous change
 * calls out at once, while the others store an entry under the lock and trigger
 * handleAsyncUpdate(), which hands the queue to deliverQueue(). The single-tree listeners share
 * this path and also drop values already passed on; the recursive one has its own path, accepts
 * changes from trees below the watched one and does not compare values.
 */
#include "update/ValueTreePropertyListeners.h"

namespace kobu::valuetree
{

namespace PropertyListenerHelpers
{
    /** Decides whether a change is passed on: it is dropped when the tree has the property and
        its value equals the value last passed on for that same property. Remembers the value
        of a change that passes.
    */
    static bool isNewValue (juce::NamedValueSet& lastValues, const juce::ValueTree& tree,
                            const juce::Identifier& id)
    {
        // A removed property passes and is remembered as void, so setting it again passes too. The
        // type counts as well: int 1 after double 1.0 is a new value. Asynchronously the value is
        // remembered when queued, not when delivered, so 1, 2, 1 passes three times.
        const auto value = tree.getProperty (id);

        if (tree.hasProperty (id))
            if (auto* last = lastValues.getVarPointer (id))
                if (last->equalsWithSameType (value))
                    return false;

        lastValues.set (id, value);
        return true;
    }

    /** Queues an entry unless it is queued already. */
    static void queueOnce (juce::Array<juce::Identifier>& pending, const juce::Identifier& id)
    {
        if (! pending.contains (id))
            pending.add (id);
    }
}

//==============================================================================
Base::Base() = default;

Base::~Base()
{
    const juce::ScopedLock sl (lock);
    cancelPendingUpdate();
}

void Base::cancel()
{
    cancelPendingUpdate();
}

// Stands for "something changed" in the queue. The single-tree callback receives it as the id,
// with whatever the tree holds under that name, normally a void value.
const juce::Identifier& Base::getCoallescatedId()
{
    static const juce::Identifier id ("Coallescated");
    return id;
}

//==============================================================================
SingleTreePropertyListener::SingleTreePropertyListener() = default;

SingleTreePropertyListener::~SingleTreePropertyListener()
{
    // Not left to ~Base(): by the time that runs, the parts of the object that a late delivery
    // would use are already destroyed.
    detach();
}

void SingleTreePropertyListener::detach()
{
    cancelPendingUpdate();
    tree.removeListener (this);
}

void SingleTreePropertyListener::attach (juce::ValueTree newTree)
{
    // Listeners belong to this ValueTree handle, not to the shared data. Assigning while still
    // registered would carry the registration over and send a redirect notification.
    if (tree.isValid())
        tree.removeListener (this);

    // The values passed on belong to the tree they came from: a change of the new tree to a
    // value the old one had last is a change all the same.
    if (newTree != tree)
        lastValues.clear();

    tree = newTree;
    tree.addListener (this);
}

void SingleTreePropertyListener::cancel()
{
    stopListening (tree, pending, callback);
}

void SingleTreePropertyListener::queueOnce (const juce::Identifier& id)
{
    PropertyListenerHelpers::queueOnce (pending, id);
}

void SingleTreePropertyListener::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& id)
{
    // A tree also notifies its listeners about changes in the trees below it; those are dropped
    // here.
    if (changedTree != tree || mode == Unregistered)
        return;

    // Must come before the value check, which would otherwise remember values of properties that
    // are not watched.
    if (! watches (id))
        return;

    if (! PropertyListenerHelpers::isNewValue (lastValues, tree, id))
        return;

    switch (mode)
    {
        case Synchronously:
            if (callback)
                callback (id, tree.getProperty (id));
            break;

        case Asynchronously:
        case Coallescated:
        {
            const juce::ScopedLock sl (lock);
            // Changes of a, b, a queue a and b when asynchronous, but a single entry when
            // coalesced.
            queueOnce (mode == Coallescated ? getCoallescatedId() : id);
            triggerAsyncUpdate();
            break;
        }

        case Unregistered:
        default:
            break;
    }
}

void SingleTreePropertyListener::handleAsyncUpdate()
{
    deliverQueue (pending, [this] (const juce::Identifier& id)
    {
        // Checked for each entry, because an earlier callback may have cancelled the listener. The
        // value is read at delivery, so it is the current one.
        if (! callback)
            return false;

        callback (id, tree.getProperty (id));
        return true;
    });
}

//==============================================================================
AnyPropertyListener::AnyPropertyListener() = default;
AnyPropertyListener::~AnyPropertyListener()
{
    detach();
}

void AnyPropertyListener::setCallback (juce::ValueTree newTree, AsyncMode newMode,
                                       const PropertyCallback& newCallback)
{
    attach (newTree);
    callback = newCallback;
    mode = newMode;
}

//==============================================================================
PropertyListener::PropertyListener() = default;
PropertyListener::~PropertyListener()
{
    detach();
}

void PropertyListener::setCallback (juce::ValueTree newTree, const juce::Array<juce::Identifier>& newIds,
                                    AsyncMode newMode, const PropertyCallback& newCallback)
{
    attach (newTree);

    if (&newIds != &ids)
        ids = newIds;

    callback = newCallback;
    mode = newMode;

    sendMessageForAllProperties();
}

// With ids a and b on a tree that has just a, the synchronous report calls out for both, b with a
// void value, while the asynchronous one queues a alone. None of these reports updates the
// remembered values.
void PropertyListener::sendMessageForAllProperties()
{
    switch (mode)
    {
        case Synchronously:
        {
            if (! callback)
                return;

            if (! ids.isEmpty())
            {
                for (auto& id : ids)
                    callback (id, tree.getProperty (id));
            }
            else
            {
                // Copied first: the callback may change the properties.
                juce::Array<juce::Identifier> names;

                for (int i = 0; i < tree.getNumProperties(); ++i)
                    names.add (tree.getPropertyName (i));

                for (auto& name : names)
                    callback (name, tree.getProperty (name));
            }

            break;
        }

        case Asynchronously:
        {
            const juce::ScopedLock sl (lock);
            // Emptied and refilled under one lock, so a delivery cannot take a half-built queue.
            pending.clearQuick();

            for (int i = 0; i < tree.getNumProperties(); ++i)
            {
                auto name = tree.getPropertyName (i);

                if (ids.isEmpty() || ids.contains (name))
                    queueOnce (name);
            }

            triggerAsyncUpdate();
            break;
        }

        case Coallescated:
        {
            const juce::ScopedLock sl (lock);
            pending.clearQuick();
            pending.add (getCoallescatedId());
            triggerAsyncUpdate();
            break;
        }

        case Unregistered:
        default:
            break;
    }
}

void PropertyListener::cancel()
{
    SingleTreePropertyListener::cancel();
    // attach() keeps these values when the same tree is set again. If 5 was passed on, the tree
    // went to 6 while detached and then back to 5 after reattaching, that last change would be
    // dropped.
    lastValues.clear();
}

//==============================================================================
RecursivePropertyListener::RecursivePropertyListener() = default;

RecursivePropertyListener::~RecursivePropertyListener()
{
    cancelPendingUpdate();
    tree.removeListener (this);
}

void RecursivePropertyListener::setCallback (juce::ValueTree newTree, const juce::Array<juce::Identifier>& newIds,
                                             AsyncMode newMode, const TreeCallback& newCallback)
{
    if (tree.isValid())
        tree.removeListener (this);

    tree = newTree;
    tree.addListener (this);

    if (&newIds != &ids)
        ids = newIds;

    callback = newCallback;
    mode = newMode;
}

void RecursivePropertyListener::cancel()
{
    stopListening (tree, pending, callback);
}

void RecursivePropertyListener::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& id)
{
    // An empty list reports nothing here, whereas in the initial report of PropertyListener it
    // means all properties.
    if (ids.isEmpty() || ! ids.contains (id))
        return;

    switch (mode)
    {
        case Synchronously:
            if (callback)
                callback (changedTree, id);
            break;

        case Asynchronously:
        {
            const juce::ScopedLock sl (lock);

            // Every change is kept, however long the message thread takes to deliver: each
            // one is a callback of its own.
            pending.add ({ changedTree, id });

            triggerAsyncUpdate();
            break;
        }

        // Coalesced mode delivers nothing in this class.
        case Coallescated:
        case Unregistered:
        default:
            break;
    }
}

void RecursivePropertyListener::handleAsyncUpdate()
{
    deliverQueue (pending, [this] (Entry& entry)
    {
        if (! callback)
            return false;

        // The entry holds no value: after changes to 2 and then 3, both callbacks find 3 in the
        // tree.
        callback (entry.tree, entry.id);
        return true;
    });
}

} // namespace kobu::valuetree
