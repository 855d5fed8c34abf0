#include "scripting/api/engine/FilterModeObject.h"

namespace kobu::ScriptingObjects
{

FilterModeObject::FilterModeObject (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, numModes)
{
    static const char* const names[numModes] = { "LowPass", "HighPass", "LowShelf", "HighShelf", "Peak", "ResoLow",
                                                 "StateVariableLP", "StateVariableHP", "MoogLP", "OnePoleLowPass",
                                                 "OnePoleHighPass", "StateVariablePeak", "StateVariableNotch",
                                                 "StateVariableBandPass", "Allpass", "LadderFourPoleLP",
                                                 "LadderFourPoleHP", "RingMod" };

    for (int i = 0; i < numModes; ++i)
        addConstant (names[i], i);
}

FilterModeObject::~FilterModeObject() = default;

juce::Identifier FilterModeObject::getObjectName() const
{
    static const juce::Identifier id ("FilterModes");
    return id;
}

} // namespace kobu::ScriptingObjects
