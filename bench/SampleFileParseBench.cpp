// A script's Sampler.parseSampleFile over 100 WAV files with loop and instrument metadata (a
// description of each file with its loop, keys and root, as a map of samples needs it) beside
// reading the same files' metadata with juce::WavAudioFormat, in one loop. "ratio" is ours
// over JUCE's; "allocations" counts the heap calls of both sides (reading files allocates on
// both: it is shown, not held to 0).

#include "BesideCounters.h"

#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "modules/sampler/ModulatorSampler.h"
#include "scripting/api/ScriptingApiSampler.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

namespace kobu::sampleFileParseBench
{

constexpr int numFiles = 100;

/** Writes the files once into a folder of the benchmark's own. */
juce::Array<juce::File> writeFiles()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kobu-bench-sample-files");
    folder.createDirectory();

    juce::Array<juce::File> files;
    juce::WavAudioFormat wav;

    for (int i = 0; i < numFiles; ++i)
    {
        const auto file = folder.getChildFile ("Sample" + juce::String (i) + ".wav");
        files.add (file);

        if (file.existsAsFile())
            continue;

        juce::StringPairArray meta;
        meta.set ("NumSampleLoops", "1");
        meta.set ("Loop0Type", "0");
        meta.set ("Loop0Start", "1000");
        meta.set ("Loop0End", "20000");
        meta.set ("MidiUnityNote", juce::String (36 + i % 48));
        meta.set ("LowNote", juce::String (36 + i % 48));
        meta.set ("HighNote", juce::String (37 + i % 48));
        meta.set ("LowVelocity", "1");
        meta.set ("HighVelocity", "127");

        juce::AudioBuffer<float> tone (1, 22050);

        for (int s = 0; s < tone.getNumSamples(); ++s)
            tone.setSample (0, s, 0.5f * std::sin ((float) s * 0.05f * (float) (1 + i % 7)));

        const auto temporary = file.getSiblingFile (file.getFileName() + ".part");
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (temporary), 44100.0, 1, 16, meta, 0));

            if (writer != nullptr)
                writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
        }

        temporary.moveFileTo (file);
    }

    return files;
}

void BM_ParseSampleFileBesideWavMetadata (benchmark::State& state)
{
    static const auto files = writeFiles();

    MainController mc;
    ModulatorSynthChain root (&mc, "Root", 8);
    mc.setMainSynthChain (&root);
    auto* sampler = new ModulatorSampler (&mc, "Sampler", 8);
    root.getHandler()->add (sampler, nullptr);

    juce::WavAudioFormat wav;
    bench::BesideTimer timer;
    int described = 0, read = 0;

    for (auto _ : state)
    {
        timer.time ([&]
        {
            for (const auto& f : files)
            {
                const auto description = ScriptingApi::Sampler::parseSampleFile (sampler, &mc, f.getFullPathName());
                described += description.hasProperty ("LoopEnd") ? 1 : 0;
                benchmark::DoNotOptimize (description);
            }
        },
        [&]
        {
            for (const auto& f : files)
            {
                std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (f.createInputStream().release(), true));

                if (reader != nullptr)
                    read += reader->metadataValues.containsKey ("Loop0End") ? 1 : 0;
            }
        });
    }

    if (described != read)
        state.SkipWithError ("the two sides read different loops");

    timer.report (state);
    mc.setMainSynthChain (nullptr);
}

BENCHMARK (BM_ParseSampleFileBesideWavMetadata)->Unit (benchmark::kMillisecond)->UseRealTime();

} // namespace kobu::sampleFileParseBench
