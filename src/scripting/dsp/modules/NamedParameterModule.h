#pragma once

#include "scripting/dsp/DspBaseObject.h"

#include <algorithm>
#include <cstring>

namespace kobu::ScriptingDsp
{

/** The base of the built-in modules that publish their parameter names: constant i is named
    after parameter i and its value is i, so that a script writes `dsp.setParameter (gain,
    0.5)` with `var gain = dsp.getConstant (0)` or the name it reads from getConstantId().
*/
class NamedParameterModule : public DspBaseObject
{
public:
    /** The names must outlive the module (string literals). */
    NamedParameterModule (const char* const* parameterNamesToUse, int numNames) noexcept
        : parameterNames (parameterNamesToUse), numParameterNames (numNames)
    {
    }

    int getNumParameters() const override                           { return numParameterNames; }
    int getNumConstants() const override                            { return numParameterNames; }

    void getIdForConstant (int index, char* nameBuffer, int& nameLength) const override
    {
        if (index < 0 || index >= numParameterNames || nameBuffer == nullptr)
            return;

        const auto length = std::min ((int) std::strlen (parameterNames[index]), maxNameBytes - 1);
        std::memcpy (nameBuffer, parameterNames[index], (size_t) length);
        nameBuffer[length] = 0;
        nameLength = length;
    }

private:
    const char* const* parameterNames;
    const int numParameterNames;
};

} // namespace kobu::ScriptingDsp
