// The fuzz target of what scripts hand the Sampler object from outside: the Base64 text of a
// sample map (kept in a preset or a file), a JSON list of sample descriptions, and the bytes of
// an audio file whose metadata describes a sample.
//
// runSamplerInput() takes the first byte as the kind and the rest as the input:
//   0  the text as a Base64 map: it decodes to nothing or to a "samplemap" tree, and what it
//      decodes to encodes and decodes again to the same tree;
//   1  the text as JSON: a list gives a map with one "sample" child per element, each with
//      the six default ranges; anything else gives no map;
//   2  the bytes as a WAV file, 3 as an AIFF file: the metadata of a reader that opens them
//      gives an object of integer properties only.
// A non-zero result is a broken rule (the libFuzzer binary stops on it). The test run calls it
// over a corpus (SamplerInputFuzzTest.cpp); compiled with KOBU_SAMPLER_INPUT_FUZZER, this file
// also provides the entry point of a libFuzzer binary.

#include "scripting/api/ScriptingApiSampler.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

int runSamplerInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    const auto kind = data[0] % 4;
    ++data;
    --size;

    if (kind == 0 || kind == 1)
    {
        const auto text = juce::String::createStringFromData (data, (int) size);

        if (kind == 0)
        {
            const auto tree = ScriptingApi::Sampler::decodeSampleMap (text);

            if (! tree.isValid())
                return 0;

            if (! tree.hasType ("samplemap"))
                return 1;

            const auto again = ScriptingApi::Sampler::decodeSampleMap (ScriptingApi::Sampler::encodeSampleMap (tree));
            return again.isEquivalentTo (tree) ? 0 : 2;
        }

        const auto list = juce::JSON::parse (text);
        const auto tree = ScriptingApi::Sampler::createSampleMapTreeFromJSON (list);

        if (! list.isArray())
            return tree.isValid() ? 3 : 0;

        if (! tree.hasType ("samplemap") || tree.getNumChildren() != list.size())
            return 4;

        for (const auto& child : tree)
            for (auto id : { "LoVel", "HiVel", "LoKey", "HiKey", "Root", "RRGroup" })
                if (! child.hasProperty (id))
                    return 5;

        return 0;
    }

    std::unique_ptr<juce::AudioFormat> format;

    if (kind == 2)
        format = std::make_unique<juce::WavAudioFormat>();
    else
        format = std::make_unique<juce::AiffAudioFormat>();

    auto* stream = new juce::MemoryInputStream (data, size, false);
    std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream, true));

    if (reader == nullptr)
        return 0;

    const auto description = ScriptingApi::Sampler::describeSampleMetadata (reader->metadataValues);
    auto* o = description.getDynamicObject();

    if (o == nullptr)
        return 6;

    for (const auto& p : o->getProperties())
        if (! p.value.isInt())
            return 7;

    return 0;
}

} // namespace kobu::fuzz

#if KOBU_SAMPLER_INPUT_FUZZER
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (kobu::fuzz::runSamplerInput (data, size) != 0)
        __builtin_trap();

    return 0;
}
#endif
