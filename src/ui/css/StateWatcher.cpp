#include "ui/css/StateWatcher.h"

#include "ui/css/CSSRootComponent.h"

namespace kobu::simple_css
{

StateWatcher::Entry::Entry() = default;

StateWatcher::Entry::Entry (const Animator::RenderTarget& t, int initialState)
    : target (t), state (initialState)
{
}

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
    for (auto& e : entries)
        if (e.target == target)
            return &e;

    return nullptr;
}

StateWatcher::Entry* StateWatcher::getEntryForDrawing (juce::Component* c, int subComponentIndex)
{
    if (c == nullptr)
        return &defaultEntry;

    return findEntry ({ c, subComponentIndex });
}

void StateWatcher::checkChanges (const Animator::RenderTarget& target, StyleSheet::Ptr sheet, int currentState)
{
    if (sheet == nullptr)
        return;

    bool changed = false;
    int previousState = 0;

    if (auto* e = findEntry (target))
    {
        if (e->state != currentState)
        {
            previousState = e->state;
            e->state = currentState;
            changed = true;
        }
    }
    else
    {
        entries.emplace_back (target, currentState);
    }

    for (size_t i = 0; i < watchedComponents.size();)
    {
        auto& w = watchedComponents[i];
        auto* c = w.component.get();

        if (c == nullptr)
        {
            watchedComponents.erase (watchedComponents.begin() + (std::ptrdiff_t) i);
            continue;
        }

        if (c == target.component.get() && w.subComponentIndex == target.subComponentIndex && (! w.applied || changed))
        {
            w.applied = true;
            sheet->applyToComponent (&root, c, currentState);
        }

        ++i;
    }

    if (changed)
        startTransitions (*sheet, target, previousState, currentState);
}

void StateWatcher::startTransitions (StyleSheet& sheet, const Animator::RenderTarget& target, int previousState,
                                     int currentState)
{
    // The transition queries below look for items of the target being changed.
    const auto previousTarget = animator.currentTarget;
    animator.currentTarget = target;

    sheet.forEachProperty ([&] (PseudoElementType element, Property& p)
    {
        const auto before = StyleSheet::getValueForState (p.values, previousState);
        const auto now = StyleSheet::getValueForState (p.values, currentState);

        if ((! before.isSet() && ! now.isSet()) || before.valueAsString == now.valueAsString)
            return false;

        const auto& sheetWide = sheet.transitions[(size_t) element];
        const auto& previousTransition = before.transition.active ? before.transition : sheetWide;
        const auto& currentTransition = now.transition.active ? now.transition : sheetWide;

        TransitionData chosen;

        if (currentTransition.isUsable())
            chosen = currentTransition;
        else if (previousTransition.isUsable())
            chosen = previousTransition;
        else
            chosen = StyleSheet::getValueForState (p.values, 0).transition;

        if (! chosen.isUsable())
            return false;

        auto delayShare = [] (const TransitionData& t)
        {
            return (t.delay != 0.0 && t.duration != 0.0) ? t.delay / t.duration : 0.0;
        };

        for (auto* item : animator.items)
        {
            if (item->css.get() != &sheet || item->target != target || item->startKey.name != p.name
                || item->startKey.state.element != element)
                continue;

            if (item->transition.delay != 0.0 && item->transition.duration != 0.0)
                item->delayRemaining = delayShare (item->transition);

            // The transition goes on from the value on screen: a snapshot of where it is now,
            // which the first evaluation collapses to a single value.
            if (const auto onScreen = sheet.getTransitionValue (item->endKey); onScreen.active)
                item->intermediateValue = onScreen.startValue + "~" + onScreen.endValue + "~"
                                        + juce::String (onScreen.progress, 3);
            else
                item->intermediateValue = sheet.getPropertyValueString (item->endKey);

            item->progress = 0.0;
            item->endKey.state.stateFlag = currentState;
            item->transition = chosen;
            return false;
        }

        auto* item = animator.items.add (new Animator::Item());
        item->target = target;
        item->css = &sheet;
        item->transition = chosen;
        item->startKey = PropertyKey (p.name, PseudoState (previousState, element));
        item->endKey = PropertyKey (p.name, PseudoState (currentState, element));
        item->progress = 0.0;
        item->delayRemaining = delayShare (chosen);
        return false;
    });

    animator.currentTarget = previousTarget;
}

void StateWatcher::renderShadow (juce::Graphics& g, const juce::Path& outline, juce::Component* c, int subComponentIndex,
                                 const std::vector<ShadowParameters>& shadows, bool inset)
{
    if (shadows.empty())
        return;

    if (auto* e = getEntryForDrawing (c, subComponentIndex))
    {
        auto& renderer = inset ? e->boxInsetShadow : e->boxDropShadow;
        renderer.setShadows (shadows);
        renderer.render (g, outline);
    }
}

void StateWatcher::renderTextShadow (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                                     juce::Justification justification, juce::Rectangle<float> area,
                                     juce::Component* c, int subComponentIndex,
                                     const std::vector<ShadowParameters>& shadows)
{
    if (shadows.empty())
        return;

    if (auto* e = getEntryForDrawing (c, subComponentIndex))
    {
        e->textDropShadow.setShadows (shadows);
        e->textDropShadow.renderText (g, text, font, justification, area);
    }
}

} // namespace kobu::simple_css
