#include "update/ValueTreeParentListener.h"

namespace kobu::valuetree
{

ParentListener::~ParentListener()
{
    cancelPendingUpdate();
    watchedTree.removeListener (this);
}

void ParentListener::setCallback (juce::ValueTree tree, AsyncMode newMode, const ParentCallback& newCallback)
{
    cancelPendingUpdate();
    watchedTree.removeListener (this);

    mode = newMode;
    callback = newCallback;
    watchedTree = tree;
    watchedTree.addListener (this);
}

void ParentListener::cancel()
{
    cancelPendingUpdate();
    watchedTree.removeListener (this);
    callback = nullptr;
}

void ParentListener::valueTreeParentChanged (juce::ValueTree&)
{
    if (mode == Synchronously)
    {
        if (callback)
            callback();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void ParentListener::handleAsyncUpdate()
{
    if (callback)
        callback();
}

} // namespace kobu::valuetree
