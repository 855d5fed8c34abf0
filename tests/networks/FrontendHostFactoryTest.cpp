// The node family "project": the product's compiled networks as node types of a network. A
// node made from an entry holds the compiled network, gets complex data and an editor when
// the entry uses data, joins the module's runtime targets and leaves them when it goes.

#include "../nodegraph/interpreted/InterpretedTestNodes.h"

#include "networks/compiled/Factory.h"
#include "networks/hosts/FrontendHostFactory.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/ui/CloneOptionComponent.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/OpaqueNodeDataHolderEditor.h"

#include <gtest/gtest.h>

namespace kobu
{

namespace projectfamilytest
{
    using namespace vantra::interpretedtest;
    using Item = vantra::dll::StaticLibraryHostFactory::Item;

    /** Scaler in its polyphonic form (it reports itself polyphonic). */
    struct PolyScaler : public Scaler
    {
        // Hides the function of Scaler for code that is compiled against this type. A node's
        // answer to isPolyphonic() then tells which of the two creators built it.
        static constexpr bool isPolyphonic() { return true; }
    };

    // Builds a library entry around the test node T. Only the mono creator is set; an entry that
    // should also exist in a polyphonic form gets its polyCreator from the caller. A non-empty
    // alternative text marks an entry that is listed but cannot be created here.
    template <typename T>
    Item entry (const juce::String& id, bool isModNode = false, int numDisplayBuffers = 0, const juce::String& alternative = {})
    {
        Item item;
        item.id = id;
        item.isModNode = isModNode;
        item.alternativeData = alternative;
        item.monoCreator = [] (vantra::OpaqueNode* n) { n->create<T>(); };
        // The counts are kept per data type, so the enum value serves as the index. Only display
        // buffers are used by these entries.
        item.numDataObjects[(int) brel::ExternalData::DataType::DisplayBuffer] = numDisplayBuffers;
        return item;
    }

    /** A library of test entries that records the nodes it is told about. */
    struct Library : public vantra::dll::StaticLibraryHostFactory
    {
        Library()
        {
            // The only entry with both creators, and for that reason the one used by the test of
            // polyphonic networks.
            auto plain = entry<Scaler> ("Plain");
            plain.polyCreator = [] (vantra::OpaqueNode* n) { n->create<PolyScaler>(); };
            addItem (plain);
            addItem (entry<Stepper> ("Mod", true));
            addItem (entry<Scaler> ("Display", false, 1));
            addItem (entry<Stepper> ("ModDisplay", true, 1));
            addItem (entry<Scaler> ("Elsewhere", false, 0, "lives in another library"));
        }

        // Writes through the pointer without a check, so the list has to be attached before the
        // first node of this library goes.
        void deinitialiseNode (vantra::OpaqueNode* n) override  { deinitialised->add (n); }

        // Not owned. It points to the fixture's list, which is still there to be read after the
        // network and this library are gone.
        juce::Array<vantra::OpaqueNode*>* deinitialised = nullptr;
    };

    /** A factory of another kind than the static library. */
    struct OtherLibrary : public vantra::dll::FactoryBase
    {
        // Reports one entry on purpose: a family that stays empty with this library has rejected
        // its kind, not merely found nothing in it.
        int getNumEntries() const override                          { return 1; }
        juce::String getEntryId (int) const override                { return "Reverb"; }
        bool initialiseNode (vantra::OpaqueNode*, int, bool) override { return false; }
        int getDataObjectCount (int, int) const override            { return 0; }
        bool isModulationSource (int) const override                { return false; }
        int getEntryTag (int) const override                        { return 0; }
        vantra::ErrorC getLastError() const override                { return {}; }
        void clearLastError() override                              {}
        int getEntryFlag (int) const override                       { return 0; }
        void deinitialiseNode (vantra::OpaqueNode*) override        {}
    };
} // namespace projectfamilytest

using namespace projectfamilytest;

struct ProjectFamily : public ::testing::Test
{
    // Builds a network whose "project" family uses the test library. The recording list is
    // attached before the library is moved into the family. The raw pointer family refers to the
    // most recent network's factory, so it should be read only while that network lives.
    std::unique_ptr<vantra::DspNetwork> makeNetwork (bool polyphonic)
    {
        auto n = std::make_unique<vantra::DspNetwork> (juce::ValueTree ("Network"), &module, polyphonic);
        auto library = std::make_unique<Library>();
        library->deinitialised = &deinitialised;
        family = new FrontendHostFactory (n.get(), std::move (library));
        n->addFactory (family);
        return n;
    }

    // The node's factory path is the family's id and the entry's id: "Plain" becomes
    // "project.Plain". The entry's id also serves as the name in the tree.
    vantra::NodeBase* create (vantra::DspNetwork& n, const juce::String& id)
    {
        return n.createFromValueTree (true, wrapperTree ("project." + id, id));
    }

    // Each network gets a pointer to this module. The networks are locals of the tests, so they
    // are destroyed before the fixture and its members.
    Module module;
    FrontendHostFactory* family = nullptr;
    juce::Array<vantra::OpaqueNode*> deinitialised;
};

TEST_F (ProjectFamily, EntriesBecomeMonoItemsInOrder)
{
    auto network = makeNetwork (false);

    EXPECT_EQ (family->getId().toString(), "project");
    ASSERT_EQ (family->getMonoNodes().size(), 5);
    // "Plain" has a polyphonic creator, but it is not listed separately: the family offers mono
    // items only, whatever the entry can build.
    EXPECT_TRUE (family->getPolyNodes().isEmpty());

    const char* ids[] = { "Plain", "Mod", "Display", "ModDisplay", "Elsewhere" };

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (family->getMonoNodes()[i].id.toString(), ids[i]);

    // An entry of another library yields no node.
    EXPECT_EQ (create (*network, "Elsewhere"), nullptr);
    EXPECT_EQ (network->getLastCreationError(), "Can't create node with factory path `project.Elsewhere`");
}

TEST_F (ProjectFamily, NodesJoinTheRuntimeTargetsAndLeaveThemWhenTheyGo)
{
    auto network = makeNetwork (false);
    auto* node = dynamic_cast<vantra::InterpretedNode*> (create (*network, "Plain"));
    ASSERT_NE (node, nullptr);
    // Kept for comparison only. Once the network is released the address is no longer
    // dereferenced, just matched against the recorded calls.
    auto* opaque = &node->getOpaqueNode();

    // Creating the node must register it exactly once; true stands for joining the targets and
    // false, further down, for leaving them.
    ASSERT_EQ (module.calls.size(), 1);
    EXPECT_EQ (module.calls[0], std::make_pair (opaque, true));
    EXPECT_EQ (node->getRuntimeTargetProcessor(), &module);
    EXPECT_EQ (node->factory.get(), family->getLibrary());

    // The network releases its nodes first: the node leaves the targets and tells the
    // library.
    network = nullptr;
    ASSERT_EQ (module.calls.size(), 2);
    EXPECT_EQ (module.calls[1], std::make_pair (opaque, false));
    // The library is told once, and about the same opaque node that had joined.
    EXPECT_EQ (deinitialised, juce::Array<vantra::OpaqueNode*> { opaque });
}

TEST_F (ProjectFamily, ModulationEntriesGetTheModNodeAndDataEntriesTheirHolder)
{
    auto network = makeNetwork (false);

    struct Case { const char* id; bool isMod; bool hasData; bool hasExtraComponent; };
    // The four combinations of modulation and data. An extra component is expected as soon as
    // either is present, so only "Plain" has none.
    const Case cases[] = {
        { "Plain",      false, false, false },
        { "Mod",        true,  false, true },      // the modulation dragger
        { "Display",    false, true,  true },      // the data editor
        { "ModDisplay", true,  true,  true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* node = create (*network, c.id);
        ASSERT_NE (node, nullptr);

        auto* mod = dynamic_cast<vantra::InterpretedModNode*> (node);
        auto* plain = dynamic_cast<vantra::InterpretedNode*> (node);
        // The two node classes exclude each other: a modulation entry must not pass as an
        // InterpretedNode, nor a plain one as an InterpretedModNode.
        EXPECT_EQ (mod != nullptr, c.isMod);
        EXPECT_EQ (plain != nullptr, ! c.isMod);

        auto* wrapper = dynamic_cast<vantra::WrapperNode*> (node);
        ASSERT_NE (wrapper, nullptr);
        EXPECT_EQ ((bool) wrapper->extraComponentFunction, c.hasExtraComponent);

        // The holder is a member of both classes, so it is read through whichever cast succeeded.
        auto* holder = mod != nullptr ? mod->opaqueDataHolder.get() : plain->opaqueDataHolder.get();
        EXPECT_EQ (holder != nullptr, c.hasData);

        if (holder != nullptr)
        {
            EXPECT_NE (holder->getDisplayBuffer (0), nullptr);
            EXPECT_TRUE (node->getValueTree().getChildWithName ("ComplexData").isValid());
        }

        // Parameters from the compiled network's descriptions.
        EXPECT_EQ (node->getNumParameters(), c.isMod ? 0 : 1);
    }
}

TEST_F (ProjectFamily, APolyphonicNetworkGetsTheMonoItemBuiltPolyphonic)
{
    for (const bool polyphonic : { false, true })
    {
        auto network = makeNetwork (polyphonic);
        auto* node = dynamic_cast<vantra::InterpretedNode*> (create (*network, "Plain"));
        ASSERT_NE (node, nullptr);
        // The same id is created in both rounds, so only the network's own setting decides between
        // Scaler and PolyScaler.
        EXPECT_EQ (node->isPolyphonic(), polyphonic);
        EXPECT_TRUE (node->getOpaqueNode().hasPolyphonicVersion);
    }
}

TEST_F (ProjectFamily, OnceTheEditorsAreInstalledDataEntriesShowTheDataEditor)
{
    FrontendHostFactory::installEditorCreators();
    FrontendHostFactory::installEditorCreators();   // a second editor changes nothing

    auto network = makeNetwork (false);
    PooledUIUpdater updater;

    // dataEditor and handleOnly are never both true. The handle is either part of the data editor,
    // which is the dragger column, or the whole component, as for "Mod".
    struct Case { const char* id; bool dataEditor; bool dragger; bool handleOnly; };
    const Case cases[] = {
        { "Plain",      false, false, false },
        { "Mod",        false, false, true },
        { "Display",    true,  false, false },
        { "ModDisplay", true,  true,  false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* wrapper = dynamic_cast<vantra::WrapperNode*> (create (*network, c.id));
        ASSERT_NE (wrapper, nullptr);

        // The caller owns the created component, hence the unique_ptr. It may be null, in which
        // case both casts below give null too.
        std::unique_ptr<juce::Component> component (wrapper->createExtraComponent (&updater));
        auto* dataEditor = dynamic_cast<vantra::OpaqueNodeDataHolder::Editor*> (component.get());
        auto* handle = dynamic_cast<vantra::ModulationSourceBaseComponent*> (component.get());

        EXPECT_EQ (dataEditor != nullptr, c.dataEditor);
        EXPECT_EQ (handle != nullptr, c.handleOnly);

        if (dataEditor != nullptr)
        {
            // One display buffer: its editor, and the handle below for a modulation output.
            EXPECT_EQ (dataEditor->getNumDataEditors(), 1);
            EXPECT_EQ (dataEditor->getDragger() != nullptr, c.dragger);
        }

        if (handle != nullptr)
        {
            EXPECT_EQ (handle->getBounds(), juce::Rectangle<int> (0, 0, 256, 32));
        }

        // Holds for "Plain" alone: with neither data nor a modulation output, no component is made
        // at all.
        if (! c.dataEditor && ! c.handleOnly)
        {
            EXPECT_EQ (component, nullptr);
        }
    }
}

TEST_F (ProjectFamily, InstallingTheEditorsGivesTheCloneContainerItsToolbar)
{
    FrontendHostFactory::installEditorCreators();

    auto network = makeNetwork (false);
    // The clone container comes from the network itself and not from the project family, yet its
    // toolbar depends on the same installation.
    auto* clone = dynamic_cast<vantra::NodeContainer*> (network->createFromValueTree (true, wrapperTree ("container.clone", "clone")));
    ASSERT_NE (clone, nullptr);

    std::unique_ptr<juce::Component> toolbar (clone->createMacroToolbar());
    EXPECT_NE (dynamic_cast<vantra::CloneOptionComponent*> (toolbar.get()), nullptr);
}

TEST (ProjectFamilyLibrary, WithoutAStaticLibraryTheFamilyIsEmpty)
{
    // Neither a network nor a library is given: the constructor has to cope with both being null
    // and leave the lists empty.
    FrontendHostFactory none (nullptr, nullptr);
    FrontendHostFactory other (nullptr, std::make_unique<OtherLibrary>());

    EXPECT_TRUE (none.getMonoNodes().isEmpty());
    EXPECT_TRUE (other.getMonoNodes().isEmpty());
    // The family does not keep a library of a foreign kind, so callers of getLibrary() must expect
    // null.
    EXPECT_EQ (other.getLibrary(), nullptr);
}

TEST (ProjectFamilyLibrary, TheProductLibraryOffersTheNineNetworks)
{
    // Without a library argument the family uses the product's own one. The ids are compared with
    // the list the product's factory publishes, in the same order, so the test follows that list
    // when it changes.
    FrontendHostFactory product (nullptr);
    const auto& ids = project::Factory::getNetworkIds();

    ASSERT_EQ (product.getMonoNodes().size(), ids.size());

    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ (product.getMonoNodes()[i].id.toString(), ids[i]);
}

} // namespace kobu
