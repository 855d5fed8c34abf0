#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kobu::simple_css
{

/** The parameters of one declared transition: whether one was declared, its duration and
    delay in seconds, and its timing function (as written, and as a function that maps linear
    progress 0...1 to eased progress; an empty function keeps the progress linear).

    The default value is the inactive transition.
*/
struct TransitionData
{
    /** Declared, and lasting or delayed for some time. */
    bool isUsable() const noexcept      { return active && (duration > 0.0 || delay > 0.0); }

    bool active = false;
    double duration = 0.0;
    double delay = 0.0;
    juce::String timingFunctionText;
    std::function<double (double)> timingFunction;
};

} // namespace kobu::simple_css
