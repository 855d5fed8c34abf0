#pragma once

#include <juce_core/juce_core.h>

namespace kobu::simple_css
{

/** What the transition query of a style sheet answers for one property: whether a transition
    of it runs for the target being painted, its start and end texts and its eased progress.
*/
struct TransitionValue
{
    bool active = false;
    juce::String startValue;
    juce::String endValue;
    double progress = 0.0;
};

} // namespace kobu::simple_css
