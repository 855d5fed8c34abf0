// A host that creates and destroys instances in turn, as a DAW does when it opens projects:
// one host process creates 200 instances of the VST3 and of the LV2 one after another, at
// random sample rates and block sizes, restores a saved state into each, renders a note and
// destroys it. Every instance sounds, and the host ends normally.
//
// What made such a host die now and then with an LV2 instance ("pure virtual method called", a
// damaged heap): JUCE's LV2 wrapper made, restored and deleted the processor on the host's thread
// while the plug-in's own message thread delivered its timers (the wrapper now runs those calls
// on that thread: cmake/patches/juce_LV2_Client.patch); and LV2 hosts unload the plug-in's library
// with its last instance while JUCE's detached threads still run in its code (the binaries now
// stay loaded, -z nodelete: product/CMakeLists.txt).

#include "PluginHostTestHelpers.h"
#include "support/SourceTree.h"

#include <dlfcn.h>

#include <algorithm>
#include <random>
#include <set>

namespace quillmere::test
{

class PluginLifecycleStress : public ::testing::TestWithParam<const char*>
{
protected:
    kobu::test::TemporaryFolder folder;
};

TEST_P (PluginLifecycleStress, TwoHundredInstancesOneAfterAnotherInOneHostAtRandomRatesAndBlockSizes)
{
    const auto seed = (unsigned) juce::Time::currentTimeMillis();
    SCOPED_TRACE ("seed " + juce::String (seed));
    std::mt19937 random (seed);

    // 10 rates and 20 block sizes: every pair is a render with a fresh instance.
    std::set<int> rates, blocks;

    while (rates.size() < 10)
        rates.insert (std::uniform_int_distribution<int> (22050, 192000) (random));

    blocks.insert (1);
    blocks.insert (8192);

    while (blocks.size() < 20)
        blocks.insert (std::uniform_int_distribution<int> (1, 8192) (random));

    // The host takes the lists in the order given: shuffled, the sizes do not only grow.
    std::vector<int> rateList (rates.begin(), rates.end()), blockList (blocks.begin(), blocks.end());
    std::shuffle (rateList.begin(), rateList.end(), random);
    std::shuffle (blockList.begin(), blockList.end(), random);

    juce::StringArray rateText, blockText;

    for (auto r : rateList)
        rateText.add (juce::String (r));

    for (auto b : blockList)
        blockText.add (juce::String (b));

    const auto saved = saveState (folder, GetParam());
    ASSERT_GT (saved.getSize(), 0u);
    const auto stateFile = folder.getChildFile ("saved.state");
    ASSERT_TRUE (stateFile.replaceWithData (saved.getData(), saved.getSize()));

    const auto midi = writeNoteFile (folder.getChildFile ("note.mid"), 0.0);
    const auto home = folder.getChildFile ("home");
    ASSERT_TRUE (home.createDirectory());

    const auto host = runHostWith ({ "HOME=" + home.getFullPathName() },
                                   { "--plugin", GetParam(), "--midi", midi.getFullPathName(), "--tail", "0.05",
                                     "--rate", rateText.joinIntoString (","), "--block", blockText.joinIntoString (","),
                                     "--state-in", stateFile.getFullPathName(), "--state-in", stateFile.getFullPathName() });

    EXPECT_EQ (host.exitCode, 0) << host.errors.getLastCharacters (4000);
    ASSERT_EQ (host.summaries.size(), (int) (rateList.size() * blockList.size())) << host.output.getLastCharacters (4000);

    for (int i = 0; i < host.summaries.size(); ++i)
    {
        const auto& summary = host.summaries.getReference (i);
        SCOPED_TRACE ("rate " + summary["sampleRate"].toString() + ", block " + juce::JSON::toString (summary["blockSizes"], true));

        EXPECT_EQ ((double) summary["sampleRate"], (double) rateList[(size_t) i / blockList.size()]);
        EXPECT_EQ ((int) summary["blockSizes"][0], blockList[(size_t) i % blockList.size()]);
        EXPECT_GT ((double) summary["peak"], 0.01) << "the note sounds";
        EXPECT_EQ ((int) summary["nan"], 0);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginLifecycleStress,
                          ::testing::Values (QUILLMERE_VST3_BUNDLE, QUILLMERE_LV2_BUNDLE),
                          [] (const auto& info) { return formatName (info.param).toStdString(); });

//==============================================================================
/** The library inside a bundle: the VST3's module for this machine, or the LV2's binary. */
juce::File findPluginLibrary (const juce::File& bundle)
{
    const auto libraries = bundle.findChildFiles (juce::File::findFiles, true, "*.so");
    return libraries.isEmpty() ? juce::File() : libraries.getFirst();
}

TEST (PluginLifecycleStressLibrary, APluginLibraryStaysLoadedWhenAHostClosesIt)
{
    for (const auto* bundle : { QUILLMERE_VST3_BUNDLE, QUILLMERE_LV2_BUNDLE })
    {
        SCOPED_TRACE (bundle);
        const auto library = findPluginLibrary (juce::File (bundle));
        ASSERT_TRUE (library.existsAsFile());
        const auto path = library.getFullPathName().toStdString();

        // As lilv opens and closes it for one instance.
        auto* handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (handle, nullptr) << dlerror();
        ASSERT_EQ (dlclose (handle), 0);

        // Still there: the code that the plug-in's last threads run is not unmapped.
        auto* again = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        EXPECT_NE (again, nullptr) << "the library was unloaded when its last handle was closed";

        if (again != nullptr)
            dlclose (again);
    }
}

} // namespace quillmere::test
