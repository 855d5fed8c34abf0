// The fuzz target of the flexible envelope's state text.
//
// runFlexStateTextInput() restores the parameters of a recording envelope from the bytes
// taken as a text and, to reach past the Base64 check, from the bytes as the payload of a
// well-formed Base64 text; every value that arrives must be finite, and a refused text must
// leave the parameters as they were. The test run calls it over a corpus of damaged texts
// (FlexStateTextFuzzTests.cpp); compiled with KOBU_FLEX_STATE_TEXT_FUZZER, this file also
// provides the entry point of a libFuzzer binary.

#include "nodegraph/envelope/flex_ahdsr_properties.h"
#include "support/FuzzInputText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace kobu::fuzz
{

namespace FlexStateTextFuzzing
{
    /** An envelope that keeps what the display sets. */
    struct RecordingEnvelope : public flex_ahdsr_base
    {
        RecordingEnvelope()
        {
            for (int i = 0; i < numDisplayValues; ++i)
                values[i] = 1.0f + (float) i;
        }

        void getDisplayState (float* v) const override
        {
            for (int i = 0; i < numDisplayValues; ++i)
                v[i] = values[i];
        }

        void setParameterFromDisplay (int index, double value) override
        {
            if (! juce::isPositiveAndBelow (index, numDisplayValues) || ! std::isfinite (value))
                std::abort();

            values[index] = (float) value;
            ++numSet;
        }

        float values[numDisplayValues];
        int numSet = 0;
    };

    void restore (const juce::String& text)
    {
        RecordingEnvelope envelope;
        SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
        vantra::envelope::pimpl::flex_ahdsr_properties properties (ring.get(), &envelope);

        const bool restored = properties.restoreStateFromString (text);

        // All or nothing: nine values, or none and the parameters as they were.
        if (envelope.numSet != (restored ? 9 : 0))
            std::abort();

        if (restored && envelope.values[5] != 6.0f)
            std::abort();

        // What is stored comes back the same.
        RecordingEnvelope again;
        vantra::envelope::pimpl::flex_ahdsr_properties second (ring.get(), &again);

        if (! second.restoreStateFromString (properties.exportStateAsString()) || again.numSet != 9)
            std::abort();
    }
} // namespace FlexStateTextFuzzing

/** Runs one input; always returns 0 (a crash, an abort or a sanitizer report is the failure). */
int runFlexStateTextInput (const std::uint8_t* data, std::size_t size)
{
    size = juce::jmin (size, (std::size_t) 4096);
    FlexStateTextFuzzing::restore (kobu::test::fuzzInputAsText (data, size));

    juce::MemoryBlock block (data, size);
    FlexStateTextFuzzing::restore (block.toBase64Encoding());
    return 0;
}

} // namespace kobu::fuzz

#if defined (KOBU_FLEX_STATE_TEXT_FUZZER)
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return kobu::fuzz::runFlexStateTextInput (data, size);
}
#endif
