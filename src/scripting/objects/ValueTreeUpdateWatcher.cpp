/*
 * Funnels the callbacks of a value tree into a single listener call. Child callbacks, and property
 * changes that pass the filter, end in structureChanged(), which notes the change in pending
 * during a hold and otherwise calls the listener at once. setDelayed (false) collects the noted
 * change.
 */
#include "scripting/objects/ValueTreeUpdateWatcher.h"

namespace kobu
{

ValueTreeUpdateWatcher::ValueTreeUpdateWatcher (const juce::ValueTree& treeToWatch, Listener* l)
    : watchedTree (treeToWatch),
      listener (l)
{
    // JUCE attaches listeners to the ValueTree handle, not to the shared node, so this member has
    // to live as long as the watch.
    watchedTree.addListener (this);
}

ValueTreeUpdateWatcher::~ValueTreeUpdateWatcher()
{
    // Unregisters before the reassignment, because assigning to a ValueTree that still has
    // listeners calls them.
    watchedTree.removeListener (this);
    watchedTree = {};
    listener = nullptr;
    masterReference.clear();
}

void ValueTreeUpdateWatcher::setDelayed (bool shouldBeDelayed)
{
    delayed.store (shouldBeDelayed);

    // The exchange reads and clears the flag in one step, so five held changes give one call.
    if (! shouldBeDelayed && ! notifying && pending.exchange (false))
        callListener();
}

void ValueTreeUpdateWatcher::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    static const juce::Identifier id ("id"), parentComponent ("parentComponent");

    if (notifying || (property != id && property != parentComponent))
        return;

    structureChanged();
}

void ValueTreeUpdateWatcher::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)        { structureChanged(); }
void ValueTreeUpdateWatcher::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) { structureChanged(); }
void ValueTreeUpdateWatcher::valueTreeChildOrderChanged (juce::ValueTree&, int, int)         { structureChanged(); }

void ValueTreeUpdateWatcher::structureChanged()
{
    if (delayed.load())
    {
        pending.store (true);
        return;
    }

    if (! notifying)
        callListener();
}

void ValueTreeUpdateWatcher::callListener()
{
    // The setter restores the flag even if the listener throws.
    const juce::ScopedValueSetter<bool> inCall (notifying, true);

    if (auto* l = listener.get())
        l->onTreeStructureChanged();
}

//==============================================================================
ValueTreeUpdateWatcher::ScopedDelay::ScopedDelay (ValueTreeUpdateWatcher* w)
    : watcher (w)
{
    if (auto* v = watcher.get())
        v->setDelayed (true);
}

ValueTreeUpdateWatcher::ScopedDelay::~ScopedDelay()
{
    if (auto* v = watcher.get())
        v->setDelayed (false);
}

} // namespace kobu
