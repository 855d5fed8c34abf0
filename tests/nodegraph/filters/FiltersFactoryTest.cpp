// The "filters" family: its ids in order (the convolution node last, monophonic only), the form a network gets, the Mode parameter of each
// type, the filter data slot a new node adds to its tree, and ids the family does not have.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/filters/Factory.h"
#include "nodegraph/filters/FilterNodes.h"
#include "nodegraph/interpreted/InterpretedNode.h"
#include "nodegraph/network/DspNetwork.h"

#include <gtest/gtest.h>

namespace vantra::filters
{

juce::ValueTree filterNodeTree (const juce::String& path)
{
    // Every tree its own id: a network hands out the node it has for an id that is taken.
    static int counter = 0;
    // The counter goes up before it is used, so the first ID is node1 and no two calls in a run
    // share one.
    return juce::ValueTree ("Node", { { "ID", "node" + juce::String (++counter) }, { "FactoryPath", path } });
}

TEST (FiltersFactory, ListsTheTenIdsInOrder)
{
    // Declared before the network and the factory, so it is destroyed after both of them.
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network"), nullptr);
    Factory f (&network);

    EXPECT_EQ (f.getId(), juce::Identifier ("filters"));

    // The nine filter types in both lists, then the convolution node, monophonic only.
    const juce::StringArray filterTypes { "one_pole", "svf", "svf_eq", "biquad", "ladder", "ring_mod", "moog", "allpass", "linkwitzriley" };
    // A copy, so that adding the convolution node leaves filterTypes as the expected polyphonic
    // list.
    auto mono = filterTypes;
    mono.add ("convolution");

    // The node lists go in by address and are not copied; the expected names are copied into the
    // pairs. One loop then checks both lists, order included.
    for (const auto& [list, expected] : { std::pair { &f.getMonoNodes(), mono }, std::pair { &f.getPolyNodes(), filterTypes } })
    {
        juce::StringArray ids;

        for (const auto& item : *list)
            ids.add (item.id.toString());

        EXPECT_EQ (ids, expected);
    }
}

TEST (FiltersFactory, NetworksGetTheFormOfTheirVoiceCount)
{
    NodePropertyRegistry::ScopedReference registry;

    // A node is polyphonic only if the network is and the caller allows it. The three svf rows
    // show this: both flags give a polyphonic node, and dropping either one gives the monophonic
    // form.
    const struct { const char* path; bool polyNetwork, allowPoly, polyphonicNode; } cases[] = {
        { "filters.svf", true, true, true },
        { "filters.svf", false, true, false },
        { "filters.svf", true, false, false },
        { "filters.linkwitzriley", true, true, true },
        { "filters.one_pole", false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.path << (c.polyNetwork ? " in a polyphonic network" : "")
                                         << (c.allowPoly ? "" : ", one voice asked for"));

        // The voice setting is a constructor argument, so each case builds its own network.
        DspNetwork network (juce::ValueTree ("Network"), nullptr, c.polyNetwork);
        auto* node = network.createFromValueTree (c.allowPoly, filterNodeTree (c.path));

        ASSERT_NE (node, nullptr) << network.getLastCreationError();
        EXPECT_EQ (node->isPolyphonic(), c.polyphonicNode);
        EXPECT_EQ (node->getNodeDescription(), "A filter node");
        EXPECT_FALSE (node->isProcessingKobuEvent());
    }
}

TEST (FiltersFactory, ModeParameterFollowsTheTypesNames)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network"), nullptr);

    // The maximum is the index of the last name: six biquad names give 5. A type with a single
    // name has the range 0 to 1 with step 0 instead of an empty range from 0 to 0.
    const struct { const char* id; float max, step; juce::StringArray names; } cases[] = {
        { "one_pole", 1.0f, 1.0f, { "LP", "HP" } },
        { "svf", 4.0f, 1.0f, { "LP", "HP", "BP", "Notch", "Allpass" } },
        { "svf_eq", 4.0f, 1.0f, { "LowPass", "HighPass", "LowShelf", "HighShelf", "Peak" } },
        { "biquad", 5.0f, 1.0f, { "LowPass", "High Pass", "Low Shelf", "High Shelf", "Peak", "Reso Low" } },
        { "ladder", 1.0f, 0.0f, { "LP24" } },
        { "ring_mod", 1.0f, 0.0f, { "RingMod" } },
        { "moog", 2.0f, 1.0f, { "One Pole", "Two Poles", "Four Poles" } },
        { "allpass", 1.0f, 0.0f, { "All Pass" } },
        { "linkwitzriley", 2.0f, 1.0f, { "LP", "HP", "AP" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // All the nodes go into one network, which works because each tree brings its own ID.
        auto* node = network.createFromValueTree (false, filterNodeTree (juce::String ("filters.") + c.id));
        ASSERT_NE (node, nullptr);

        const auto parameters = node->createInternalParameterList();
        // This has to stop the test on a wrong count, because the access to index 4 below needs at
        // least five parameters.
        ASSERT_EQ (parameters.size(), 6);

        const auto& mode = parameters.getReference (4);
        EXPECT_EQ (mode.descriptor.getId(), juce::String ("Mode"));
        EXPECT_FLOAT_EQ (mode.descriptor.min, 0.0f);
        EXPECT_FLOAT_EQ (mode.descriptor.max, c.max);
        EXPECT_FLOAT_EQ (mode.descriptor.step, c.step);
        EXPECT_FLOAT_EQ (mode.descriptor.defaultValue, 0.0f);
        EXPECT_EQ (mode.valueNames, c.names);
    }
}

TEST (FiltersFactory, NewNodeAddsItsFilterSlotAndIsTheOwnObjectsOnlySource)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network"), nullptr);

    // A ValueTree is a handle to shared data, so what the network adds to the node's tree can be
    // read through this variable afterwards.
    auto tree = filterNodeTree ("filters.moog");
    auto* node = dynamic_cast<InterpretedNode*> (network.createFromValueTree (false, tree));
    ASSERT_NE (node, nullptr);

    const auto slot = tree.getChildWithName ("ComplexData").getChildWithName ("Filters").getChild (0);
    // A missing child anywhere in the chain above yields an invalid tree instead of a crash, and
    // this check catches it. The -1 checks could not pass by accident either, since a missing
    // property converts to 0.
    ASSERT_TRUE (slot.hasType ("Filter"));
    EXPECT_EQ ((int) slot["Index"], -1);
    EXPECT_EQ ((int) slot["EmbeddedData"], -1);

    // The static_cast checks nothing at run time, so the template arguments must name exactly the
    // object created: the moog subtype in its one-voice form, as polyphony was not allowed above.
    auto* object = static_cast<FilterNode<kobu::MoogFilterSubType, 1>*> (node->getObjectPtr());
    auto* filterData = object->getDataHolder().getInternalData();
    // The holder's current data is its own internal object, as no other source was assigned to it.
    EXPECT_EQ (object->getDataHolder().getCurrentData(), filterData);
    EXPECT_EQ (filterData->getNumFilters(), 1);
    EXPECT_EQ (node->extraComponentObjectOffset, object->getDataHolderOffset());
}

TEST (FiltersFactory, UnknownIdsCreateNothing)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network"), nullptr, true);

    // A known id with a letter too many, an empty id, and a known id with a suffix: a lookup that
    // matched only the beginning of a name would wrongly accept some of these.
    for (auto* path : { "filters.svff", "filters.", "filters.convolution_" })
    {
        EXPECT_EQ (network.createFromValueTree (true, filterNodeTree (path)), nullptr) << path;
        // Checked right after each attempt, so the message has to name this path and cannot be
        // left over from the one before.
        EXPECT_TRUE (network.getLastCreationError().contains (path)) << path;
    }
}

} // namespace vantra::filters
