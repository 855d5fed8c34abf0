#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** Addresses a script module's parameters by index and identifier, whatever they are made of
    (the controls of a script interface, say).
*/
class ScriptParameterHandler
{
public:
    virtual ~ScriptParameterHandler() = default;

    /** The identifier of parameter index; the null identifier outside the parameters. */
    virtual juce::Identifier getParameterIdentifier (int index) const = 0;

    /** The index of the first parameter of that identifier, -1 when none has it. */
    virtual int findParameterIndex (const juce::Identifier& id) const = 0;

    virtual int getParameterCount() const = 0;
    virtual void setParameterValue (int index, float newValue) = 0;

    /** The value of parameter index; 1.0 outside the parameters. */
    virtual float getParameterValue (int index) const = 0;
};

} // namespace kobu
