// The File object's audio writing and zip extraction, each beside JUCE doing the same work
// from C++: writeAudioFile of 10 s of stereo at 24 bits against a juce::WavAudioFormat writer
// fed the same samples, and extractZipFile of a 250 MiB entry (copied in blocks that update
// the progress) against juce::ZipFile::uncompressEntry. Counters as in BesideCounters.h
// ("ratio" is ours over JUCE's; both sides write files, so "allocations" is not 0 here).

#include "BesideCounters.h"

#include "scripting/api/ApiClass.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/VariantBuffer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace kobu::bench
{

namespace scriptFileBench
{
    /** Calls a File object's script method as a script would. */
    juce::var callFileMethod (const juce::var& file, const char* name, const juce::Array<juce::var>& arguments)
    {
        // The value must hold an ApiClass object, and the name must be one of its methods, since
        // both are used directly.
        auto* api = dynamic_cast<ApiClass*> (file.getObject());
        // The lookup by name happens on every call, so its cost is part of our measured time.
        const auto slot = api->findMethod (juce::Identifier (name));
        return api->callFunction (slot.index, arguments.begin(), arguments.size());
    }

    juce::File makeScratchFolder (const char* name)
    {
        // The name is fixed, so files from an earlier run may still be there; they are deleted so
        // that each benchmark starts with an empty folder. The two benchmarks use different names.
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
        folder.deleteRecursively();
        folder.createDirectory();
        return folder;
    }
}

void BM_ScriptFileWriteAudioFileBesideJuceWavWriter (benchmark::State& state)
{
    using namespace scriptFileBench;
    constexpr int numSamples = 441000;

    juce::AudioBuffer<float> samples (2, numSamples);

    // Channel 0 advances 0.001 radians per sample, about 7 Hz at 44.1 kHz, and channel 1 twice
    // that. The peak of 0.7 stays below full scale, so nothing is clipped on conversion to 24
    // bits.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            samples.setSample (c, i, 0.7f * std::sin (0.001f * (float) i * (float) (c + 1)));

    juce::Array<juce::var> channels;

    for (int c = 0; c < 2; ++c)
    {
        // The buffer is reference counted, and the var added to the array keeps it alive, so it
        // needs no delete.
        auto* b = new juce::VariantBuffer (numSamples);
        juce::FloatVectorOperations::copy (b->getWritePointer(), samples.getReadPointer (c), numSamples);
        channels.add (juce::var (b));
    }

    const auto folder = makeScratchFolder ("kobu-bench-write-audio");
    const auto oursFile = folder.getChildFile ("ours.wav");
    const auto theirsFile = folder.getChildFile ("theirs.wav");
    const auto file = ScriptingObjects::ScriptFile::create (nullptr, oursFile);
    // Rate and bit depth must match those given to JUCE's writer below, or the two sides would
    // write different amounts of data.
    const juce::Array<juce::var> arguments { juce::var (channels), 44100.0, 24 };

    BesideTimer timer;

    for (auto _ : state)
    {
        timer.time ([&]
        {
            if (! (bool) callFileMethod (file, "writeAudioFile", arguments))
                state.SkipWithError ("writeAudioFile failed");
        },
        [&]
        {
            // JUCE opens an existing file for appending, so without this deletion each round would
            // add to the file of the round before.
            theirsFile.deleteFile();
            juce::WavAudioFormat wav;
            auto stream = theirsFile.createOutputStream();
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 2, 24, {}, 0));
            // A writer that has been created owns the stream, so the unique_ptr lets go of it to
            // avoid a second deletion. The writer is destroyed at the end of the lambda, so
            // completing the file is timed as well.
            stream.release();
            writer->writeFromFloatArrays (samples.getArrayOfReadPointers(), 2, numSamples);
        });
    }

    timer.report (state);
    // Read before the folder is deleted. The samples alone take 441000 * 2 channels * 3 bytes =
    // 2646000 bytes.
    state.counters["bytes"] = (double) oursFile.getSize();
    folder.deleteRecursively();
}

void BM_ScriptFileExtractLargeZipEntryBesideJuceUncompressEntry (benchmark::State& state)
{
    using namespace scriptFileBench;
    // 250 * 2^20 = 262144000 bytes, the exact size the extracted file is checked against.
    constexpr size_t entryBytes = (size_t) 250 << 20;

    const auto folder = makeScratchFolder ("kobu-bench-extract-zip");
    const auto zip = folder.getChildFile ("large.zip");

    {
        // A sample-like entry: noise of small values, which deflate shrinks but not to nothing.
        juce::MemoryBlock contents (entryBytes);
        auto* bytes = static_cast<std::uint8_t*> (contents.getData());
        juce::Random random (250);

        // Bytes run from 120 to 135. Sixteen equally likely values carry 4 bits of information in
        // each byte, so the entry can shrink to about half.
        for (size_t i = 0; i < entryBytes; ++i)
            bytes[i] = (std::uint8_t) (random.nextInt (16) + 120);

        juce::ZipFile::Builder builder;
        // Moving the block avoids a second copy of the 250 MiB, and the builder deletes the stream
        // it is given. The pointer used for filling must not be used after this.
        builder.addEntry (new juce::MemoryInputStream (std::move (contents)), 1, "samples/large.ch1", juce::Time());
        // The stream closes at the end of this block, so the archive is complete on disk before
        // either side opens it.
        juce::FileOutputStream out (zip);
        builder.writeToStream (out, nullptr);
    }

    const auto oursTarget = folder.getChildFile ("ours");
    const auto theirsTarget = folder.getChildFile ("theirs");
    const auto file = ScriptingObjects::ScriptFile::create (nullptr, zip);
    const juce::Array<juce::var> arguments { oursTarget.getFullPathName(), true, juce::var() };

    BesideTimer timer;

    for (auto _ : state)
    {
        timer.time ([&] { callFileMethod (file, "extractZipFile", arguments); },
                    [&]
                    {
                        // Opening the archive and reading its directory belongs to JUCE's timed
                        // work. Index 0 is the only entry, and true lets each round overwrite the
                        // file of the last.
                        juce::ZipFile z (zip);
                        z.uncompressEntry (0, theirsTarget, true);
                    });

        // Checked after every round and outside the timing. It compares our file's size, not its
        // bytes, and so also requires the extraction to be finished when the call returns.
        if (oursTarget.getChildFile ("samples/large.ch1").getSize() != (juce::int64) entryBytes)
            state.SkipWithError ("the entry was not extracted whole");
    }

    timer.report (state);
    folder.deleteRecursively();
}

// With fixed counts, the 250 MiB extraction runs just 3 times and the audio writing 10 times.
BENCHMARK (BM_ScriptFileWriteAudioFileBesideJuceWavWriter)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (BM_ScriptFileExtractLargeZipEntryBesideJuceUncompressEntry)->Unit (benchmark::kMillisecond)->Iterations (3);

} // namespace kobu::bench
