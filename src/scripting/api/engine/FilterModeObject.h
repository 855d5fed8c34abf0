#pragma once

#include "scripting/api/ConstScriptingObject.h"

namespace kobu::ScriptingObjects
{

/** The constants-only object "FilterModes" that "Engine.getFilterModeList()" makes (a new
    one every call): the numbers of the filter modes by name, from "LowPass" 0 to "RingMod"
    17, so that a script need not write them as numbers. It has no methods.
*/
class FilterModeObject : public ConstScriptingObject
{
public:
    static constexpr int numModes = 18;

    explicit FilterModeObject (ProcessorWithScriptingContent* processor);
    ~FilterModeObject() override;

    juce::Identifier getObjectName() const override;

private:
    JUCE_DECLARE_NON_COPYABLE (FilterModeObject)
};

} // namespace kobu::ScriptingObjects
