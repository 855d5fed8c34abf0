/*
 * Lets a script change the intensity and bypass state of the module that runs it: two registered
 * functions convert the script value and forward it to the module through unowned pointers.
 */
#include "scripting/api/ScriptingApiModulator.h"

#include "core/modulation/Modulator.h"

namespace kobu::ScriptingApi
{

ModulatorApi::ModulatorApi (Modulator* hostingModulator)
    : ApiClass (0),
      modulator (hostingModulator),
      modulation (dynamic_cast<Modulation*> (hostingModulator))
{
    static const juce::Identifier setIntensityId ("setIntensity"), setBypassedId ("setBypassed");

    // The function captures nothing and finds its object through o, which is a ModulatorApi
    // because it is registered here.
    registerMethod1 (setIntensityId, [] (ApiClass* o, const juce::var& v)
    {
        static_cast<ModulatorApi*> (o)->setIntensity ((float) (double) v);
        return juce::var::undefined();
    });

    registerMethod1 (setBypassedId, [] (ApiClass* o, const juce::var& v)
    {
        static_cast<ModulatorApi*> (o)->setBypassed ((bool) v);
        return juce::var::undefined();
    });
}

ModulatorApi::~ModulatorApi() = default;

juce::Identifier ModulatorApi::getObjectName() const
{
    static const juce::Identifier id ("Modulator");
    return id;
}

void ModulatorApi::setIntensity (float newIntensity)
{
    if (modulation != nullptr)
        modulation->setIntensity (newIntensity);
}

void ModulatorApi::setBypassed (bool shouldBeBypassed)
{
    if (modulator != nullptr)
        modulator->setBypassed (shouldBeBypassed, dispatch::dontDispatch);
}

} // namespace kobu::ScriptingApi
