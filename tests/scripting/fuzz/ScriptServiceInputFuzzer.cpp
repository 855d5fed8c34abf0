// The fuzz target of what the scripts' services read from outside: response texts of web
// servers, the output of programs (in chunks as the pipe gives them) and argument texts.
//
// runScriptServiceInput() takes the first byte as the kind and the second as the chunk size;
// the test run calls it over a corpus (ScriptServiceInputFuzzTest.cpp); compiled with
// KOBU_SCRIPT_SERVICE_INPUT_FUZZER, this file also provides the entry point of a libFuzzer
// binary.

#include "scripting/api/engine/GlobalServer.h"
#include "scripting/objects/ScriptBackgroundTask.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace kobu::fuzz
{

/** Runs one input; returns 0, and aborts when a line does not end at a line end, a blank line
    comes through or an argument keeps white space. */
int runScriptServiceInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;

    const auto kind = data[0] % 3;
    const auto chunk = (std::size_t) juce::jmax (1, (int) data[1]);
    const auto* bytes = reinterpret_cast<const char*> (data + 2);
    const auto numBytes = size - 2;

    if (kind == 0)
    {
        const auto text = juce::String::fromUTF8 (bytes, (int) numBytes);
        juce::ignoreUnused (GlobalServer::parseResponse (text));
        return 0;
    }

    if (kind == 1)
    {
        // Every line ends at its line end; what is left holds none.
        juce::String pending;

        for (std::size_t pos = 0; pos < numBytes; pos += chunk)
        {
            const auto n = (int) juce::jmin (chunk, numBytes - pos);

            for (const auto& line : ScriptingObjects::ScriptBackgroundTask::takeLines (pending, bytes + pos, n))
            {
                if (! (line.endsWithChar ('\n') || line.endsWithChar ('\r')) || line.trim().isEmpty())
                    std::abort();
            }
        }

        if (pending.containsAnyOf ("\r\n"))
            std::abort();

        return 0;
    }

    const auto list = ScriptingObjects::ScriptBackgroundTask::makeArgumentList ("program", juce::String::fromUTF8 (bytes, (int) numBytes));

    for (const auto& entry : list)
        if (entry.trim() != entry || entry.isEmpty())
            std::abort();

    return 0;
}

} // namespace kobu::fuzz

#if KOBU_SCRIPT_SERVICE_INPUT_FUZZER
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return kobu::fuzz::runScriptServiceInput (data, size);
}
#endif
