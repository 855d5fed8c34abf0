// The "AudioSampleProcessor" handle: the modules Synth.getAudioSampleProcessor finds, the loop
// clipped to the played range, the range and lengths it reads and sets, the file it loads, the
// audio-file objects it hands out, its constants, and the handle whose module is gone.

#include "ModuleHandleTestHelpers.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "modules/effects/ConvolutionEffect.h"
#include "modules/generators/AudioLooper.h"
#include "resources/pools/PoolReference.h"
#include "scripting/objects/ScriptingAudioSampleProcessor.h"
#include "support/TemporaryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace kobu::test
{

using SampleHandle = ScriptingObjects::ScriptingAudioSampleProcessor;

/** The module tree of the handle tests with an audio-loop generator "Looper" in the root chain
    and a convolution reverb "Reverb" in the root's effects; each holds 10,000 samples with
    the loop 2000 ... 8000.
*/
class AudioSampleProcessorHandleTest : public ModuleHandleTest
{
protected:
    void SetUp() override
    {
        ModuleHandleTest::SetUp();

        looper = new AudioLooper (&mc, "Looper", 8);
        root->getHandler()->add (looper, nullptr);
        reverb = addEffect (new ConvolutionEffect (&mc, "Reverb"));
        mc.prepareToPlay (44100.0, 512);

        for (auto* slot : { looper->getAudioFileSlot(), reverb->getAudioFileSlot() })
            slot->setFromAudioBuffer (juce::AudioBuffer<float> (1, 10000), 44100.0, { 2000, 8000 });

        compileOnInit ("const var looper = Synth.getAudioSampleProcessor(\"Looper\");\n"
                       "const var reverb = Synth.getAudioSampleProcessor(\"Reverb\");\n"
                       "const var gain = Synth.getAudioSampleProcessor(\"Gain\");\n"
                       "const var missing = Synth.getAudioSampleProcessor(\"Nobody\");\n");
    }

    void TearDown() override
    {
        dispatchPendingMessages();
        ModuleHandleTest::TearDown();
    }

    void run (const juce::String& code)
    {
        const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);
        const ScriptEngineGuard::ScopedScriptRun running (script->getEngineGuard());
        const auto r = script->getScriptEngine()->execute (code);
        EXPECT_TRUE (r.wasOk()) << code << ": " << r.getErrorMessage();
    }

    juce::String json (const juce::String& expression)
    {
        return juce::JSON::toString (eval (expression), true);
    }

    AudioLooper* looper = nullptr;
    ConvolutionEffect* reverb = nullptr;
};

TEST (AudioSampleLoopRange, TheLoopIsClippedToTheSampleRange)
{
    struct Case
    {
        juce::Range<int> sample, loop;
        juce::Range<int> absolute, relative;
    };

    const Case cases[] =
    {
        { { 1000, 5000 }, { 2000, 8000 }, { 2000, 5000 }, { 1000, 4000 } },
        { { 1000, 5000 }, { 6000, 8000 }, { 1000, 5000 }, { 0, 4000 } },     // the loop starts past the range
        { { 1000, 5000 }, { 5000, 8000 }, { 1000, 5000 }, { 0, 4000 } },     // ... or at its end
        { { 1000, 5000 }, { 3000, 3000 }, { 1000, 5000 }, { 0, 4000 } },     // no loop
        { { 1000, 5000 }, { 0, 2000 },    { 1000, 2000 }, { 0, 1000 } },     // the loop starts before the range
        { { 1000, 5000 }, { 0, 500 },     { 1000, 1000 }, { 0, 0 } },        // ... and ends before it
        { { 0, 0 },       { 0, 0 },       { 0, 0 },       { 0, 0 } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (SampleHandle::getClippedLoop (c.sample, c.loop, false), c.absolute)
            << c.sample.getStart() << ".." << c.sample.getEnd() << " loop " << c.loop.getStart() << ".." << c.loop.getEnd();
        EXPECT_EQ (SampleHandle::getClippedLoop (c.sample, c.loop, true), c.relative)
            << c.sample.getStart() << ".." << c.sample.getEnd() << " loop " << c.loop.getStart() << ".." << c.loop.getEnd();
    }
}

TEST_F (AudioSampleProcessorHandleTest, RangesAndLengthsOfTheLoopPlayerAndTheReverb)
{
    for (const juce::String h : { "looper", "reverb" })
    {
        EXPECT_EQ (json (h + ".getTotalLengthInSamples()"), "10000") << h;
        EXPECT_EQ (json (h + ".getSampleRange()"), "[0, 10000]") << h;

        run (h + ".setSampleRange(1000, 5000);");
        EXPECT_EQ (json (h + ".getSampleRange()"), "[1000, 5000]") << h;
        EXPECT_EQ (json (h + ".getSampleStart()"), "1000") << h;
        EXPECT_EQ (json (h + ".getSampleLength()"), "4000") << h;
        EXPECT_EQ (json (h + ".getLoopRange(false)"), "[2000, 5000]") << h;
        EXPECT_EQ (json (h + ".getLoopRange(true)"), "[1000, 4000]") << h;

        // An end before the start gives an empty range at the start.
        run (h + ".setSampleRange(1000, 500);");
        EXPECT_EQ (json (h + ".getSampleRange()"), "[1000, 1000]") << h;
        EXPECT_EQ (json (h + ".getSampleLength()"), "0") << h;

        // The buffer clips the range to the file.
        run (h + ".setSampleRange(-50, 20000);");
        EXPECT_EQ (json (h + ".getSampleRange()"), "[0, 10000]") << h;
    }

    // The module's own state sees the range.
    const ReadWriteSpinLock::ScopedReadLock sl (looper->getAudioFileSlot()->getDataLock());
    EXPECT_EQ (looper->getAudioFileSlot()->getCurrentRange(), juce::Range<int> (0, 10000));
}

TEST_F (AudioSampleProcessorHandleTest, SetFileLoadsAReferenceAndAnUnreadableOneEmptiesTheBufferAndStaysNamed)
{
    TemporaryFolder folder;
    const auto file = folder.getChildFile ("loop.wav");

    {
        juce::AudioBuffer<float> audio (2, 3000);
        audio.clear();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, 3000));
    }

    const PoolHelpers::Reference reference (&mc, file.getFullPathName(), FileHandlerBase::AudioFiles);
    run ("looper.setFile(\"" + reference.getReferenceString() + "\");");
    EXPECT_EQ (eval ("looper.getFilename()").toString(), reference.getReferenceString());
    EXPECT_EQ (json ("looper.getTotalLengthInSamples()"), "3000");
    EXPECT_EQ (json ("looper.getSampleRange()"), "[0, 3000]");

    // A file that no audio format reads, and one that is not there, empty the buffer; the
    // module names the file it was asked for, so that its state keeps it.
    const auto damaged = folder.getChildFile ("damaged.wav");
    ASSERT_TRUE (damaged.replaceWithText ("RIFF....WAVE but nothing else"));

    for (const auto& bad : { damaged.getFullPathName(), folder.getChildFile ("missing.wav").getFullPathName() })
    {
        run ("looper.setFile(\"" + bad + "\");");
        EXPECT_EQ (eval ("looper.getFilename()").toString(), PoolHelpers::Reference (&mc, bad, FileHandlerBase::AudioFiles).getReferenceString()) << bad;
        EXPECT_EQ (json ("looper.getTotalLengthInSamples()"), "0") << bad;
    }

    // The empty reference unloads it.
    run ("looper.setFile(\"\");");
    EXPECT_EQ (eval ("looper.getFilename()").toString(), "");
    EXPECT_EQ (json ("looper.getTotalLengthInSamples()"), "0");
    EXPECT_EQ (json ("looper.getLoopRange(false)"), "[0, 0]");
}

TEST_F (AudioSampleProcessorHandleTest, ConstantsAreTheAttributesAndAudioFilesAreHandedOut)
{
    const auto numAttributes = looper->getNumAttributes();
    EXPECT_EQ ((int) eval ("looper.getNumAttributes()"), numAttributes);

    for (int i = 0; i < numAttributes; ++i)
    {
        const auto id = looper->getAttributeId (i).toString();
        EXPECT_EQ ((int) eval ("looper." + id), i) << id;
        EXPECT_EQ (eval ("looper.getAttributeId(" + juce::String (i) + ")").toString(), id);
        EXPECT_EQ ((int) eval ("looper.getAttributeIndex(\"" + id + "\")"), i);
    }

    auto* handle = dynamic_cast<SampleHandle*> (eval ("looper").getObject());
    ASSERT_NE (handle, nullptr);
    EXPECT_EQ (handle->findConstant ("ScriptParameters"), -1);
    EXPECT_EQ (handle->getNumConstants(), numAttributes);

    auto* without = dynamic_cast<SampleHandle*> (eval ("missing").getObject());
    ASSERT_NE (without, nullptr);
    EXPECT_EQ (without->getNumConstants(), 0);

    run ("looper.setAttribute(looper.Gain, 0.25);");
    EXPECT_FLOAT_EQ (looper->getAttribute (ModulatorSynth::Gain), 0.25f);
    run ("reverb.setBypassed(true);");
    EXPECT_TRUE (reverb->isBypassed());
    EXPECT_TRUE ((bool) eval ("reverb.isBypassed()"));

    // An "AudioFile" object for a slot: it reads the module's own file.
    run ("var af = looper.getAudioFile(0);");
    EXPECT_EQ (eval ("af.getNumSamples()").toString(), "10000");
}

TEST_F (AudioSampleProcessorHandleTest, HandlesWithoutAModuleGiveNeutralResults)
{
    // "Gain" has the id but no audio file: it is passed over.
    for (const juce::String h : { "gain", "missing" })
    {
        struct Case { const char* call; const char* expected; };

        const Case cases[] =
        {
            { ".getSampleLength()",             "0" },
            { ".getSampleStart()",              "0" },
            { ".getSampleRange()",              "null" },
            { ".getTotalLengthInSamples()",     "null" },
            { ".getLoopRange(true)",            "null" },
            { ".getFilename()",                 "\"\"" },
            { ".getAudioFile(0)",               "null" },
            { ".getAttribute(0)",               "0.0" },
            { ".getNumAttributes()",            "0" },
            { ".getAttributeIndex(\"Gain\")",   "-1" },
            { ".isBypassed()",                  "false" },
        };

        for (const auto& c : cases)
        {
            juce::String error;
            const auto v = eval (h + c.call, &error);
            EXPECT_TRUE (error.isEmpty()) << h << c.call << ": " << error;
            EXPECT_EQ (juce::JSON::toString (v, true), c.expected) << h << c.call;
        }

        run (h + ".setSampleRange(10, 20); " + h + ".setFile(\"x\"); " + h + ".setBypassed(true);");
    }

    EXPECT_FALSE (gain->isBypassed());

    // Once the module is gone the handle answers as one without a module.
    removeAndDelete (root.get(), looper);
    looper = nullptr;
    EXPECT_EQ (json ("looper.getSampleLength()"), "0");
    EXPECT_EQ (json ("looper.getFilename()"), "\"\"");
    EXPECT_EQ (json ("looper.getLoopRange(false)"), "null");
}

} // namespace kobu::test
