#pragma once

#include "ui/css/Animator.h"
#include "ui/css/ShadowRenderer.h"

#include <vector>

namespace kobu::simple_css
{

class CSSRootComponent;

/** Remembers, per render target below a CSS root, the last pseudo-class state that its
    painter reported, and starts the transitions of a state change: for every property whose
    value differs between the old and the new state and which has a usable transition, one
    animator item (or the running item of that property, retargeted from the value on
    screen).

    It also keeps, per target, the shadow renderers whose blurred masks survive between
    paints, and the components whose built-in widgets take their settings from their sheet
    (StyleSheet::applyToComponent()), styled on their first paint and on every change of state.

    An entry is made for a target the first time it is painted and lives as long as the
    watcher; the first state of a target never animates. Message thread only.
*/
class StateWatcher
{
public:
    /** One painted target, the state it was last painted in and its shadow renderers. */
    struct Entry
    {
        Entry();
        explicit Entry (const Animator::RenderTarget& t, int initialState = 0);

        Animator::RenderTarget target;
        int state = 0;

        ShadowRenderer boxDropShadow { false };
        ShadowRenderer boxInsetShadow { true };
        ShadowRenderer textDropShadow { false };
        ShadowRenderer textInsetShadow { true };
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

    /** Reports the state in which a target is painted with its sheet (never null): records
        it, styles the watched widgets of the target, and on a change of state starts or
        retargets the transitions of the properties that differ.
    */
    void checkChanges (const Animator::RenderTarget& target, StyleSheet::Ptr sheet, int currentState);

    /** Adds a component to the watched widgets, unless it is watched already. */
    void registerComponent (juce::Component* c);

    /** The entry of a target, or null when it has not been painted yet. */
    Entry* findEntry (const Animator::RenderTarget& target);

    /** The entry whose renderers draw for a component and sub-component index: the target's
        own entry (null when the target was never reported), or the default entry when there
        is no component.
    */
    Entry* getEntryForDrawing (juce::Component* c, int subComponentIndex);

    /** Draws box shadows along an outline with the renderers of the component's entry (the
        default entry without a component); nothing for an empty list or a component that was
        never reported.
    */
    void renderShadow (juce::Graphics& g, const juce::Path& outline, juce::Component* c, int subComponentIndex,
                       const std::vector<ShadowParameters>& shadows, bool inset);

    /** Draws the drop shadows of a text as Renderer::renderText() lays it out, with the text
        drop-shadow renderer of the component's entry.
    */
    void renderTextShadow (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                           juce::Justification justification, juce::Rectangle<float> area,
                           juce::Component* c, int subComponentIndex, const std::vector<ShadowParameters>& shadows);

    CSSRootComponent& root;
    Animator& animator;
    std::vector<Entry> entries;
    std::vector<WatchedComponent> watchedComponents;

    /** The entry used when something is drawn without a component. */
    Entry defaultEntry;

private:
    void startTransitions (StyleSheet& sheet, const Animator::RenderTarget& target, int previousState, int currentState);

    JUCE_DECLARE_NON_COPYABLE (StateWatcher)
};

} // namespace kobu::simple_css
