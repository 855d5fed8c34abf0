/*
 * Loads a unit by name and gives it start values, unless that unit was loaded already.
 */
#include "core/synth/HotswappableProcessor.h"

#include "core/modules/Processor.h"

namespace kobu
{

bool HotswappableProcessor::setEffectWithStartValues (const juce::String& name, const StartValues& values)
{
    // Compared before setEffect(), because afterwards the new unit would carry the same name.
    const bool loadsNow = name != getCurrentEffectId();
    const bool loaded = setEffect (name, false);

    if (loaded && loadsNow)
        if (auto* unit = getUnitModule())
            for (const auto& v : values)
                if (const int index = unit->getAttributeIndex (v.name); index >= 0)
                    unit->setAttribute (index, (float) (double) v.value, dispatch::dispatchAsync);

    return loaded;
}

} // namespace kobu
