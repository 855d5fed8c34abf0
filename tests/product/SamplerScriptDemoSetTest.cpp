// A script drives the product's sampler while notes play through the demo sample set: it
// replaces the sample map with a copy of itself (through its Base64 text) and rewrites a
// property of every sound. Over every block size and rate the audio stays finite, never jumps
// (the replaced voices fade out), and every note played after a change sounds.

#include "plugin/FrontendProcessor.h"
#include "plugin/PluginCreation.h"
#include "core/modules/ProcessorHelpers.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/ModulatorSamplerSound.h"
#include "streaming/loader/MonolithFileLocator.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/VariantBuffer.h"
#include "scripting/processors/SnippetDocument.h"
#include "support/DemoSetInstall.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <atomic>
#include <optional>
#include <thread>

namespace kobu::test
{

namespace
{

/** The script the interface gains for the test: the sampler, its map's Base64 text and the two
    changes the test calls between blocks.
*/
const char* const samplerScript = R"(
const var demoSampler = Synth.getSampler("Sampler");
const var originalMap = demoSampler.getSampleMapAsBase64();
var swaps = 0;

inline function swapMap()
{
    // Loading a map's tree always replaces the map, also with the same samples.
    demoSampler.loadSampleMapFromBase64(originalMap);
    swaps++;
}

inline function rewriteSounds(decibels)
{
    demoSampler.setSoundPropertyForAllSamples(Sampler.Volume, decibels);
}
)";

struct RenderFormat
{
    double rate;
    int blockSize;
};

/** What one render found. */
struct RenderOutcome
{
    bool finite = true;
    float largestStep = 0.0f;
    juce::int64 largestStepAt = 0;
    int silentNotes = 0;
    int notes = 0;
};

} // namespace

class SamplerScriptDemoSet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        setenv ("HOME", home.getFolder().getFullPathName().toRawUTF8(), 1);
        ASSERT_TRUE (quillmere::test::installDemoSet (home.getFolder()));

        std::unique_ptr<juce::AudioProcessor> p (createPluginFromSource (PluginCreationSource::fromEmbeddedData()));
        plugin.reset (dynamic_cast<FrontendProcessor*> (p.get()));
        ASSERT_NE (plugin, nullptr);
        p.release();

        interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (plugin.get());
        ASSERT_NE (interface, nullptr);

        auto* onInit = interface->getSnippet (JavascriptMidiProcessor::onInit);
        ASSERT_NE (onInit, nullptr);
        onInit->replaceContentWithoutUndo (onInit->getCurrentText() + samplerScript);

        std::optional<JavascriptProcessor::SnippetResult> outcome;
        interface->compileScript ([&outcome] (const JavascriptProcessor::SnippetResult& r) { outcome = r; });
        ASSERT_TRUE (runMessageLoopUntil ("the compile to end", [&outcome] { return outcome.has_value(); }));
        ASSERT_TRUE (outcome->r.wasOk()) << outcome->r.getErrorMessage();

        sampler = dynamic_cast<ModulatorSampler*> (ProcessorHelpers::getFirstProcessorWithId (plugin->getMainSynthChain(), "Sampler"));
        ASSERT_NE (sampler, nullptr);
    }

    void TearDown() override
    {
        plugin.reset();
        dispatchPendingMessages();
        setenv ("HOME", previousHome.toRawUTF8(), 1);
    }

    void callScript (const juce::String& expression)
    {
        juce::Result r = juce::Result::ok();
        interface->getScriptEngine()->evaluate (expression, &r);
        ASSERT_TRUE (r.wasOk()) << expression << ": " << r.getErrorMessage();
    }

    /** Renders 1.2 s offline on a thread of its own, as a host's bounce does, while this
        thread runs the message loop: a note every 100 ms (held 80 ms) and, with changes, a map
        swap at 150, 450 and 750 ms and a rewrite of every sound's volume at 300, 600 and
        900 ms. The render waits at each change until the message thread has made it, so that
        the changes land at the same places at every speed.
    */
    RenderOutcome render (RenderFormat format, bool withChanges)
    {
        std::atomic<int> requestedChange { -1 };
        std::atomic<bool> finished { false };
        RenderOutcome outcome;

        std::thread audio ([&]
        {
            outcome = renderBlocks (format, withChanges, requestedChange);
            finished = true;
        });

        const auto done = runMessageLoopUntil ("the render to end", [&]
        {
            if (const auto change = requestedChange.load(); change >= 0)
            {
                if (change % 2 == 0)
                    callScript ("swapMap()");
                else
                    callScript ("rewriteSounds(" + juce::String (change == 1 ? -6 : 0) + ")");


                requestedChange = -1;
            }

            return finished.load();
        });

        audio.join();
        EXPECT_TRUE (done);
        return outcome;
    }

    RenderOutcome renderBlocks (RenderFormat format, bool withChanges, std::atomic<int>& requestedChange)
    {
        plugin->setNonRealtime (true);
        plugin->prepareToPlay (format.rate, format.blockSize);

        const auto ms = [&format] (double milliseconds) { return (juce::int64) std::llround (milliseconds * 0.001 * format.rate); };
        const auto total = ms (1200.0);
        const auto noteWindow = ms (60.0);

        juce::AudioBuffer<float> block (2, format.blockSize);

        // A quarter of a second without notes first: preparing again may cut the tails of the
        // effects that the render before left, which is no step within this render.
        for (juce::int64 pos = 0; pos < ms (250.0); pos += format.blockSize)
        {
            juce::MidiBuffer none;
            block.clear();
            plugin->processBlock (block, none);
        }

        RenderOutcome outcome;
        float previous[2] = { block.getSample (0, block.getNumSamples() - 1), block.getSample (1, block.getNumSamples() - 1) };
        float notePeak = 0.0f;
        juce::int64 noteStart = -1;
        int nextChange = 0;
        const double changes[] = { 150.0, 300.0, 450.0, 600.0, 750.0, 900.0 };
        const int keys[] = { 36, 48, 60, 72, 54, 66 };

        for (juce::int64 pos = 0; pos < total; pos += format.blockSize)
        {
            // Changes come between blocks, as a control callback's would.
            if (withChanges && nextChange < (int) std::size (changes) && pos >= ms (changes[nextChange]))
            {
                requestedChange = nextChange;

                while (requestedChange.load() >= 0)
                    juce::Thread::sleep (1);

                ++nextChange;
            }
            const auto numSamples = (int) juce::jmin ((juce::int64) format.blockSize, total - pos);
            block.setSize (2, numSamples, false, false, true);
            block.clear();
            juce::MidiBuffer midi;

            for (juce::int64 t = ms (10.0); t < total; t += ms (100.0))
            {
                const auto n = (int) (t / juce::jmax ((juce::int64) 1, ms (100.0)));
                const auto key = keys[(size_t) n % std::size (keys)];

                if (t >= pos && t < pos + numSamples)
                    midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), (int) (t - pos));

                const auto off = t + ms (80.0);

                if (off >= pos && off < pos + numSamples)
                    midi.addEvent (juce::MidiMessage::noteOff (1, key), (int) (off - pos));
            }

            plugin->processBlock (block, midi);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto now = pos + i;

                if ((now - ms (10.0)) % ms (100.0) == 0 && now >= ms (10.0))
                {
                    if (noteStart >= 0 && notePeak < 0.001f)
                        ++outcome.silentNotes;

                    noteStart = now;
                    notePeak = 0.0f;
                    ++outcome.notes;
                }

                for (int c = 0; c < 2; ++c)
                {
                    const auto x = block.getSample (c, i);

                    if (! std::isfinite (x))
                    {
                        outcome.finite = false;
                        continue;
                    }

                    if (std::abs (x - previous[c]) > outcome.largestStep)
                    {
                        outcome.largestStep = std::abs (x - previous[c]);
                        outcome.largestStepAt = now;
                    }

                    previous[c] = x;

                    if (noteStart >= 0 && now < noteStart + noteWindow)
                        notePeak = juce::jmax (notePeak, std::abs (x));
                }
            }
        }

        if (noteStart >= 0 && notePeak < 0.001f)
            ++outcome.silentNotes;

        plugin->releaseResources();
        return outcome;
    }

    TemporaryFolder home;
    juce::String previousHome;
    std::unique_ptr<FrontendProcessor> plugin;
    JavascriptMidiProcessor* interface = nullptr;
    ModulatorSampler* sampler = nullptr;
};

TEST_F (SamplerScriptDemoSet, MapSwapsAndSoundEditsWhileNotesPlayStayCleanAtEveryFormat)
{
    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    const int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };

    for (const auto rate : rates)
    {
        // The same notes without any change: the largest step of the tones themselves.
        callScript ("rewriteSounds(0)");
        const auto clean = render ({ rate, 512 }, false);
        ASSERT_TRUE (clean.finite);
        ASSERT_EQ (clean.silentNotes, 0);

        for (const auto blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));
            callScript ("swaps = 0; rewriteSounds(0)");

            const auto outcome = render ({ rate, blockSize }, true);
            EXPECT_TRUE (outcome.finite);
            EXPECT_EQ (outcome.silentNotes, 0) << "of " << outcome.notes << " with " << sampler->getNumSamplerSounds() << " sounds";

            // A voice cut off without its fade would jump by about its level.
            EXPECT_LT (outcome.largestStep, clean.largestStep * 1.25f + 0.01f) << "clean: " << clean.largestStep << " at " << clean.largestStepAt << ", here at " << outcome.largestStepAt;
        }
    }

    EXPECT_GT (sampler->getNumSamplerSounds(), 0);
}

TEST_F (SamplerScriptDemoSet, TheSoundsInTheMonolithGiveScriptsTheirAudio)
{
    // The demo set plays from a monolith: each sound reads its part of the channel file.
    auto* sound = sampler->getSamplerSound (1);
    ASSERT_NE (sound, nullptr);
    ASSERT_NE (sound->getMonolith(), nullptr);

    auto reader = MonolithFileLocator::createMonolithSubsectionReader ({}, *sound->getMonolith(), 1, 0, 0x7fffffff);
    ASSERT_NE (reader, nullptr);
    const auto length = (int) reader->lengthInSamples;
    const int numChannels = reader->numChannels == 2 ? 2 : 1;
    ASSERT_GT (length, 0);

    juce::AudioBuffer<float> expected (numChannels, length);
    reader->read (&expected, 0, length, 0, true, numChannels == 2);

    callScript ("demoSampler.selectSounds(\".*\");");

    for (const auto* call : { "demoSampler.createSelectionFromIndexes(1)[0].loadIntoBufferArray()",
                              "demoSampler.loadSampleForAnalysis(1)" })
    {
        SCOPED_TRACE (call);
        juce::Result r = juce::Result::ok();
        const auto buffers = interface->getScriptEngine()->evaluate (call, &r);
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        ASSERT_TRUE (buffers.isArray());
        ASSERT_EQ (buffers.size(), numChannels) << "one buffer per channel of the sound's microphone";

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* b = juce::VariantBuffer::fromVar (buffers[ch]);
            ASSERT_NE (b, nullptr);
            ASSERT_EQ (b->size(), length);

            float largest = 0.0f;

            for (int i = 0; i < length; ++i)
                largest = juce::jmax (largest, std::abs (b->getReadPointer()[i] - expected.getSample (ch, i)));

            EXPECT_EQ (largest, 0.0f) << "channel " << ch;
        }
    }
}

} // namespace kobu::test
