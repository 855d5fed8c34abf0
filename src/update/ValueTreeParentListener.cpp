/*
 * Turns parent changes of one tree into calls of a function, either directly inside the
 * notification or through an asynchronous update that merges the changes made before it runs.
 */
#include "update/ValueTreeParentListener.h"

namespace kobu::valuetree
{

ParentListener::ParentListener() = default;

ParentListener::~ParentListener()
{
    cancelPendingUpdate();
    tree.removeListener (this);
}

void ParentListener::setCallback (juce::ValueTree newTree, AsyncMode newMode, const ParentCallback& newCallback)
{
    cancelPendingUpdate();
    tree.removeListener (this);

    {
        const juce::ScopedLock sl (lock);
        mode = newMode;
        callback = newCallback;
    }

    tree = newTree;
    tree.addListener (this);
}

void ParentListener::cancel()
{
    cancelPendingUpdate();
    tree.removeListener (this);

    const juce::ScopedLock sl (lock);
    markCancelled();
    callback = nullptr;
}

void ParentListener::valueTreeParentChanged (juce::ValueTree& changed)
{
    if (changed != tree)
        return;

    if (mode != Synchronously)
    {
        triggerAsyncUpdate();
        return;
    }

    // A copy: the function may cancel or replace the listener while it runs.
    const auto f = callback;

    if (f)
        f();
}

void ParentListener::handleAsyncUpdate()
{
    ParentCallback f;

    {
        // The lock covers just the copy. The function runs outside it, so it may call cancel() or
        // setCallback(), and the copy keeps its captures alive meanwhile.
        const juce::ScopedLock sl (lock);
        f = callback;
    }

    if (f)
        f();
}

} // namespace kobu::valuetree
