#pragma once

#include "ui/css/Animator.h"

#include <functional>

namespace kobu::simple_css
{

/** Gives the value of a property that is in the middle of a transition: the start and the end
    text, each parsed into a value of type T, interpolated at the eased progress.

    A getter builds one for a single query, with three functions for its value type: parse (a
    value text to a value), interpolate (two values and a progress) and toText (a value back to
    a text). A start text of the form "a~b~p", which a retargeted transition leaves, is the
    value between a and b at p; it is evaluated once and replaced in the animator's item by its
    value text.
*/
template <typename T>
class TransitionEvaluator
{
public:
    using ParseFunction = std::function<T (const juce::String&)>;
    using InterpolateFunction = std::function<T (const T&, const T&, float)>;
    using ToTextFunction = std::function<juce::String (const T&)>;

    TransitionEvaluator (const StyleSheet& sheetToUse, const PropertyKey& keyToUse, const TransitionValue& value,
                         ParseFunction parseFunction, InterpolateFunction interpolateFunction,
                         ToTextFunction toTextFunction)
        : sheet (sheetToUse),
          key (keyToUse),
          transitionValue (value),
          parse (std::move (parseFunction)),
          interpolate (std::move (interpolateFunction)),
          toText (std::move (toTextFunction))
    {
    }

    T evaluate() const
    {
        const auto progress = (float) transitionValue.progress;
        const auto& start = transitionValue.startValue;

        if (! start.containsChar ('~'))
            return interpolate (parse (start), parse (transitionValue.endValue), progress);

        const auto parts = juce::StringArray::fromTokens (start, "~", "");
        auto part = [&parts] (int i) { return i < parts.size() ? parts[i] : juce::String(); };

        const auto mid = interpolate (parse (part (0)), parse (part (1)), part (2).getFloatValue());

        if (auto* item = findItem())
            item->intermediateValue = toText (mid);

        return interpolate (mid, parse (transitionValue.endValue), progress);
    }

private:
    /** The animator's item that the transition query matched. */
    Animator::Item* findItem() const
    {
        if (auto* animator = sheet.animator)
            for (auto* item : animator->items)
                if (item->target == animator->currentTarget && item->css.get() == &sheet
                    && item->startKey.name == key.name && item->startKey.state.element == key.state.element)
                    return item;

        return nullptr;
    }

    const StyleSheet& sheet;
    const PropertyKey key;
    const TransitionValue transitionValue;
    const ParseFunction parse;
    const InterpolateFunction interpolate;
    const ToTextFunction toText;
};

/** The interpolation of two numbers: a at 0, b at 1. */
inline float interpolateFloat (float a, float b, float t) noexcept
{
    return a * (1.0f - t) + b * t;
}

} // namespace kobu::simple_css
