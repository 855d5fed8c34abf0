#pragma once

#include "update/ValueTreePropertyListeners.h"

#include <functional>

namespace kobu::valuetree
{

//==============================================================================
/** Calls a function when the watched tree is added to a parent, removed from it or moved to
    another one. Property, child and order changes of the tree do nothing.

    In the synchronous mode the function runs inside the tree's notification, on the thread
    that changed the tree; in every other mode the notification triggers an asynchronous
    update and the function runs on the message thread, once for any number of changes
    before it.
*/
class ParentListener : public Base
{
public:
    using ParentCallback = std::function<void()>;

    ParentListener();
    ~ParentListener() override;

    /** Watches the tree (leaving a tree watched before) with the mode and the function. */
    void setCallback (juce::ValueTree tree, AsyncMode mode, const ParentCallback& callback);

    /** Stops the listener: drops a pending call, leaves the tree and empties the function. */
    void cancel() override;

    void valueTreeParentChanged (juce::ValueTree& tree) override;
    void handleAsyncUpdate() override;

private:
    ParentCallback callback;
    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE (ParentListener)
};

} // namespace kobu::valuetree
