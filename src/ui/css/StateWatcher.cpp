/*
 * Keeps the list of watched components free of duplicates and looks up painted targets by linear
 * search.
 */
#include "ui/css/StateWatcher.h"

namespace kobu::simple_css
{

StateWatcher::StateWatcher (CSSRootComponent& rootToUse, Animator& animatorToUse)
    : root (rootToUse),
      animator (animatorToUse)
{
}

StateWatcher::~StateWatcher() = default;

void StateWatcher::registerComponent (juce::Component* c)
{
    for (const auto& w : watchedComponents)
        if (w.component.get() == c && w.subComponentIndex == -1)
            return;

    WatchedComponent w;
    w.component = c;
    watchedComponents.push_back (w);
}

StateWatcher::Entry* StateWatcher::findEntry (const Animator::RenderTarget& target)
{
    // The result points into the vector, so it is valid only until entries grows or is otherwise
    // reallocated.
    for (auto& e : entries)
        if (e.target == target)
            return &e;

    return nullptr;
}

} // namespace kobu::simple_css
