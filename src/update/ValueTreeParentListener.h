#pragma once

#include "update/ValueTreePropertyListeners.h"

namespace kobu::valuetree
{

/** Tells its owner when a tree gets another parent (it is added to a tree, removed from one or
    moved): in the synchronous mode at once, on the thread that moved it, in any other mode
    later on the message thread, once for any number of moves since the last call. Changes of
    properties and children do nothing.

    The listener leaves the tree when it is destroyed or cancelled.
*/
class ParentListener : public Base
{
public:
    using ParentCallback = std::function<void()>;

    ParentListener() = default;
    ~ParentListener() override;

    /** Watches a tree (leaving the one watched before). */
    void setCallback (juce::ValueTree tree, AsyncMode mode, const ParentCallback& callback);

    /** Drops a pending call, leaves the tree and empties the callback. */
    void cancel() override;

    void valueTreeParentChanged (juce::ValueTree&) override;
    void handleAsyncUpdate() override;

private:
    ParentCallback callback;
    juce::ValueTree watchedTree;

    JUCE_DECLARE_NON_COPYABLE (ParentListener)
};

} // namespace kobu::valuetree
