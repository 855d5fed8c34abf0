#pragma once

#include <juce_core/juce_core.h>

namespace vantra
{

/** The descriptions that the graph's connection sources carry while they are dragged onto a
    knob (read back by Parameter::addConnectionFrom()).
*/
struct DragHelpers
{
    /** An object with "Automated", "ID" and "ParameterId", set in that order: a container
        parameter is (container id, parameter id, false), a modulation source (source id, "",
        true).
    */
    static juce::var createDescription (const juce::String& id, const juce::String& parameterId, bool automated);
};

} // namespace vantra
