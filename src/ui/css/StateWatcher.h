#pragma once

#include "ui/css/Animator.h"

#include <vector>

namespace kobu::simple_css
{

class CSSRootComponent;

/** Remembers, per render target below a CSS root, the last pseudo-class state that its
    painter reported, so that a change of state can start the transitions of the properties
    that differ; and keeps the components whose built-in widgets are re-styled when their
    state changes.

    An entry is made for a target the first time it is painted and lives as long as the
    watcher. Message thread only.
*/
class StateWatcher
{
public:
    /** One painted target and the state it was last painted in. */
    struct Entry
    {
        Animator::RenderTarget target;
        int state = 0;
    };

    /** A component whose built-in widget takes its style from the sheet. */
    struct WatchedComponent
    {
        juce::WeakReference<juce::Component> component;
        int subComponentIndex = -1;
        juce::Rectangle<int> area;
        bool applied = false;
    };

    StateWatcher (CSSRootComponent& rootToUse, Animator& animatorToUse);
    ~StateWatcher();

    /** Adds a component to the watched widgets, unless it is watched already. */
    void registerComponent (juce::Component* c);

    /** The entry of a target, or null when it has not been painted yet. */
    Entry* findEntry (const Animator::RenderTarget& target);

    CSSRootComponent& root;
    Animator& animator;
    std::vector<Entry> entries;
    std::vector<WatchedComponent> watchedComponents;

    /** The entry used when something is drawn without a component. */
    Entry defaultEntry;

private:
    JUCE_DECLARE_NON_COPYABLE (StateWatcher)
};

} // namespace kobu::simple_css
