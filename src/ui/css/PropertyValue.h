#pragma once

#include "ui/css/TransitionData.h"

#include <utility>
#include <vector>

namespace kobu::simple_css
{

/** One stored value of a property: its text (kept as text and resolved again by every getter),
    the group of its property (a PropertyType), the transition that applies when it becomes the
    current value, and its importance (1 for "!important", else 0).
*/
struct PropertyValue
{
    /** True when the value counts as set: neither empty nor "default". */
    bool isSet() const                  { return valueAsString.isNotEmpty() && valueAsString != "default"; }

    int type = 0;
    TransitionData transition;
    juce::uint8 importance = 0;
    juce::String valueAsString;
};

/** A property of a style sheet: its name and its values, each under the pseudo-class mask for
    which it applies, in the order in which they were added.
*/
struct Property
{
    juce::String name;
    std::vector<std::pair<int, PropertyValue>> values;
};

} // namespace kobu::simple_css
