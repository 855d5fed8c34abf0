// The fuzz target of the texts that scripts and stored data hand to the script API: Base64
// texts of memory blocks and value trees, compressed JSON, and encrypted object files.
//
// runApiTextInput() treats the first byte as the choice of reader and the rest as the text
// (read as a file's text is);
// every reader must give a value, an empty value or an empty text: no crash, no huge
// allocation from a count in the text, no read outside the decoded bytes. The test run calls
// it over a corpus (ApiTextFuzzTest.cpp); compiled with KOBU_API_TEXT_FUZZER, this file also
// provides the entry point of a libFuzzer binary.

#include "complexdata/ComplexDataBase64.h"
#include "core/effects/dynamic_matrix.h"
#include "core/modules/ProcessorHelpers.h"
#include "scripting/api/engine/EngineEncodedData.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/JavascriptProcessor.h"

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

int runApiTextInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    const auto choice = data[0] % 8;
    // The text as a file's text reads: UTF-8 when it is valid, else single bytes.
    const auto text = juce::String::createStringFromData (data + 1, (int) (size - 1));

    switch (choice)
    {
        case 0:
        {
            juce::MemoryBlock block;
            const auto ok = ComplexDataBase64::decode (text, block);
            return ok || block.isEmpty() ? 0 : 1;
        }

        case 1:  return valueTreeFromBase64String (text).isValid() ? 0 : 0;
        case 2:  ScriptingApi::EngineEncodedData::decodeBase64ValueTree (text); return 0;
        case 3:  ScriptingApi::EngineEncodedData::uncompressJSON (text); return 0;
        case 4:  ScriptingObjects::ScriptFile::decryptObject (text, "key"); return 0;
        case 5:  ProcessorHelpers::decodeStateFromBase64 (text); return 0;
        case 6:  JavascriptProcessor::decodeCompressedScript (text); return 0;
        default: vantra::routing::dynamic_matrix::decodeEmbeddedData (text); return 0;
    }
}

} // namespace kobu::fuzz

#if KOBU_API_TEXT_FUZZER
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    kobu::fuzz::runApiTextInput (data, size);
    return 0;
}
#endif
