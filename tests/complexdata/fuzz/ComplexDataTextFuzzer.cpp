// The fuzz target of the stored texts of complex data.
//
// runComplexDataTextInput() treats the bytes as a stored text and restores a table, a slider
// pack and a value-to-text converter from it, then stores and restores each again. The bytes
// are tried as they are and, to reach past the Base64 check, as the payload of a well-formed
// Base64 text. The test run calls it over a corpus of damaged texts
// (ComplexDataTextFuzzTests.cpp); compiled with KOBU_COMPLEX_DATA_TEXT_FUZZER, this file also
// provides the entry point of a libFuzzer binary.

#include "core/presets/ConverterTextForm.h"
#include "complexdata/SliderPackData.h"
#include "complexdata/Table.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kobu::fuzz
{

namespace ComplexDataTextFuzzing
{
    /** The bytes as a text. juce::String trusts its bytes to be UTF-8 and walks past the end
        of damaged sequences, so valid UTF-8 is taken as it is and anything else byte by byte as
        Latin-1 (re-encoded as UTF-8), which keeps every byte value in play.
    */
    juce::String toText (const std::uint8_t* data, std::size_t size)
    {
        const auto* chars = reinterpret_cast<const char*> (data);

        if (juce::CharPointer_UTF8::isValidString (chars, (int) size))
            return juce::String::fromUTF8 (chars, (int) size);

        std::string utf8;
        utf8.reserve (size * 2);

        for (std::size_t i = 0; i < size; ++i)
        {
            const auto b = data[i];

            if (b < 0x80)
            {
                utf8.push_back ((char) b);
            }
            else
            {
                utf8.push_back ((char) (0xc0 | (b >> 6)));
                utf8.push_back ((char) (0x80 | (b & 0x3f)));
            }
        }

        return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
    }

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
    size = juce::jmin (size, (std::size_t) 65536);
    ComplexDataTextFuzzing::restoreEverything (ComplexDataTextFuzzing::toText (data, size));

    juce::MemoryBlock block (data, size);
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
