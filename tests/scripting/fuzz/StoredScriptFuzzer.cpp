// The fuzz target of stored scripts.
//
// runStoredScriptInput() treats the first byte as the form and the rest as the stored text:
//   0  a merged script, split into the callbacks of a script MIDI processor;
//   1  a compressed external script (JUCE's base-64 memory-block form of a zlib stream);
//   2  a module tree as XML, restored by the script processor base.
// Every input must end without a crash or a sanitizer report; a merged script that splits
// merges into a text that splits into the same callbacks, and a refused one changes nothing. The test run calls it over a corpus of damaged inputs
// (StoredScriptFuzzTest.cpp); compiled with KOBU_STORED_SCRIPT_FUZZER, this file also provides
// the entry point of a libFuzzer binary.

#include "resources/pools/PoolHelpers.h"
#include "scripting/processors/JavascriptProcessor.h"

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

namespace
{
    /** The callbacks of a script MIDI processor, without a module tree. */
    class StoredScriptProcessor : public JavascriptProcessor,
                                  public ProcessorWithScriptingContent
    {
    public:
        StoredScriptProcessor()
            : JavascriptProcessor (nullptr), ProcessorWithScriptingContent (nullptr)
        {
            addCallback ("onInit");
            addCallback ("onNoteOn");
            addCallback ("onNoteOff");
            addCallback ("onController");
            addCallback ("onTimer");
            addCallback ("onControl", "number value");
            createContent();
        }

        int getOnControlCallbackIndex() const override { return 5; }
    };
} // namespace

int runStoredScriptInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    const auto form = data[0] % 3;
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data + 1), (int) (size - 1));

    StoredScriptProcessor p;

    if (form == 0)
    {
        const auto before = p.mergeCallbacksToScript();

        if (p.parseSnippetsFromString (text).failed())
            return p.mergeCallbacksToScript() == before ? 0 : 1;

        const auto merged = p.mergeCallbacksToScript();

        if (p.parseSnippetsFromString (merged).failed() || p.mergeCallbacksToScript() != merged)
            return 1;
    }
    else if (form == 1)
    {
        p.parseSnippetsFromString (JavascriptProcessor::decodeCompressedScript (text));
    }
    else
    {
        // A stored script reaches a processor from a preset file, read as the preset loader
        // reads it.
        if (auto xml = PoolHelpers::parseXmlStrictly (data + 1, size - 1))
        {
            const auto tree = juce::ValueTree::fromXml (*xml);
            p.restoreScript (tree);

            juce::ValueTree stored ("Processor");
            p.writeScriptState (stored);
        }
    }

    return 0;
}

} // namespace kobu::fuzz

#if KOBU_STORED_SCRIPT_FUZZER
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    kobu::fuzz::runStoredScriptInput (data, size);
    return 0;
}
#endif
