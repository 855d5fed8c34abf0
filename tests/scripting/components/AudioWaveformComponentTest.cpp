// The audio waveform of a script interface: its defaults, the range and playback position of
// the file it shows (its own, a module's), and its saved state (the file, the range, the
// older "fileName" form).

#include "ComponentTestHelpers.h"

#include "modules/generators/AudioLooper.h"
#include "modules/sampler/ModulatorSampler.h"
#include "scripting/components/ScriptAudioWaveform.h"

namespace kobu::test
{

using ScriptAudioWaveform = ScriptingApi::Content::ScriptAudioWaveform;

namespace
{
    /** Loads "short.wav" (500 samples) and "long.wav" (1000 samples); nothing else. */
    struct WaveformTestFiles : public MultiChannelAudioBuffer::DataProvider
    {
        // Any other name gives back the result as constructed, with neither reference, samples nor
        // the ok flag set here.
        MultiChannelAudioBuffer::LoadResult loadFile (const juce::String& reference) override
        {
            MultiChannelAudioBuffer::LoadResult r;
            // The length doubles as the flag for a known name: 0 means that there is nothing to
            // load.
            const int length = reference == "short.wav" ? 500 : reference == "long.wav" ? 1000 : 0;

            if (length == 0)
                return r;

            // The reference is handed back with the samples; the state test reads it again through
            // toBase64String() to tell which file is loaded.
            r.reference = reference;
            r.buffer.setSize (1, length);
            // setSize() does not clear the samples by default, so silence has to be written.
            r.buffer.clear();
            r.sampleRate = 44100.0;
            r.ok = true;
            return r;
        }
    };

    // The buffer's constructor leaves its samples uninitialised, hence the clear() before it is
    // returned.
    juce::AudioSampleBuffer silentWaveformBuffer (int numSamples)
    {
        juce::AudioSampleBuffer b (1, numSamples);
        b.clear();
        return b;
    }
} // namespace

// Finds waveforms by name at the moment of the call. A component of another kind comes back as
// null, so the tests assert the pointer before using it, and they look the component up again
// after a recompile.
class AudioWaveformComponentTest : public ContentTest
{
protected:
    ScriptAudioWaveform* waveform (const char* name)   { return dynamic_cast<ScriptAudioWaveform*> (component (name)); }

    /** The own file of the waveform of that name, or null. */
    MultiChannelAudioBuffer* ownFileOf (const char* name)
    {
        // Goes through getOwnData(), not getAudioFile(): the two differ once the waveform is
        // linked to a module.
        auto* w = waveform (name);
        return w != nullptr ? dynamic_cast<MultiChannelAudioBuffer*> (w->getOwnData()) : nullptr;
    }

    /** An audio looper "Looper" holding 8000 silent samples with the range 2000 to 6000. */
    AudioLooper* addLooperWithFile()
    {
        auto* looper = new AudioLooper (&mc, "Looper", 8);
        root->getHandler()->add (looper, nullptr);
        // The buffer goes in before the range, so that 2000 to 6000 is a part of samples already
        // there. The range is 4000 samples long, the number that playback positions are scaled by.
        looper->getAudioFileSlot()->setFromAudioBuffer (silentWaveformBuffer (8000), 44100.0, {});
        looper->getAudioFileSlot()->setRange ({ 2000, 6000 });
        return looper;
    }
};

TEST_F (AudioWaveformComponentTest, ANewWaveformShowsAnEmptyFileOfItsOwn)
{
    // Both range ends are read while onInit runs, so the waveform must answer for its empty file
    // straight after it is made.
    runInit ("const var W = Content.addAudioWaveform(\"W\", 10, 20);\n"
             "const var start = W.getRangeStart();\nconst var end = W.getRangeEnd();\n");

    auto* w = waveform ("W");
    ASSERT_NE (w, nullptr);
    EXPECT_EQ (w->getObjectName().toString(), "ScriptAudioWaveform");
    EXPECT_EQ (w->getDataType(), brel::ExternalData::DataType::AudioFile);
    // With no module named, the file shown is the very object that the component owns, not a copy.
    EXPECT_EQ (w->getAudioFile(), w->getOwnData());
    EXPECT_EQ ((int) get ("start"), 0);
    EXPECT_EQ ((int) get ("end"), 0);

    // "x" and "y" are the arguments of addAudioWaveform(). The colours are cast to 64 bits because
    // a value such as 0xff555555 does not fit a signed 32-bit int.
    const std::vector<std::pair<const char*, juce::var>> defaults {
        { "x", 10 }, { "y", 20 }, { "width", 200 }, { "height", 100 },
        { "bgColour", (juce::int64) 0xff555555 }, { "itemColour", (juce::int64) 0xa2181818 },
        { "itemColour2", (juce::int64) 0xffcccccc }, { "itemColour3", (juce::int64) 0x22ffffff },
        { "opaque", true }, { "showLines", false }, { "showFileName", true }, { "sampleIndex", 0 },
        { "enableRange", true }, { "loadWithLeftClick", false } };

    for (const auto& [id, value] : defaults)
        EXPECT_EQ (w->getPropertyValue (id), value) << id;
}

// A position from 0 to 1 is scaled by the length of the range, and the start is not added: with
// 1000 to 3000, 0.25 gives 0.25 * 2000 = 500, not 1500.
TEST_F (AudioWaveformComponentTest, ThePlaybackPositionIsAnOffsetWithinTheRange)
{
    runInit ("const var W = Content.addAudioWaveform(\"W\", 0, 0);\n");
    auto* ownFile = ownFileOf ("W");
    ASSERT_NE (ownFile, nullptr);
    auto& file = *ownFile;
    file.setFromAudioBuffer (silentWaveformBuffer (4000), 44100.0, {});
    file.setRange ({ 1000, 3000 });

    // 0.0 comes after 0.5, so it has to bring the index back from 1000 instead of finding it
    // untouched.
    const std::vector<std::pair<double, float>> cases { { 0.5, 1000.0f }, { 0.0, 0.0f }, { 1.0, 2000.0f }, { 0.25, 500.0f } };

    for (const auto& [position, expected] : cases)
    {
        ASSERT_TRUE (run ("W.setPlaybackPosition(" + juce::String (position) + ");").wasOk());
        EXPECT_EQ (file.getLastDisplayIndex(), expected) << position;
    }

    // Unlike the display index, the range ends count from the start of the file, and moving the
    // position leaves them alone.
    EXPECT_EQ ((int) get ("W.getRangeStart()"), 1000);
    EXPECT_EQ ((int) get ("W.getRangeEnd()"), 3000);

}

TEST_F (AudioWaveformComponentTest, TheDefaultFolderIsAFileObjectsFolderAndATextChangesNothing)
{
    runInit ("const var W = Content.addAudioWaveform(\"W\", 0, 0);\n");
    auto* ownFile = ownFileOf ("W");
    ASSERT_NE (ownFile, nullptr);
    ASSERT_NE (ownFile->getProvider(), nullptr);

    // A name that is not taken yet keeps the recursive delete at the end to what this test made.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("waveformFolder", "");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto before = ownFile->getProvider()->getRootDirectory();
    // Were both folders the same, the check that a text changes nothing could not fail.
    ASSERT_NE (before, folder);

    // A text in place of a File object changes nothing.
    EXPECT_TRUE (run ("W.setDefaultFolder(\"" + folder.getFullPathName() + "\");").wasOk());
    EXPECT_EQ (ownFile->getProvider()->getRootDirectory(), before);

    EXPECT_TRUE (run ("W.setDefaultFolder(FileSystem.fromAbsolutePath(\"" + folder.getFullPathName() + "\"));").wasOk());
    EXPECT_EQ (ownFile->getProvider()->getRootDirectory(), folder) << "the file browser opens there";

    folder.deleteRecursively();
}

TEST_F (AudioWaveformComponentTest, AModulesFileIsShownWithItsRangeAndPosition)
{
    auto* looper = addLooperWithFile();

    runInit ("const var W = Content.addAudioWaveform(\"W\", 0, 0);\nW.set(\"processorId\", \"Looper\");\n");

    auto* w = waveform ("W");
    ASSERT_NE (w, nullptr);
    // The module's slot itself is shown, so the range and position set on either side are seen by
    // the other.
    ASSERT_EQ (w->getAudioFile(), looper->getAudioFileSlot());
    EXPECT_EQ ((int) get ("W.getRangeEnd()"), 6000);

    // Half of the 4000 samples between 2000 and 6000.
    ASSERT_TRUE (run ("W.setPlaybackPosition(0.5);").wasOk());
    EXPECT_EQ (looper->getAudioFileSlot()->getLastDisplayIndex(), 2000.0f);

    // Resetting the control leaves the module's file loaded.
    w->resetValueToDefault();
    EXPECT_EQ (looper->getAudioFileSlot()->getBuffer().getNumSamples(), 8000);

    // An index where the module has no file: nothing to show, every method neutral.
    ASSERT_TRUE (run ("W.set(\"sampleIndex\", 3); W.setPlaybackPosition(0.5);").wasOk());
    EXPECT_EQ (w->getAudioFile(), nullptr);
    EXPECT_EQ ((int) get ("W.getRangeEnd()"), 0);
    EXPECT_FALSE (w->exportAsValueTree().hasProperty ("data"));
}

TEST_F (AudioWaveformComponentTest, ARebuiltInterfaceShowsTheStoredModulesFileDuringOnInit)
{
    auto* looper = addLooperWithFile();

    // The module is named in the interface's stored properties (as the designer stores it),
    // not by the script: the recompiled waveform is linked to it before onInit goes on.
    runInit ("const var W = Content.addAudioWaveform(\"W\", 0, 0);\n");
    ASSERT_NE (waveform ("W"), nullptr);
    // Written straight into the stored tree after the first compile; only the recompile below has
    // to pick it up.
    waveform ("W")->getPropertyValueTree().setProperty ("processorId", "Looper", nullptr);

    // endInOnInit is fixed while the script runs. A link made only after onInit would leave it at
    // 0, the end of the waveform's own empty file.
    setCallback (Callback::onInit, "const var W = Content.addAudioWaveform(\"W\", 0, 0);\nconst var endInOnInit = W.getRangeEnd();\n");
    mc.compileAllScripts (script);
    dispatchPendingMessages();
    ASSERT_TRUE (script->isCompiledOK());
    // Looked up anew, since the recompile builds the interface again and an earlier pointer may be
    // stale.
    auto* w = waveform ("W");
    ASSERT_NE (w, nullptr);
    EXPECT_EQ (w->getAudioFile(), looper->getAudioFileSlot());
    EXPECT_EQ ((int) get ("endInOnInit"), 6000);
}

TEST_F (AudioWaveformComponentTest, TheStateKeepsTheFileAndItsRange)
{
    runInit ("const var W = Content.addAudioWaveform(\"W\", 0, 0);\n");
    auto* w = waveform ("W");
    auto* ownFile = ownFileOf ("W");
    ASSERT_TRUE (w != nullptr && ownFile != nullptr);
    auto& file = *ownFile;
    // Must precede the loads below: the file names mean something only to this provider.
    file.setProvider (new WaveformTestFiles());

    // The text is a plain file reference here, which the provider turns into 1000 samples.
    ASSERT_TRUE (file.fromBase64String ("long.wav"));
    file.setRange ({ 200, 500 });

    // The state names the file and its range; it does not carry the samples.
    const auto saved = w->exportAsValueTree();
    EXPECT_EQ (saved["data"].toString(), "long.wav");
    EXPECT_EQ ((int) saved["rangeStart"], 200);
    EXPECT_EQ ((int) saved["rangeEnd"], 500);

    // A void var stands for a property that the state lacks, which differs from an empty text: the
    // first keeps the file, the second unloads it.
    struct Case { const char* label; juce::var data, fileName, rangeStart, rangeEnd; const char* file; juce::Range<int> range; };

    // The cases share one file and run in order. "No file named" expects the long.wav with 0 to
    // 1000 that the case before it left, so moving either changes the outcome. Ends are limited to
    // the file and to the start: 9000 becomes 500 in short.wav, and 400 to 100 becomes the empty
    // range at 400.
    const std::vector<Case> cases {
        { "both texts: data wins",           "short.wav", "long.wav", 100, 300, "short.wav", { 100, 300 } },
        { "only the older fileName",         {},          "short.wav", 10, 20,  "short.wav", { 10, 20 } },
        { "an end before the start",         "long.wav",  {},          400, 100, "long.wav", { 400, 400 } },
        { "a range past the file's end",     "short.wav", {},          100, 9000, "short.wav", { 100, 500 } },
        { "no range: the whole file",        "long.wav",  {},          {},  {},   "long.wav", { 0, 1000 } },
        { "no file named: the file stays",   {},          {},          {},  {},   "long.wav", { 0, 1000 } },
        { "an empty text unloads",           "",          {},          {},  {},   "",         { 0, 0 } } };

    for (const auto& c : cases)
    {
        juce::ValueTree v ("Control");
        v.setProperty ("type", "ScriptAudioWaveform", nullptr);
        v.setProperty ("id", "W", nullptr);

        for (const auto& [id, value] : { std::pair<const char*, juce::var> { "data", c.data }, { "fileName", c.fileName },
                                         { "rangeStart", c.rangeStart }, { "rangeEnd", c.rangeEnd } })
            if (! value.isVoid())
                v.setProperty (id, value, nullptr);

        w->restoreFromValueTree (v);
        EXPECT_EQ (file.toBase64String(), c.file) << c.label;
        EXPECT_EQ (file.getCurrentRange(), c.range) << c.label;
    }

    // The last case unloaded the file, so one is loaded again to give the reset something to
    // remove. A reset empties the waveform's own file, whereas a module's file stays loaded.
    ASSERT_TRUE (file.fromBase64String ("long.wav"));
    w->resetValueToDefault();
    EXPECT_EQ (file.toBase64String(), "");
}

} // namespace kobu::test

namespace kobu::test
{

// The list is grouped by kind first and follows the module tree within the samplers, so the checks
// compare positions instead of the whole list.
TEST_F (AudioWaveformComponentTest, TheProcessorChoicesListAudioFileModulesThenTheSamplers)
{
    root->getHandler()->add (new AudioLooper (&mc, "Looper", 8), nullptr);
    root->getHandler()->add (new ModulatorSampler (&mc, "Sampler", 8), nullptr);
    root->getHandler()->add (new ModulatorSampler (&mc, "Sampler2", 8), nullptr);

    runInit ("const var W = Content.addAudioWaveform(\"W\", 0, 0);\n"
             "const var T = Content.addTable(\"T\", 0, 0);\n");

    auto* w = waveform ("W");
    ASSERT_NE (w, nullptr);
    const auto options = w->getOptionsForProperty ("processorId");

    // The empty choice is a single space, not an empty text.
    EXPECT_EQ (options[0], " ") << "the empty choice first";
    EXPECT_TRUE (options.contains ("Looper"));
    EXPECT_FALSE (options.contains ("GlobalCable")) << "only modules that hold audio files, and samplers";

    // indexOf() gives -1 for a missing name. The looper is known to be listed from the check
    // above, "Sampler" is asserted, and "Sampler2" can only come after it if it is listed too.
    const int looper = options.indexOf ("Looper");
    const int first = options.indexOf ("Sampler");
    const int second = options.indexOf ("Sampler2");
    ASSERT_GE (first, 0);
    EXPECT_GT (second, first) << "in tree order";
    EXPECT_GT (first, looper) << "the samplers after the audio-file modules";

    // A table lists the modules with tables: the sampler's, not the looper, which has none.
    auto* t = dynamic_cast<ScriptingApi::Content::ComplexDataScriptComponent*> (component ("T"));
    // The cast is to the base that data components share, as the choices for "processorId" depend
    // on the kind of data shown.
    ASSERT_NE (t, nullptr);
    const auto tableOptions = t->getOptionsForProperty ("processorId");
    EXPECT_FALSE (tableOptions.contains ("Looper"));
    EXPECT_TRUE (tableOptions.contains ("Sampler2"));

    // Other properties keep the component's own choices.
    EXPECT_EQ (w->getOptionsForProperty ("macroControl")[0], "No MacroControl");
}

} // namespace kobu::test
