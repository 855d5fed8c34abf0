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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kobu::fuzz
{

namespace
{
    /** The bytes as text: UTF-8 when they are UTF-8 that encodes back to the same bytes, else
        one character per byte.

        JUCE decodes some invalid or overlong UTF-8 sequences to the same characters as valid
        ones ("f" followed by 0xB2 reads as "f2"), so an identifier made from them would be
        pooled under the other's text for the rest of the process. This target is about
        records, not about the tokeniser's handling of broken encodings (the script target
        covers that).
    */
    juce::String fixObjectInputText (const std::uint8_t* data, std::size_t size)
    {
        const auto* chars = reinterpret_cast<const char*> (data);
        const auto numBytes = (size_t) (std::find (chars, chars + size, '\0') - chars);
        auto utf8 = juce::String::fromUTF8 (chars, (int) numBytes);

        if (utf8.getNumBytesAsUTF8() == numBytes && std::memcmp (utf8.toRawUTF8(), chars, numBytes) == 0)
            return utf8;

        juce::String text;
        text.preallocateBytes (size * 2);

        for (std::size_t i = 0; i < size; ++i)
            text += juce::String::charToString ((juce::juce_wchar) data[i]);

        return text;
    }
}

int runFixObjectInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = fixObjectInputText (data, size);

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
