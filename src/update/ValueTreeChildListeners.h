#pragma once

#include "update/ValueTreePropertyListeners.h"

namespace kobu::valuetree
{

//==============================================================================
/** Reports children added to or removed from one tree (in recursive mode, from any tree below
    it), and reports the existing children as added when it is attached.

    Asynchronously, repeated additions (or removals) of the same child before a delivery are
    passed on once, and the order of additions and removals of one child is kept, so the last
    report for a child always matches the tree.
*/
class ChildListener : public Base
{
public:
    using ChildCallback = std::function<void (juce::ValueTree& child, bool wasAdded)>;

    ChildListener();
    ~ChildListener() override;

    /** Attaches the listener to the tree (leaving a previously watched tree) and reports its
        children with sendAddMessageForAllChildren().
    */
    void setCallback (juce::ValueTree tree, AsyncMode mode, const ChildCallback& callback);

    /** Reports the existing children as added: at once when synchronous, otherwise by
        replacing the queue. Must be called on the thread that owns the tree.
    */
    virtual void sendAddMessageForAllChildren();

    /** Stops the listener: drops queued changes, leaves the tree and empties the callback. */
    void cancel() override;

    /** In recursive mode, events of every tree below the watched one are reported. */
    void setRecursive (bool shouldBeRecursive) noexcept { recursive = shouldBeRecursive; }
    bool isRecursive() const noexcept                   { return recursive; }

    /** The parent of the last event passed on synchronously. */
    juce::ValueTree getLastParent() const               { return lastParent; }

    /** The former index of the child in the last synchronous removal; -1 after the initial
        report of a typed listener.
    */
    int getLastIndex() const noexcept                   { return lastIndex; }

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void handleAsyncUpdate() override;

protected:
    /** A queued event. An entry for the watched tree itself stands for all its current
        children.
    */
    struct Entry
    {
        juce::ValueTree tree;
        bool wasAdded = false;
    };

    /** Queues an entry unless the last queued entry for the same tree already says the same.
        Call with the lock held.
    */
    void queue (const juce::ValueTree& treeToQueue, bool wasAdded);

    /** Passes an addition or a removal on by mode. A synchronous report sets the last parent
        and the last index to the one given (an addition keeps the last index).
    */
    void handleChildChange (juce::ValueTree& parent, juce::ValueTree& child, bool wasAdded, int indexToReport);

    bool recursive = false;
    juce::Array<Entry> pending;
    juce::ValueTree tree;
    ChildCallback callback;
    juce::ValueTree lastParent;
    int lastIndex = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (ChildListener)
};

//==============================================================================
/** A recursive child listener that reports additions and removals only when the parent's type
    is in a list. Fill the list with setParentTypes() before setCallback().

    Its synchronous initial report walks the whole tree and reports the trees whose own type is
    in the list (with the last index set to -1); in the other modes the initial report is that
    of a ChildListener.
*/
class RecursiveTypedChildListener : public ChildListener
{
public:
    RecursiveTypedChildListener();
    ~RecursiveTypedChildListener() override;

    void setParentTypes (const juce::Array<juce::Identifier>& types)   { parentTypes = types; }
    const juce::Array<juce::Identifier>& getParentTypes() const noexcept { return parentTypes; }

    void sendAddMessageForAllChildren() override;

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

private:
    juce::Array<juce::Identifier> parentTypes;

    JUCE_DECLARE_NON_COPYABLE (RecursiveTypedChildListener)
};

//==============================================================================
/** Watches a tree while a walk over its children calls out. Callbacks should not add, remove
    or reorder those children; a debug build asserts when one does. The walks themselves go over
    a copy of the child list and skip children removed meanwhile, so they stay valid.
*/
class IterationProtector : public Base
{
public:
    explicit IterationProtector (juce::ValueTree treeToWatch);
    ~IterationProtector() override;

    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
    void handleAsyncUpdate() override {}

private:
    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE (IterationProtector)
};

//==============================================================================
/** Reports that a tree was removed from its parent; in recursive mode also that one of its
    ancestors was removed from its own parent.

    The callback receives the removed tree synchronously (in recursive mode that may be an
    ancestor of the watched tree) and the watched tree asynchronously. The listener stays
    attached, so a later removal is reported again.

    A tree that has no parent yet is set up on the message thread, so that a tree that is added
    to its parent right after setCallback() is watched from then on.
*/
class RemoveListener : public Base
{
public:
    using RemoveCallback = std::function<void (juce::ValueTree&)>;

    RemoveListener();
    ~RemoveListener() override;

    void setCallback (juce::ValueTree tree, AsyncMode mode, bool recursive, const RemoveCallback& callback);

    /** Stops the listener: drops a pending delivery and a pending set-up, leaves the tree and
        empties the callback.
    */
    void cancel() override;

    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void handleAsyncUpdate() override;

    /** The tree the listener is attached to: the watched tree's parent, or in recursive mode
        its topmost ancestor.
    */
    juce::ValueTree getParentTree() const   { return parentTree; }

private:
    void setUp (juce::ValueTree tree, AsyncMode mode, bool recursive, const RemoveCallback& callback);

    bool recursive = false;
    RemoveCallback callback;
    juce::ValueTree parentTree;
    juce::ValueTree tree;
    int setUpGeneration = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RemoveListener)
    JUCE_DECLARE_NON_COPYABLE (RemoveListener)
};

} // namespace kobu::valuetree
