// The fuzz target of the stored texts of complex data.
//
// runComplexDataTextInput() treats the bytes as a stored text and restores a table, a slider
// pack and a value-to-text converter from it, then stores and restores each again. The bytes
// are tried as they are and, to reach past the Base64 check, as the payload of a well-formed
// Base64 text. The test run calls it over a corpus of damaged texts
// (ComplexDataTextFuzzTests.cpp); compiled with KOBU_COMPLEX_DATA_TEXT_FUZZER, this file also
// provides the entry point of a libFuzzer binary.

#include "core/presets/ConverterTextForm.h"
#include "ui/complexdata/SliderPackData.h"
#include "ui/complexdata/Table.h"

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

namespace ComplexDataTextFuzzing
{
    void restoreEverything (const juce::String& text)
    {
        SampleLookupTable table;

        if (table.fromBase64String (text))
            SampleLookupTable().fromBase64String (table.toBase64String());

        SliderPackData pack;

        if (pack.fromBase64String (text))
            SliderPackData().fromBase64String (pack.toBase64String());

        const auto converter = ConverterTextForm::fromText (text);
        converter (0.5);
        converter.textToValue (text.substring (0, 64));
        ConverterTextForm::fromText (ConverterTextForm::toText (converter));
    }
} // namespace ComplexDataTextFuzzing

/** Runs one input; always returns 0 (a crash or a sanitizer report is the failure). */
int runComplexDataTextInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) juce::jmin (size, (std::size_t) 65536));
    ComplexDataTextFuzzing::restoreEverything (text);

    juce::MemoryBlock block (data, juce::jmin (size, (std::size_t) 65536));
    ComplexDataTextFuzzing::restoreEverything (block.toBase64Encoding());
    return 0;
}

} // namespace kobu::fuzz

#if defined (KOBU_COMPLEX_DATA_TEXT_FUZZER)
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return kobu::fuzz::runComplexDataTextInput (data, size);
}
#endif
