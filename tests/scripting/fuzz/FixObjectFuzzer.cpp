// The fuzz target of fixed-layout records from scripts.
//
// runFixObjectInput() treats the bytes as a script that can reach the "Engine" object, so that
// prototypes, factories, records, arrays and stacks are made and used as the bytes say. The
// interpreter's maximum execution time is short, so that any loop ends. Every input must end in
// a value or a script error: no crash, no hang, no read or write outside a record's block. The
// test run calls it over a corpus (FixObjectFuzzTest.cpp); compiled with KOBU_FIX_OBJECT_FUZZER,
// this file also provides the entry point of a libFuzzer binary.

#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/engine/KobuJavascriptEngine.h"

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

int runFixObjectInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);

    KobuJavascriptEngine engine;
    engine.setMaximumExecutionTime (juce::RelativeTime::milliseconds (50));
    engine.registerApiObject (new ScriptingApi::Engine (nullptr));

    const auto result = engine.execute (text);

    // A failure always says what went wrong.
    return result.wasOk() || result.getErrorMessage().isNotEmpty() ? 0 : 1;
}

} // namespace kobu::fuzz

#if KOBU_FIX_OBJECT_FUZZER
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    kobu::fuzz::runFixObjectInput (data, size);
    return 0;
}
#endif
