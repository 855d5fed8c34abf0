#pragma once

#include "scripting/api/ApiClass.h"

namespace kobu
{
class Modulation;
class Modulator;
}

namespace kobu::ScriptingApi
{

/** The script object "Modulator" of the script modulators: their scripts change the intensity
    and the bypass state of the module that runs them.

    "setIntensity" (number) ramps the module's intensity to the value (a value that is no
    number reads as its number conversion, undefined as 0); "setBypassed" (value) bypasses the
    module when the value is true as a boolean (1 and true alike) and switches it on otherwise.
    Both return undefined.

    Each compile of the module makes a new object, which the engine's API list owns. The
    methods run on the thread of the calling script code and take no lock.
*/
class ModulatorApi : public ApiClass
{
public:
    explicit ModulatorApi (Modulator* hostingModulator);
    ~ModulatorApi() override;

    juce::Identifier getObjectName() const override;

    void setIntensity (float newIntensity);
    void setBypassed (bool shouldBeBypassed);

private:
    Modulator* modulator;
    Modulation* modulation;

    JUCE_DECLARE_NON_COPYABLE (ModulatorApi)
};

} // namespace kobu::ScriptingApi
