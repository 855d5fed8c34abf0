// Installing an expansion package and rebuilding the preset tag cache, each beside the work
// it cannot avoid:
//   BM_ExpansionInstallBeside   a package of about 20 MB installed by the expansion handler
//                               beside the archive extractor extracting the same package alone
//   BM_TagCacheRebuildBeside    a forced tag-cache rebuild over 10,000 preset files beside
//                               reading the same files with juce::File::loadFileAsString()
// "ratio" is ours over the other side.

#include "BesideCounters.h"

#include "core/presets/TagCache.h"
#include "frontend/controller/MainController.h"
#include "resources/expansions/ExpansionHandler.h"
#include "streaming/codec/MavoArchiver.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

namespace kobu::bench
{

namespace
{
    // Builds its test data on disk once, then times the expansion handler and the tag cache
    // against the plain extraction or file reading they include. The package and the preset folder
    // come from functions that hold their result in a static, so the slow setup runs on the first
    // call, before the timed loop. Everything except what the handler puts in its own expansion
    // folder lies under one bench folder in the user's home and stays there between runs. After
    // the loop each benchmark checks that the work was really done and reports an error if not.
    juce::File installBenchFolder (const juce::String& name)
    {
        auto f = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("install-bench").getChildFile (name);
        f.createDirectory();
        return f;
    }

    /** A package whose metadata names "BenchPack": a header and one monolith of stereo noise
        coded as FLAC, about 20 MB.
    */
    juce::File getInstallBenchPackage()
    {
        static const juce::File package = []
        {
            const auto file = installBenchFolder ("downloads").getChildFile ("BenchPack.kr1");

            juce::MemoryBlock flac;
            {
                // 118 seconds of stereo at 16 bits is 5,203,800 * 2 * 2 bytes, about 20.8 MB.
                // Noise hardly compresses, so the FLAC data stays near that size.
                constexpr int numSamples = 44100 * 118;
                juce::AudioBuffer<float> buffer (2, numSamples);
                juce::Random random (7);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < numSamples; ++i)
                        buffer.setSample (ch, i, (float) (random.nextInt (65536) - 32768) / 32768.0f);

                juce::FlacAudioFormat format;
                // The writer owns the stream. Both are destroyed at the end of this scope, which
                // completes the data in flac before its size is read below.
                std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (flac, false),
                                                                                       44100.0, 2, 16, {}, 0));
                writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
            }

            juce::MemoryOutputStream out;
            // Writes the terminating zero as well, which getNumBytesAsUTF8() leaves out.
            const auto text = [&out] (const juce::String& s) { out.write (s.toRawUTF8(), s.getNumBytesAsUTF8() + 1); };
            const juce::String header ("packed info");

            // Each section stands between its begin and end markers, in the order metadata,
            // header, name, time, length, monolith. The lengths are 64-bit and must equal the
            // bytes that follow: the header is written without a terminating zero, so its length
            // is 11.
            out.writeInt (mavo::MavoArchiver::BeginMetadata);
            text ("{\"KxiName\":\"BenchPack\"}");
            out.writeInt (mavo::MavoArchiver::EndMetadata);
            out.writeInt (mavo::MavoArchiver::HeaderFileStart);
            out.writeInt64 (header.getNumBytesAsUTF8());
            out.write (header.toRawUTF8(), header.getNumBytesAsUTF8());
            out.writeInt (mavo::MavoArchiver::HeaderFileEnd);
            out.writeInt (mavo::MavoArchiver::BeginName);
            text ("BenchPack.ch1");
            out.writeInt (mavo::MavoArchiver::EndName);
            out.writeInt (mavo::MavoArchiver::BeginTime);
            text ("2020-01-01T00:00:00.000Z");
            out.writeInt (mavo::MavoArchiver::EndTime);
            out.writeInt (mavo::MavoArchiver::BeginMonolithLength);
            out.writeInt64 ((juce::int64) flac.getSize());
            out.writeInt (mavo::MavoArchiver::EndMonolithLength);
            out.writeInt (mavo::MavoArchiver::BeginMonolith);
            out << flac;
            out.writeInt (mavo::MavoArchiver::EndMonolith);
            out.writeInt (mavo::MavoArchiver::EndOfArchive);

            file.replaceWithData (out.getData(), out.getDataSize());
            return file;
        }();

        return package;
    }

    // Makes 20 bank folders with 500 presets each. The files are created first, then found again
    // and filled by the number in their name: Preset137 gets "Tag7;Tag4", from 137 % 13 and 137 %
    // 7. A file such as Preset5 names the same tag twice.
    juce::File getTagBenchPresetFolder()
    {
        static const juce::File folder = []
        {
            const auto root = installBenchFolder ("presets");

            for (int i = 0; i < 10000; ++i)
                root.getChildFile ("Bank" + juce::String (i % 20)).getChildFile ("Preset" + juce::String (i) + ".preset")
                    .create();

            for (const auto& f : root.findChildFiles (juce::File::findFiles, true, "*.preset"))
            {
                const auto n = f.getFileNameWithoutExtension().getTrailingIntValue();
                f.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preset Version=\"1.0.0\" Tags=\"Tag"
                                   + juce::String (n % 13) + ";Tag" + juce::String (n % 7) + "\">\n"
                                   "  <Content Processor=\"Interface\"><Control type=\"ScriptSlider\" id=\"Knob1\" value=\"0.5\"/></Content>\n"
                                   "</Preset>\n");
            }

            return root;
        }();

        return folder;
    }
} // namespace

// Each side writes its samples to a folder of its own, so neither finds the other's output.
// Building the package happens before the loop and is not timed.
void BM_ExpansionInstallBeside (benchmark::State& state)
{
    const auto package = getInstallBenchPackage();
    const auto installSamples = installBenchFolder ("install-samples");
    const auto extractSamples = installBenchFolder ("extract-samples");

    MainController mc;
    auto& handler = *mc.getExpansionHandler();
    handler.setExpansionType<Expansion>();

    bool installed = false;
    BesideTimer timer;

    for (auto _ : state)
    {
        timer.time ([&] { installed = handler.installFromResourceFile (package, installSamples); },
                    [&]
                    {
                        mavo::MavoArchiver archiver;
                        mavo::ExtractionOptions options;
                        // All iterations extract to the same folder, so from the second one on the
                        // files are already there.
                        options.overwriteMode = mavo::ExtractionOptions::forceOverwrite;
                        options.sourceFile = package;
                        options.targetFolder = extractSamples;
                        benchmark::DoNotOptimize (archiver.extractSampleData (options));
                    });
    }

    // Looks at the result of the last installation and at the info file in the handler's expansion
    // folder, so a failed install cannot pass as a fast one.
    if (! installed || ! handler.getExpansionFolder().getChildFile ("BenchPack/info.kxi").existsAsFile())
        state.SkipWithError ("the package was not installed");

    timer.report (state);
    state.counters["packageMB"] = (double) package.getSize() / (1024.0 * 1024.0);
}

// A fixed count keeps the run short, as each iteration handles the whole package twice.
BENCHMARK (BM_ExpansionInstallBeside)->Unit (benchmark::kMillisecond)->Iterations (3);

void BM_TagCacheRebuildBeside (benchmark::State& state)
{
    const auto root = getTagBenchPresetFolder();
    // Listed before the timing, so the other side pays only for reading the files, not for
    // searching the folders.
    const auto files = root.findChildFiles (juce::File::findFiles, true, "*.preset");

    MainController::UserPresetHandler::TagCache cache;
    cache.setRootFolder (root);

    // Summed over all iterations and passed to DoNotOptimize(), so the reads have a result that is
    // used.
    size_t bytes = 0;
    BesideTimer timer;

    for (auto _ : state)
    {
        // The forced rebuild is asked for in each iteration, including those where the cache is
        // already filled.
        timer.time ([&] { cache.rebuild (true); },
                    [&]
                    {
                        for (const auto& f : files)
                            bytes += (size_t) f.loadFileAsString().length();
                    });
    }

    benchmark::DoNotOptimize (bytes);

    // One entry is expected for each of the 10,000 files; any other number marks the run as
    // failed.
    if (cache.getEntries().size() != 10000)
        state.SkipWithError ("the cache missed preset files");

    timer.report (state);
}

BENCHMARK (BM_TagCacheRebuildBeside)->Unit (benchmark::kMillisecond)->Iterations (3);

} // namespace kobu::bench
