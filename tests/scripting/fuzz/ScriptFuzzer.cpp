// The fuzz target of script texts.
//
// runScriptInput() treats the bytes as a script: it reads and runs them in a fresh interpreter
// whose maximum execution time is short, so that any loop ends. Every input must end in a value
// or a script error: no crash, no hang, no sanitizer report. The test run calls it over a
// corpus of damaged scripts (ScriptFuzzTest.cpp); compiled with KOBU_SCRIPT_FUZZER, this file
// also provides the entry point of a libFuzzer binary.

#include "scripting/engine/KobuJavascriptEngine.h"

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

int runScriptInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);

    KobuJavascriptEngine engine;
    engine.setMaximumExecutionTime (juce::RelativeTime::milliseconds (50));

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
