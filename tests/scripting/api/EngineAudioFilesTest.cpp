// Engine's audio-file pool methods: buffers over the pooled samples of a file, and the list
// of the pool's references.

#include "../processors/ScriptProcessorTestHelpers.h"

#include "support/TemporaryFolder.h"

namespace kobu::test
{

TEST_F (ScriptProcessorTest, AudioFilesLoadAsBuffersOverThePooledSamples)
{
    TemporaryFolder folder;
    const auto file = folder.getChildFile ("stereo.wav");

    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 2, 16, {}, 0));
        ASSERT_NE (w, nullptr);
        juce::AudioBuffer<float> b (2, 1000);
        b.clear();
        w->writeFromAudioSampleBuffer (b, 0, 1000);
    }

    setCallback (Callback::onInit, "const var path = \"" + file.getFullPathName() + "\";\n"
                                   "const var first = Engine.loadAudioFileIntoBufferArray(path);\n"
                                   "first[1][10] = 0.5;\n"
                                   "const var second = Engine.loadAudioFileIntoBufferArray(path);\n"
                                   "const var missing = Engine.loadAudioFileIntoBufferArray(\"/no/such/file.wav\");\n"
                                   "const var pooled = Engine.loadAudioFilesIntoPool();\n"
                                   "const var nothing = [Engine.clearSampleMapPool(), Engine.rebuildCachedPools(), Engine.getSampleFilesFromDirectory(\"x\", true)];\n");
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
}

} // namespace kobu::test
