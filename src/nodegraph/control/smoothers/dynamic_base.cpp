/*
 * Backs the "Mode" property with one name table, searched to turn its text into an index.
 */
#include "nodegraph/control/smoothers/dynamic_base.h"

namespace vantra::smoothers
{

dynamic_base::dynamic_base()
    : mode ("Mode", juce::String ("Linear Ramp"))
{
}

dynamic_base::~dynamic_base()
{
    // Weak references turn null here, before the members are destroyed.
    masterReference.clear();
}

const juce::StringArray& dynamic_base::getModeNames()
{
    // The order matters: dynamic::setMode() tests for 0 and 2, so "Low Pass" must stay third.
    static const juce::StringArray names { "NoSmoothing", "Linear Ramp", "Low Pass" };
    return names;
}

int dynamic_base::getModeIndex (const juce::String& name)
{
    return getModeNames().indexOf (name, false);
}

} // namespace vantra::smoothers
