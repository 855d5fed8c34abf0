// The fuzz target of quillmere-codec's input.
//
// runCodecInput() hands the bytes to the codec tool's encoding as a sound file (WAV, AIFF or
// FLAC), in normalisation modes 0 and 2, as "quillmere-codec encode" does with a file. What it
// encodes is decoded again as "quillmere-codec decode" does, and compared with the input as
// JUCE's readers read it, taken as 16-bit values. The test run calls it over a corpus of valid,
// damaged and hostile files (CodecInputFuzzTest.cpp); compiled with KOBU_CODEC_INPUT_FUZZER,
// this file also provides the entry point of a libFuzzer binary, which stops at an outcome
// that breaks the rules of CodecInputOutcome.

#include "CodecInputFuzzer.h"

#include "CodecCommands.h"
#include "Int16SampleConversion.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace mavo::fuzz
{

namespace CodecInputFuzzing
{
    using Values = std::vector<std::vector<std::int16_t>>;

    std::unique_ptr<juce::AudioFormatReader> makeReader (std::unique_ptr<juce::InputStream> stream)
    {
        juce::AudioFormatManager formats;
        formats.registerFormat (new juce::WavAudioFormat(), true);
        formats.registerFormat (new juce::AiffAudioFormat(), false);
        formats.registerFormat (new juce::FlacAudioFormat(), false);
        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (std::move (stream)));
    }

    /** Every sample of a reader as the 16-bit value the tool takes it for. */
    Values readValues (juce::AudioFormatReader& reader)
    {
        const int numChannels = (int) reader.numChannels;
        const int numSamples = (int) reader.lengthInSamples;
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        reader.read (&buffer, 0, numSamples, 0, true, true);

        Values values ((size_t) numChannels, std::vector<std::int16_t> ((size_t) numSamples));

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                values[(size_t) ch][(size_t) i] = tool::Int16SampleConversion::fromInputSample (buffer.getSample (ch, i));

        return values;
    }

    /** True when the mavo stream decodes to the values and then silence to its block end. */
    bool decodesTo (const juce::MemoryBlock& mavo, const Values& expected)
    {
        juce::MemoryBlock wav;
        const auto decoded = tool::CodecCommands::decodeStream (std::make_unique<juce::MemoryInputStream> (mavo, false),
                                                                std::make_unique<juce::MemoryOutputStream> (wav, false), "decoded");

        if (decoded.failed() || expected.empty())
            return false;

        auto reader = makeReader (std::make_unique<juce::MemoryInputStream> (wav, false));

        if (reader == nullptr || (size_t) reader->numChannels != expected.size())
            return false;

        const auto length = expected[0].size();

        if ((size_t) reader->lengthInSamples != (length + 4095) / 4096 * 4096)
            return false;

        const auto values = readValues (*reader);

        for (size_t ch = 0; ch < values.size(); ++ch)
            for (size_t i = 0; i < values[ch].size(); ++i)
                if (values[ch][i] != (i < length ? expected[ch][i] : (std::int16_t) 0))
                    return false;

        return true;
    }
} // namespace CodecInputFuzzing

CodecInputOutcome runCodecInput (const std::uint8_t* data, std::size_t size)
{
    using namespace CodecInputFuzzing;

    CodecInputOutcome outcome;
    const auto openInput = [data, size] { return std::make_unique<juce::MemoryInputStream> (data, size, false); };

    for (const int mode : { 0, 2 })
    {
        juce::MemoryBlock mavo;
        const auto index = (size_t) (mode / 2);
        const auto r = tool::CodecCommands::encodeStream (openInput, "input", std::make_unique<juce::MemoryOutputStream> (mavo, false),
                                                          { mode, 0.0 }, maxCodecInputSamples);

        if (r.failed())
        {
            outcome.errors[index] = r.getErrorMessage();
            continue;
        }

        auto reader = makeReader (openInput());

        if (reader == nullptr)
            continue;

        const auto expected = readValues (*reader);
        outcome.numChannels = (int) reader->numChannels;
        outcome.numSamples = reader->lengthInSamples;
        outcome.decodedExactly[index] = decodesTo (mavo, expected);
    }

    return outcome;
}

bool CodecInputOutcome::keepsTheRules() const
{
    if (errors[0].isEmpty() != errors[1].isEmpty())
        return false;

    if (! wasEncoded())
        return errors[0].startsWith ("input: ") && ! errors[0].containsAnyOf ("\r\n") && errors[0] == errors[1];

    return numChannels >= 1 && numChannels <= 2 && numSamples > 0 && numSamples <= maxCodecInputSamples
           && decodedExactly[0] && decodedExactly[1];
}

} // namespace mavo::fuzz

#if defined (KOBU_CODEC_INPUT_FUZZER)
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (! mavo::fuzz::runCodecInput (data, size).keepsTheRules())
        __builtin_trap();

    return 0;
}
#endif
