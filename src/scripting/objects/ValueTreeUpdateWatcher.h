#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace kobu
{

/** Watches one value tree and tells one listener when the tree's structure needs an update:
    a child added, removed or moved anywhere below the root, or a change of the "id" or
    "parentComponent" property of any node. Other properties ("x", say) tell nothing.

    A batch of changes can be held back (setDelayed (true)); ending the hold calls the
    listener once if anything arrived meanwhile, however many changes came. A change that the
    listener itself makes while it is being called is dropped, not queued.

    The watcher has no lock: it runs on the thread that changes the tree; a hold may come from
    another thread.
*/
class ValueTreeUpdateWatcher : private juce::ValueTree::Listener
{
public:
    /** Told that the watched tree changed its structure. Held weakly. */
    class Listener
    {
    public:
        virtual ~Listener()                                 { masterReference.clear(); }

        virtual void onTreeStructureChanged() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** Registers with the tree; the listener may be null. */
    ValueTreeUpdateWatcher (const juce::ValueTree& treeToWatch, Listener* listener);
    ~ValueTreeUpdateWatcher() override;

    /** Holds notifications back while true; setting it false gives the held-back one. */
    void setDelayed (bool shouldBeDelayed);
    bool isDelayed() const noexcept                         { return delayed.load(); }

    /** The tree it watches. */
    const juce::ValueTree& getWatchedTree() const noexcept  { return watchedTree; }

    /** Holds the watcher's notifications back for its lifetime (nothing when the watcher has
        gone meanwhile).
    */
    struct ScopedDelay
    {
        explicit ScopedDelay (ValueTreeUpdateWatcher* w);
        ~ScopedDelay();

        juce::WeakReference<ValueTreeUpdateWatcher> watcher;
        JUCE_DECLARE_NON_COPYABLE (ScopedDelay)
    };

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
    void valueTreeParentChanged (juce::ValueTree&) override {}

    void structureChanged();
    void callListener();

    // A hold may be set on another thread than the one that changes the tree (the tree's
    // changes come under its owner's lock): the two flags it touches are atomic.
    std::atomic<bool> delayed { false };
    std::atomic<bool> pending { false };
    bool notifying = false;
    juce::ValueTree watchedTree;
    juce::WeakReference<Listener> listener;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ValueTreeUpdateWatcher)
    JUCE_DECLARE_NON_COPYABLE (ValueTreeUpdateWatcher)
};

} // namespace kobu
