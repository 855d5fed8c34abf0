// The fuzz target of the state texts that a script hands to a module handle's "restoreState"
// (a text that a script kept in a preset, a file or a server's answer).
//
// runModuleStateInput() reads the bytes as a text and restores a gain effect from it through
// its "Effect" handle. A text that does not decode to a state tree must change nothing: the
// module's exported state stays what it was. One that decodes may set the attributes, but the
// module keeps its id and still exports a state that decodes. A non-zero result is a broken
// rule (the libFuzzer binary stops on it); AddressSanitizer stops a read or write outside a
// buffer. The test run calls it over a corpus (ModuleStateFuzzTest.cpp); compiled with
// KOBU_MODULE_STATE_FUZZER, this file also provides the entry point of a libFuzzer binary.

#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "modules/effects/GainEffect.h"
#include "scripting/objects/ScriptingEffect.h"

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

int runModuleStateInput (MainController& mc, const std::uint8_t* data, std::size_t size)
{
    const auto text = juce::String::createStringFromData (data, (int) size);

    GainEffect fx (&mc, "Target");
    fx.setAttribute (GainEffect::Width, 33.0f, dispatch::dontDispatch);
    const auto before = ProcessorHelpers::exportStateAsBase64 (&fx);

    const juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptingEffect> handle (new ScriptingObjects::ScriptingEffect (nullptr, &fx));
    handle->restoreModuleState (text, true);

    const auto decodes = ProcessorHelpers::decodeStateFromBase64 (text).isValid();
    const auto after = ProcessorHelpers::exportStateAsBase64 (&fx);

    if (! decodes && after != before)
        return 1;

    if (fx.getId() != "Target")
        return 2;

    if (! ProcessorHelpers::decodeStateFromBase64 (after).isValid())
        return 3;

    return 0;
}

} // namespace kobu::fuzz

#if KOBU_MODULE_STATE_FUZZER
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static kobu::MainController mc;

    // A broken rule is a finding as much as a crash.
    if (kobu::fuzz::runModuleStateInput (mc, data, size) != 0)
        __builtin_trap();

    return 0;
}
#endif
