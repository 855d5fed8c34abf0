// Engine's audio-file pool methods: buffers over the pooled samples of a file, and the list
// of the pool's references.

#include "../processors/ScriptProcessorTestHelpers.h"

#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolCollection.h"
#include "resources/pools/PoolReference.h"
#include "support/TemporaryFolder.h"

namespace kobu::test
{

namespace
{
    /** A wave file of the shape (written anew) whose every sample is the value. */
    void writeWaveFile (const juce::File& f, int numChannels, int numSamples, float value)
    {
        f.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (f), 44100.0, (unsigned int) numChannels, 24, {}, 0));
        ASSERT_NE (w, nullptr);

        if (numSamples == 0)
            return;

        juce::AudioBuffer<float> b (numChannels, numSamples);

        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, numSamples);

        w->writeFromAudioSampleBuffer (b, 0, numSamples);
    }
} // namespace

TEST_F (ScriptProcessorTest, AudioFilesLoadAsBuffersOverThePooledSamples)
{
    TemporaryFolder folder;

    const auto writeWave = [&folder] (const juce::String& name, int numChannels, int numSamples)
    {
        const auto f = folder.getChildFile (name);
        writeWaveFile (f, numChannels, numSamples, 0.0f);
        return f;
    };

    const auto file = writeWave ("stereo.wav", 2, 1000);

    setCallback (Callback::onInit, "const var path = \"" + file.getFullPathName() + "\";\n"
                                   "const var first = Engine.loadAudioFileIntoBufferArray(path);\n"
                                   "first[1][10] = 0.5;\n"
                                   "const var second = Engine.loadAudioFileIntoBufferArray(path);\n"
                                   "const var missing = Engine.loadAudioFileIntoBufferArray(\"/no/such/file.wav\");\n"
                                   "const var pooled = Engine.loadAudioFilesIntoPool();\n"
                                   "const var nothing = [Engine.clearSampleMapPool(), Engine.rebuildCachedPools(), Engine.getSampleFilesFromDirectory(\"x\", true), Engine.clearMidiFilePool(), Engine.loadImageIntoPool(\"x\")];\n");
    const auto r = compile();
    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();

    EXPECT_EQ ((int) get ("first.length"), 2);
    EXPECT_EQ ((int) get ("first[0].length"), 1000);
    EXPECT_FLOAT_EQ ((float) (double) get ("second[1][10]"), 0.5f) << "the buffers refer to the pooled samples";
    EXPECT_TRUE (get ("missing").isVoid());
    EXPECT_EQ ((int) get ("pooled.length"), 1);
    EXPECT_EQ (get ("typeof nothing[0]").toString(), "undefined");
    EXPECT_EQ (get ("typeof nothing[1]").toString(), "undefined");
    EXPECT_TRUE (get ("nothing[2]").isVoid());
    EXPECT_EQ (get ("typeof nothing[3]").toString(), "undefined");
    EXPECT_EQ (get ("typeof nothing[4]").toString(), "undefined");

    // The buffers keep the pool's entry, and with it their samples, when the pool lets it go:
    // the entry goes with the last buffer, not before.
    {
        auto* project = mc.getSampleManager().getProjectHandler();
        ASSERT_NE (project, nullptr);
        auto& pool = project->getPoolCollection()->getAudioSampleBufferPool();
        const PoolHelpers::Reference ref (&mc, file.getFullPathName(), FileHandlerBase::AudioFiles);
        const juce::WeakReference<PoolEntry<juce::AudioSampleBuffer>> entry (pool.getWeakReferenceToItem (ref).getEntry());
        ASSERT_NE (entry.get(), nullptr);

        pool.clearData();
        EXPECT_EQ (pool.getNumLoadedFiles(), 0);
        EXPECT_NE (entry.get(), nullptr) << "the script's buffers keep the entry";
        EXPECT_FLOAT_EQ ((float) (double) get ("first[1][10]"), 0.5f);

        setCallback (Callback::onInit, "const var other = 1;\n");
        ASSERT_TRUE (compile().r.wasOk());
        EXPECT_EQ (entry.get(), nullptr) << "the entry goes with the last buffer";
    }

    // One buffer per channel of the file, each as long as the file, also when it holds no
    // sample at all: a readable file is no file that cannot be loaded.
    const struct { const char* name; int numChannels, numSamples; } shapes[] = { { "mono.wav", 1, 300 }, { "empty.wav", 2, 0 } };

    for (const auto& shape : shapes)
    {
        const auto f = writeWave (shape.name, shape.numChannels, shape.numSamples);
        setCallback (Callback::onInit, "const var b = Engine.loadAudioFileIntoBufferArray(\"" + f.getFullPathName() + "\");\n");
        const auto loaded = compile();
        ASSERT_TRUE (loaded.r.wasOk()) << loaded.r.getErrorMessage();
        ASSERT_TRUE (get ("b").isArray()) << shape.name;
        EXPECT_EQ ((int) get ("b.length"), shape.numChannels) << shape.name;

        for (int ch = 0; ch < shape.numChannels; ++ch)
            EXPECT_EQ ((int) get ("b[" + juce::String (ch) + "].length"), shape.numSamples) << shape.name;
    }

    // A file that is there but holds no audio cannot be loaded.
    const auto garbage = folder.getChildFile ("garbage.wav");
    ASSERT_TRUE (garbage.replaceWithText ("no audio in here"));
    setCallback (Callback::onInit, "const var g = Engine.loadAudioFileIntoBufferArray(\"" + garbage.getFullPathName() + "\");\n");
    ASSERT_TRUE (compile().r.wasOk());
    EXPECT_TRUE (get ("g").isVoid());
}

} // namespace kobu::test

namespace kobu::test
{

TEST_F (ScriptProcessorTest, AReloadOfTheFileLeavesTheScriptsBuffersValidSamples)
{
    // The pool table's "Reload File" re-reads the entry under the buffers. At the same shape the
    // buffers show the new samples (they refer to the pooled ones); at another length or channel
    // count they keep the samples and length they had, and the entry takes the new shape.
    TemporaryFolder folder;

    auto* project = mc.getSampleManager().getProjectHandler();
    ASSERT_NE (project, nullptr);
    auto& pool = project->getPoolCollection()->getAudioSampleBufferPool();

    const struct { const char* name; int numChannels, numSamples; } reloads[] = {
        { "same shape", 2, 1000 }, { "shorter", 2, 400 }, { "longer", 2, 20000 }, { "mono", 1, 1000 }, { "more channels", 4, 1000 }
    };

    for (int i = 0; i < (int) std::size (reloads); ++i)
    {
        const auto& reload = reloads[i];
        const bool sameShape = reload.numChannels == 2 && reload.numSamples == 1000;
        const auto file = folder.getChildFile ("reloaded" + juce::String (i) + ".wav");
        writeWaveFile (file, 2, 1000, 0.25f);

        setCallback (Callback::onInit, "const var b = Engine.loadAudioFileIntoBufferArray(\"" + file.getFullPathName() + "\");\n"
                                       "function extremes()\n{\n"
                                       "    var low = 10.0; var high = -10.0;\n"
                                       "    for (c = 0; c < b.length; c++)\n"
                                       "        for (i = 0; i < b[c].length; i++) { low = Math.min(low, b[c][i]); high = Math.max(high, b[c][i]); }\n"
                                       "    return [low, high];\n}\n");
        const auto loaded = compile();
        ASSERT_TRUE (loaded.r.wasOk()) << loaded.r.getErrorMessage();
        ASSERT_EQ ((int) get ("b.length"), 2) << reload.name;

        writeWaveFile (file, reload.numChannels, reload.numSamples, 0.75f);
        const PoolHelpers::Reference ref (&mc, file.getFullPathName(), FileHandlerBase::AudioFiles);
        auto reloaded = pool.loadFromReference (ref, ReloadWeak);
        ASSERT_NE (reloaded.getData(), nullptr) << reload.name;
        EXPECT_EQ (reloaded.getData()->getNumChannels(), reload.numChannels) << reload.name;
        EXPECT_EQ (reloaded.getData()->getNumSamples(), reload.numSamples) << reload.name;

        // Every sample of both buffers, read by the script: at the same shape the new ones,
        // else the old ones.
        const auto expected = sameShape ? 0.75 : 0.25;
        const auto extremes = get ("extremes()");
        EXPECT_EQ ((int) get ("b[0].length"), 1000) << reload.name;
        EXPECT_EQ ((int) get ("b[1].length"), 1000) << reload.name;
        EXPECT_NEAR ((double) extremes[0], expected, 1.0e-3) << reload.name;
        EXPECT_NEAR ((double) extremes[1], expected, 1.0e-3) << reload.name;

        // A later reload of the same shape as the entry now has reaches the entry in place.
        writeWaveFile (file, reload.numChannels, reload.numSamples, -0.5f);
        auto again = pool.loadFromReference (ref, ReloadWeak);
        ASSERT_NE (again.getData(), nullptr) << reload.name;
        EXPECT_EQ (again.getData(), reloaded.getData()) << reload.name;
        EXPECT_NEAR (again.getData()->getSample (reload.numChannels - 1, reload.numSamples - 1), -0.5f, 1.0e-3) << reload.name;
    }
}

} // namespace kobu::test
