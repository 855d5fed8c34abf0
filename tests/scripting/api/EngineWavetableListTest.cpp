// Engine.getWavetableList: void without a wavetable generator, the names of the project's bank
// in bank order, or, without a bank, the kwt files of the audio-files folder in the order in
// which the generator's index loads them.

#include "ScriptApiTestHelpers.h"
#include "../../modules/generators/wavetable/WavetableTestHelpers.h"

#include "frontend/controller/KillStateHandler.h"
#include "modules/generators/WavetableSynth.h"
#include "resources/handlers/FrontendHandler.h"
#include "scripting/api/engine/EngineWavetableList.h"

#include <kobu_product_settings.h>

namespace kobu::test
{

// Each test puts real files into the project's audio-files or samples folder, evaluates the script
// call and compares the answer as JSON text. SetUp finds the two folders, so the file helpers work
// only after it. There is no generator until a test calls addGenerator, which lets one test check
// the answer without it.
class EngineWavetableListTest : public ScriptApiObjectTest
{
protected:
    void SetUp() override
    {
        ScriptApiObjectTest::SetUp();

        auto* project = mc.getSampleManager().getProjectHandler();
        ASSERT_NE (project, nullptr);
        audioFiles = project->getSubDirectory (FileHandlerBase::AudioFiles);
        samples = project->getSubDirectory (FileHandlerBase::Samples);
        ASSERT_NE (audioFiles, juce::File());
        ASSERT_NE (samples, juce::File());

        // The folders belong to the process's home, which every test of it shares.
        audioFiles.deleteRecursively();
        // Deletes recursively because a test may have left a folder, not a file, under the bank's
        // name.
        samples.getChildFile ("wavetables.kwm").deleteRecursively();
    }

    void TearDown() override
    {
        // A load may still be reading the files deleted below. Without a generator there is
        // nothing to wait for, and waitForLoads needs synth as its processor.
        if (synth != nullptr)
            waitForLoads();

        audioFiles.deleteRecursively();
        samples.getChildFile ("wavetables.kwm").deleteRecursively();
        ScriptApiObjectTest::TearDown();
    }

    void addGenerator()
    {
        synth = new WavetableSynth (&mc, "Wavetable", 8);
        root->getHandler()->add (synth, nullptr);
        mc.prepareToPlay (48000.0, 512);
    }

    /** Writes a kwt file of a tree whose one table has that many cycles. */
    void writeKwt (const juce::String& path, int numTables)
    {
        juce::ValueTree tree ("wavetableData");
        tree.appendChild (makeWavetableChild (numTables, 256, 60, 0, 127), nullptr);
        const auto f = audioFiles.getChildFile (path);
        ASSERT_TRUE (f.getParentDirectory().createDirectory().wasOk());
        juce::FileOutputStream out (f);
        ASSERT_TRUE (out.openedOk());
        // A juce::FileOutputStream on an existing file starts at its end, so going back to 0 and
        // truncating replaces old content instead of appending to it.
        out.setPosition (0);
        out.truncate();
        tree.writeToStream (out);
    }

    // Pending messages go first, as they may start loads. A function run on the loading thread
    // then sets the flag. The flag is shared, so a call that comes after the wait has given up
    // still writes to live memory.
    void waitForLoads()
    {
        dispatchPendingMessages();
        auto done = std::make_shared<std::atomic<bool>> (false);
        mc.getKillStateHandler().deferToThread (synth, [done] (Processor*) { done->store (true); return SafeFunctionCall::succeeded; },
                                                KillStateHandler::TargetThread::SampleLoadingThread);
        EXPECT_TRUE (runMessageLoopUntil ("the sample-loading thread", [done] { return done->load(); }));
    }

    juce::String list()     { return juce::JSON::toString (eval ("Engine.getWavetableList()"), true); }

    juce::File audioFiles, samples;
    WavetableSynth* synth = nullptr;
};

TEST_F (EngineWavetableListTest, WithoutAGeneratorTheResultIsVoid)
{
    // With a kwt file in place, the void result comes from the missing generator and not from an
    // empty folder.
    writeKwt ("a.kwt", 2);
    juce::String error;
    EXPECT_TRUE (eval ("Engine.getWavetableList()", &error).isVoid());
    EXPECT_TRUE (error.isEmpty()) << error;
    EXPECT_TRUE (ScriptingApi::EngineWavetableList::getWavetableNames (nullptr).isVoid());
}

TEST_F (EngineWavetableListTest, WithoutABankTheKwtFilesAreListedInTheOrderTheIndexLoadsThem)
{
    addGenerator();
    EXPECT_EQ (list(), "[]");   // no audio-files folder yet

    ASSERT_TRUE (audioFiles.createDirectory().wasOk());
    EXPECT_EQ (list(), "[]");

    // Upper case sorts before lower case, character code by character code.
    const std::pair<const char*, int> files[] = { { "b.kwt", 1 }, { "A.kwt", 2 }, { "sub/a.kwt", 3 }, { "Sub/deep/Z.kwt", 4 },
                                                  { "B.kwt", 5 } };

    for (const auto& [path, tables] : files)
        writeKwt (path, tables);

    ASSERT_TRUE (audioFiles.getChildFile ("notes.txt").replaceWithText ("not a wavetable"));

    // Whole relative paths are compared, but only bare file names are listed: Z comes before b
    // because "Sub/deep/Z.kwt" starts with S (83) and "b.kwt" with b (98), while "sub/a.kwt"
    // starts with s (115) and comes last. The text file is left out.
    EXPECT_EQ (list(), "[\"A\", \"B\", \"Z\", \"b\", \"a\"]");

    // The name at position i is the file that index i + 1 loads.
    const int expectedTables[] = { 2, 5, 4, 1, 3 };

    for (int i = 0; i < 5; ++i)
    {
        // Read before the attribute is set: a quick load counted in it would leave the wait below
        // without an end to see.
        const int before = synth->getNumFinishedLoads();
        synth->setAttribute (WavetableSynth::LoadedBankIndex, (float) (i + 1), dispatch::dontDispatch);
        ASSERT_TRUE (runMessageLoopUntil ("the load", [&] { return synth->getNumFinishedLoads() > before; }));
        ASSERT_EQ (synth->getCurrentWavetableData().getNumChildren(), 1) << i;
        // Each file has its own number of cycles, which tells which one was loaded: i = 2 sets
        // index 3, and 4 cycles mean "Sub/deep/Z.kwt".
        EXPECT_EQ ((int) synth->getCurrentWavetableData().getChild (0).getProperty ("amount"), expectedTables[i]) << i;
    }

    // A folder named as the bank is no bank.
    ASSERT_TRUE (samples.getChildFile ("wavetables.kwm").createDirectory().wasOk());
    EXPECT_EQ (list(), "[\"A\", \"B\", \"Z\", \"b\", \"a\"]");
}

TEST_F (EngineWavetableListTest, ABankListsItsNamesInBankOrder)
{
    addGenerator();
    // Stays there for all cases, so an empty list for a refused bank also shows that the kwt files
    // are not used in its place.
    writeKwt ("ignored.kwt", 2);

    juce::ValueTree tree ("wavetableData");
    tree.appendChild (makeWavetableChild (2, 256, 60, 0, 127), nullptr);
    const auto bank = samples.getChildFile ("wavetables.kwm");
    ASSERT_TRUE (samples.createDirectory().wasOk());

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* expected;
    };

    // The names are in no sorted order: by character code they would be Mid, Zebra, alpha. All
    // three share one tree, as only names are compared.
    const auto valid = makeBank (KOBU_PRODUCT_NAME, { "Zebra", "alpha", "Mid" }, { tree, tree, tree });

    const Case cases[] =
    {
        { "the product's bank", valid, "[\"Zebra\", \"alpha\", \"Mid\"]" },
        { "another product's bank", makeBank ("Another Product", { "One" }, { tree }), "[]" },
        { "a bank cut short", juce::MemoryBlock (valid.getData(), 14), "[]" },
        { "three bytes", juce::MemoryBlock ("abc", 3), "[]" },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (bank.replaceWithData (c.bytes.getData(), c.bytes.getSize())) << c.name;
        EXPECT_EQ (list(), c.expected) << c.name;
    }
}

} // namespace kobu::test
