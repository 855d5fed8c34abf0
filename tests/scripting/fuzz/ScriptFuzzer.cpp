// The fuzz target of script texts.
//
// runScriptInput() treats the bytes as a script: a fresh interpreter reads it (the declaration
// pre-pass and the parser) and runs it once with a budget of steps (loop passes and calls, see
// RootObject::setStepBudget), so that any loop ends after about the same work on any machine;
// a generous time limit stays behind the budget for single steps that take long. Every input
// must end in a value or a script error: no crash, no hang, no sanitizer report. The test run
// calls it over a corpus of damaged and hostile scripts (ScriptFuzzTest.cpp); compiled with
// KOBU_SCRIPT_FUZZER, this file also provides the entry point of a libFuzzer binary.

#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/engine/RootObject.h"

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

/** About 130,000 loop passes or calls: short enough for thousands of inputs in one test run. */
constexpr juce::int64 scriptStepBudget = 4096;

int runScriptInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);

    KobuJavascriptEngine engine;
    engine.setMaximumExecutionTime (juce::RelativeTime::seconds (5.0));
    engine.getRootObject()->setStepBudget (scriptStepBudget);

    const auto result = engine.execute (text);

    // A failure always says what went wrong.
    return result.wasOk() || result.getErrorMessage().isNotEmpty() ? 0 : 1;
}

} // namespace kobu::fuzz

#if KOBU_SCRIPT_FUZZER
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    kobu::fuzz::runScriptInput (data, size);
    return 0;
}
#endif
