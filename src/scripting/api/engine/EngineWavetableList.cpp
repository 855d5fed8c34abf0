#include "scripting/api/engine/EngineWavetableList.h"

#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynthChain.h"
#include "core/synth/ScriptableWavetableSynth.h"
#include "frontend/controller/MainController.h"
#include "update/threading/LockHelpers.h"
#include "scripting/api/ScriptingApiEngine.h"

namespace kobu::ScriptingApi
{

juce::var EngineWavetableList::getWavetableList (ApiClass* engine)
{
    auto& e = static_cast<Engine&> (*engine);
    auto names = getWavetableNames (e.getMainController());

    if (names.isVoid())
        e.reportSilently ("You need at least one Wavetable synthesiser in your signal chain for this method");

    return names;
}

juce::var EngineWavetableList::getWavetableNames (MainController* mc)
{
    if (mc == nullptr || mc->getMainSynthChain() == nullptr)
        return {};

    ProcessorHelpers::ProcessorList generators;

    {
        LockHelpers::ScopedLock sl (mc->getEngineLocks(), LockHelpers::Type::IteratorLock);
        ProcessorHelpers::collectAllOfType<ScriptableWavetableSynth> (generators, mc->getMainSynthChain());
    }

    ScriptableWavetableSynth* first = nullptr;

    for (auto& ref : generators)
        if ((first = dynamic_cast<ScriptableWavetableSynth*> (ref.get())) != nullptr)
            break;

    if (first == nullptr)
        return {};

    juce::StringArray names;
    const auto bank = first->getWavetableBankFile();

    if (bank != juce::File() && bank.existsAsFile())
    {
        juce::FileInputStream input (bank);

        if (input.openedOk())
            first->readWavetableBankNames (input, names);
    }
    else
    {
        for (const auto& f : first->getWavetableFiles())
            names.add (f.getFileNameWithoutExtension());
    }

    juce::Array<juce::var> result;

    for (const auto& n : names)
        result.add (n);

    return result;
}

} // namespace kobu::ScriptingApi
