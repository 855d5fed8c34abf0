// The network holder: networks by id (the same one twice, a polyphonic module's), the active
// network, clearing, and networks built from stored trees: the module's own, a file of its
// network folder, a damaged one that changes nothing.

#include "NetworkModelHelpers.h"

#include "nodegraph/container/ChainNode.h"
#include "nodegraph/network/NetworkFile.h"
#include "support/ScopedCommaLocale.h"
#include "support/TemporaryFolder.h"
#include "update/ReadWriteSpinLock.h"

#include <memory>
#include <stdexcept>
#include <utility>

namespace vantra
{

using namespace modeltest;

namespace
{
    // An empty chain made for a new id has no node `room`, so finding one proves that this tree
    // was used.
    const char* storedReverb = R"(
<Network ID="verb">
  <Node ID="verb" FactoryPath="container.chain">
    <Nodes><Node ID="room" FactoryPath="fx.reverb"/></Nodes>
  </Node>
</Network>)";
} // namespace

TEST (NetworkHolder, AnIdGivesTheSameNetworkAndMakesItActive)
{
    NodePropertyRegistry::ScopedReference registry;
    TestHolder holder;

    // Each call makes its network the active one, so after these two it is `b`. Asking for `a`
    // again returns the first pointer and switches back to it, and the count stays at 2.
    auto* a = holder.getOrCreate ("a");
    auto* b = holder.getOrCreate ("b");
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (holder.getActiveNetwork(), b);
    EXPECT_EQ (holder.getOrCreate ("a"), a);
    EXPECT_EQ (holder.getActiveNetwork(), a);
    EXPECT_EQ (holder.getNumNetworks(), 2);

    // A new id: an empty chain of that id.
    auto* root = dynamic_cast<ChainNode*> (a->getRootNode());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getId(), "a");
    EXPECT_EQ (a->getValueTree()["ID"].toString(), "a");

    // The test holds only plain pointers, so `a`, `b` and `root` must not be used after this call.
    // That is also why the last check asks for a network at all and does not compare it with `a`.
    holder.clearAllNetworks();
    EXPECT_EQ (holder.getNumNetworks(), 0);
    EXPECT_EQ (holder.getActiveNetwork(), nullptr);
    EXPECT_NE (holder.getOrCreate ("a"), nullptr) << "built anew";
}

TEST (NetworkHolder, APolyphonicModulesNetworksArePolyphonic)
{
    NodePropertyRegistry::ScopedReference registry;
    // The flag is what the holder answers from isPolyphonic(). It has to arrive both in the
    // network object and in the AllowPolyphonic property of its tree.
    TestHolder holder (true);

    auto* n = holder.getOrCreate ("poly");
    ASSERT_NE (n, nullptr);
    EXPECT_TRUE (n->isPolyphonic());
    EXPECT_EQ (n->getValueTree()["AllowPolyphonic"], juce::var (true));
    EXPECT_EQ (n->getRootNode()->getValueTree()["FactoryPath"].toString(), "container.chain");
}

TEST (NetworkHolder, AStoredNetworkIsBuiltFromItsTree)
{
    NodePropertyRegistry::ScopedReference registry;
    kobu::test::TemporaryFolder folder;
    TestHolder holder;
    holder.folder = folder.getFolder();
    // TestHolder answers an id that is not in this map with an invalid tree, so `filed` below can
    // only come from the folder.
    holder.embedded["verb"] = parseNetwork (storedReverb);

    auto* embedded = holder.getOrCreate ("verb");
    ASSERT_NE (embedded, nullptr);
    EXPECT_NE (embedded->getNodeWithId ("room"), nullptr);

    // "<id>.xml" in the network folder.
    auto file = folder.getFolder().getChildFile ("filed.xml");
    ASSERT_TRUE (file.replaceWithText (R"(<Network ID="filed"><Node ID="filed" FactoryPath="container.chain">
                                            <Nodes><Node ID="m" FactoryPath="math.mul"/></Nodes></Node></Network>)"));

    // Starting from a failure shows that a successful call writes the result too, and does not
    // just leave it alone.
    juce::Result result = juce::Result::fail ("not set");
    auto* filed = holder.getOrCreate ("filed", &result);
    ASSERT_NE (filed, nullptr) << result.getErrorMessage();
    EXPECT_TRUE (result.wasOk());
    EXPECT_NE (filed->getNodeWithId ("m"), nullptr);

    // An id that leaves the folder is no file name.
    EXPECT_EQ (holder.getOrCreate ("../filed")->getNumNodes(), 1) << "an empty chain, not the file";
}

TEST (NetworkHolder, ADamagedStoredNetworkIsReportedAndChangesNothing)
{
    NodePropertyRegistry::ScopedReference registry;
    kobu::test::TemporaryFolder folder;
    TestHolder holder;
    holder.folder = folder.getFolder();

    // One good network is held and active throughout. After every refused load the count must
    // still be 1 and the active network still this one.
    auto* kept = holder.getOrCreate ("kept");
    ASSERT_NE (kept, nullptr);

    // The texts take different routes to a refusal. `channels`, for example, is well-formed with a
    // single root, and only its channel count of 99, outside 1 to 16, is refused.
    const struct { const char* name; const char* text; const char* error; } cases[] = {
        { "not XML",          "this is no network",                                     "is damaged: it is neither XML nor a valid binary network" },
        { "wrong root",       "<Preset ID=\"bad\"/>",                                   "the root is `Preset`, not `Network`" },
        { "cut off",          "<Network ID=\"bad\"><Node ID=\"bad\" FactoryPath=\"container.chain\">", "" },
        { "NaN range",        "<Network ID=\"bad\"><Node ID=\"bad\" FactoryPath=\"container.chain\"><Parameters>"
                              "<Parameter ID=\"P\" MinValue=\"nan\" MaxValue=\"1\" Value=\"0\"/></Parameters></Node></Network>",
                              "node `bad`: parameter `P` has MinValue `nan` (a finite number)" },
        { "channels",         "<Network ID=\"bad\" CompileChannelAmount=\"99\"><Node ID=\"bad\" FactoryPath=\"container.chain\"/></Network>",
                              "CompileChannelAmount is `99` (a whole number from 1 to 16)" },
        { "embedded data",    "<Network ID=\"bad\"><Node ID=\"bad\" FactoryPath=\"container.chain\"><ComplexData><Tables>"
                              "<Table Index=\"-1\" EmbeddedData=\"3000000000.AAAA\"/></Tables></ComplexData></Node></Network>",
                              "the EmbeddedData of a Table is damaged" },
        { "two roots",        "<Network ID=\"bad\"><Node ID=\"a\" FactoryPath=\"container.chain\"/><Node ID=\"b\" FactoryPath=\"container.chain\"/></Network>",
                              "the network has 2 root nodes" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every case writes the same file and asks for the same id. That works only because a
        // refused network is not kept: a held `bad` would be handed back in the next round without
        // its file being read.
        auto file = folder.getFolder().getChildFile ("bad.xml");
        ASSERT_TRUE (file.replaceWithText (c.text));

        // This starts as a success, so a failure afterwards must have been written by the call.
        juce::Result result = juce::Result::ok();
        EXPECT_EQ (holder.getOrCreate ("bad", &result), nullptr);
        EXPECT_TRUE (result.failed());
        // The message has to name the file by its full path as well as the reason, so that a user
        // can tell which stored network is damaged.
        EXPECT_TRUE (result.getErrorMessage().contains (file.getFullPathName())) << result.getErrorMessage();
        EXPECT_TRUE (result.getErrorMessage().contains (c.error)) << result.getErrorMessage();

        EXPECT_EQ (holder.getNumNetworks(), 1);
        EXPECT_EQ (holder.getActiveNetwork(), kept);

        // Loading the file directly is the second way in, and it must refuse the same text and
        // leave the active network alone.
        EXPECT_EQ (holder.loadNetworkFile (file, &result), nullptr);
        EXPECT_EQ (holder.getActiveNetwork(), kept);
    }

    // A damaged embedded tree is refused the same way.
    holder.embedded["deep"] = juce::ValueTree ("Network", { { "ID", "deep" } });
    juce::Result result = juce::Result::ok();
    EXPECT_EQ (holder.getOrCreate ("deep", &result), nullptr);
    EXPECT_TRUE (result.getErrorMessage().contains ("the network has 0 root nodes")) << result.getErrorMessage();
    EXPECT_EQ (holder.getActiveNetwork(), kept);
}

TEST (NetworkHolder, ALoadedFileReplacesTheNetworkOfItsId)
{
    NodePropertyRegistry::ScopedReference registry;
    kobu::test::TemporaryFolder folder;
    TestHolder holder;

    auto* first = holder.getOrCreate ("verb");
    // The file name is unlike the id on purpose: the network to replace is found by the ID inside
    // the file, which is `verb`.
    auto file = folder.getFolder().getChildFile ("any name.xml");
    ASSERT_TRUE (file.replaceWithText (storedReverb));

    auto* loaded = holder.loadNetworkFile (file);
    ASSERT_NE (loaded, nullptr);
    // From here on `first` serves only as an address to compare and is not dereferenced, because
    // the holder has replaced that network.
    EXPECT_NE (loaded, first);
    EXPECT_EQ (holder.getNumNetworks(), 1);
    EXPECT_EQ (holder.getActiveNetwork(), loaded);
    EXPECT_NE (loaded->getNodeWithId ("room"), nullptr);
}

// A host may have set the user's locale, whose decimal mark may be a comma: a file's numbers
// are read with their point all the same.
TEST (NetworkHolder, AFileLoadsWhateverDecimalMarkTheHostsLocaleHas)
{
    NodePropertyRegistry::ScopedReference registry;
    kobu::test::TemporaryFolder folder;
    TestHolder holder;

    auto file = folder.getFolder().getChildFile ("verb.xml");
    ASSERT_TRUE (file.replaceWithText (R"(
<Network ID="verb">
  <Node ID="verb" FactoryPath="container.chain">
    <Nodes>
      <Node ID="room" FactoryPath="fx.reverb">
        <Parameters><Parameter ID="Damping" MinValue="0.0" MaxValue="1.0" Value="0.25"/></Parameters>
      </Node>
    </Nodes>
  </Node>
</Network>)"));

    // The locale changes after the file is written and before it is loaded, so only the reading
    // happens under the comma.
    const kobu::test::ScopedCommaLocale comma;

    if (! comma.isActive())
        GTEST_SKIP() << "no locale with a decimal comma can be set here";

    juce::Result result = juce::Result::ok();
    auto* loaded = holder.loadNetworkFile (file, &result);
    // Under such a locale, C functions like strtod stop at the point: `0.25` gives 0 and leaves
    // `.25` unread. Reading that depended on them could refuse the file or take wrong numbers from
    // it.
    EXPECT_TRUE (result.wasOk()) << comma.getName() << ": " << result.getErrorMessage();
    ASSERT_NE (loaded, nullptr) << comma.getName();
    EXPECT_NE (loaded->getNodeWithId ("room"), nullptr);
}

} // namespace vantra

namespace vantra
{

// A pending callback that throws out of prepareToPlay() must not leave the holder's write
// side taken: processing would skip every block from then on.
TEST (NetworkHolder, AThrowingPendingCallbackGivesTheWriteSideBack)
{
    NodePropertyRegistry::ScopedReference registry;
    modeltest::TestHolder holder;

    auto* network = holder.getOrCreate ("a");
    ASSERT_NE (network, nullptr);

    // The flag is shared and captured by value, so it lives as long as the callback, however long
    // the network keeps that.
    auto thrown = std::make_shared<bool> (false);

    network->addPendingCallback ([thrown]() -> bool
    {
        // std::exchange returns the old value: the first run gets false and goes on to throw,
        // while a later run gets true and reports that it is done.
        if (std::exchange (*thrown, true))
            return true;

        throw std::runtime_error ("callback failed");
    });

    // The exception has to reach the caller. The two checks after it then show that the lock was
    // released while the stack unwound.
    EXPECT_THROW (network->prepareToPlay (44100.0, 512), std::runtime_error);
    EXPECT_FALSE (holder.getNetworkLock().isWriteLockedByCurrentThread());

    // Trying for the read side, as opposed to waiting for it, turns a lock that is still held into
    // a failed check and not a hanging test.
    kobu::ReadWriteSpinLock::ScopedTryReadLock audioSide (holder.getNetworkLock());
    EXPECT_TRUE (audioSide.isLocked()) << "the next block may read the network";
}

} // namespace vantra
