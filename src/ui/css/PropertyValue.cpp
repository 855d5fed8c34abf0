#include "ui/css/PropertyValue.h"

namespace kobu::simple_css
{

juce::String PropertyValue::toString() const
{
    auto text = valueAsString;

    if (text.isEmpty() || text.containsAnyOf (" \t\n"))
    {
        if (! text.startsWithChar ('\''))
            text = "'" + text;

        if (! text.endsWithChar ('\'') || text.length() == 1)
            text << "'";
    }

    if (transition.active)
    {
        text << ";\n  transition: %TR% " << juce::String (transition.duration, 2) << "s";

        if (transition.delay != 0.0)
            text << " " << juce::String (transition.delay, 2) << "s";

        if (transition.timingFunctionText.isNotEmpty())
            text << " " << transition.timingFunctionText;
    }

    return text;
}

} // namespace kobu::simple_css
