#pragma once

#include "core/modulation/ModulationQuery.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

// The modulation picture of a slider as its component properties carry it: the framework
// slider writes its ModulationDisplayValue into its properties ("valueNormalized",
// "scaledValue", "addValue", "modulationActive", "lastModValue", "modMinValue",
// "modMaxValue"), where every look-and-feel, a scripted one too, reads it.

/** The picture stored in the properties. An absent property reads as 0 (false for
    "modulationActive"); the band ends are read as floats, a value that is not finite or is
    denormal becomes 0, both are limited to 0 ... 1 and the upper end is raised to the lower
    one when it is smaller.
*/
ModulationDisplayValue readModulationDisplayValues (const juce::NamedValueSet& properties);

/** Stores the picture in the properties. */
void writeModulationDisplayValues (juce::NamedValueSet& properties, const ModulationDisplayValue& value);

} // namespace kobu
