#pragma once

#include "scripting/api/ConstScriptingObject.h"

namespace kobu
{
class Processor;
}

namespace kobu::ScriptingApi
{

/** The script object "ModuleIds": one constant per module type that the sound generator can
    hold in any of its chains.

    Each constant's name is the type id and its value the same id as text; every id is taken
    once and the constants are sorted by their text. Every compile makes a new object, so the
    set follows the sound generator's factories.
*/
class ModuleIds : public ConstScriptingObject
{
public:
    ModuleIds (ProcessorWithScriptingContent* processor, Processor* soundGenerator);
    ~ModuleIds() override;

    juce::Identifier getObjectName() const override;

    /** The type ids of every chain of the sound generator, each once, sorted (none for null). */
    static juce::StringArray collectTypeIds (Processor* soundGenerator);

private:
    ModuleIds (ProcessorWithScriptingContent* processor, const juce::StringArray& ids);

    JUCE_DECLARE_NON_COPYABLE (ModuleIds)
};

} // namespace kobu::ScriptingApi
