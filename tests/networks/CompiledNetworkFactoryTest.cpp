// The factory of the product's compiled networks: its entries, the single-voice networks and
// the polyphonic placeholders it creates, and what those networks do through their opaque
// node.

#include "networks/compiled/Factory.h"
#include "placeholder/FrameModulationNetwork.h"
#include "placeholder/ParallelNetwork.h"
#include "placeholder/StereoGainNetwork.h"
#include "networks/compiled/WobbleNetwork.h"
#include "nodegraph/wrap/illegal_poly.h"
#include "nodegraph/wrap/node.h"

#include <gtest/gtest.h>

#include <vector>

namespace project::factory_tests
{

using vantra::OpaqueNode;

// Two channels of samples together with the pointer array that ProcessData needs. The data refers
// to this object's own memory, so the object has to outlive it and must not be copied, moved or
// resized between data() and the processing call.
struct Stereo
{
    explicit Stereo (int n, float l = 1.0f, float r = 1.0f) : left ((size_t) n, l), right ((size_t) n, r) {}

    // Fills the channel pointers anew on each call and returns a view, not a copy: what a network
    // writes through it is read back from left and right.
    vantra::ProcessData data()
    {
        pointers[0] = left.data();
        pointers[1] = right.data();
        vantra::ProcessData d;
        d.channels = pointers;
        d.numChannels = 2;
        d.numSamples = (int) left.size();
        return d;
    }

    std::vector<float> left, right;
    float* pointers[2];
};

class CompiledNetworkFactory : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so a test may destroy its factory, as the one
    // about outliving nodes does, without affecting the others.
    std::unique_ptr<vantra::dll::FactoryBase> factory = createStaticNetworkFactory();
};

TEST_F (CompiledNetworkFactory, ListsTheProductsIdsInOrder)
{
    // The position in this list is the index the other tests pass to initialiseNode: 0 is the
    // chorus and 8 is the Wobble. A reordering would make them examine a different network.
    const char* ids[] = { "Chorus", "Delay", "Filter", "Gate", "Reverb", "Saturation", "Tone", "Width", "Wobble" };

    ASSERT_EQ (factory->getNumEntries(), 9);

    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ (factory->getEntryId (i), ids[i]);
        EXPECT_EQ (factory->getEntryTag (i), -1);
        EXPECT_EQ (factory->getEntryFlag (i), 0);
        EXPECT_FALSE (factory->isModulationSource (i));

        for (int type = 0; type < 5; ++type)
            EXPECT_EQ (factory->getDataObjectCount (i, type), 0);
    }

    // 9 is the first index past the end, -1 lies before the start and 1000 is far outside. They
    // get neutral answers instead of an error, and the last error stays at code 0.
    for (const int outside : { 9, -1, 1000 })
    {
        EXPECT_EQ (factory->getEntryId (outside), "");
        EXPECT_EQ (factory->getEntryTag (outside), -1);
        EXPECT_EQ (factory->getDataObjectCount (outside, 0), 0);
        EXPECT_FALSE (factory->isModulationSource (outside));
    }

    EXPECT_EQ (factory->getLastError().code, 0);
}

TEST_F (CompiledNetworkFactory, PolyphonicRequestsGiveTheMonoChorusOrAPlaceholder)
{
    // Entry 0 is the exception: asked for a polyphonic node, it gives one that reports no
    // polyphonic version, has no placeholder text and can be prepared. The loop over the others
    // therefore starts at 1.
    OpaqueNode chorus;
    ASSERT_TRUE (factory->initialiseNode (&chorus, 0, true));
    EXPECT_FALSE (chorus.hasPolyphonicVersion);
    EXPECT_EQ (chorus.description, "");
    EXPECT_NO_THROW (chorus.prepare ({ 48000.0, 512, 2 }));

    for (int index = 1; index < 9; ++index)
    {
        SCOPED_TRACE (index);

        OpaqueNode mono;
        ASSERT_TRUE (factory->initialiseNode (&mono, index, false));
        EXPECT_TRUE (mono.hasPolyphonicVersion);
        EXPECT_NO_THROW (mono.prepare ({ 48000.0, 512, 2 }));

        OpaqueNode poly;
        ASSERT_TRUE (factory->initialiseNode (&poly, index, true));
        EXPECT_TRUE (poly.hasPolyphonicVersion);
        EXPECT_EQ (poly.description, "(not available in a poly network)");
        EXPECT_EQ (poly.numChannels, -1);
        // The placeholder still exposes as many parameters as the real network, although it cannot
        // be prepared.
        EXPECT_EQ (poly.getNumParameters(), mono.getNumParameters());

        // A try block instead of EXPECT_THROW, because the code and the text of the error are
        // compared as well. FAIL() is reached only when prepare returns normally.
        try
        {
            poly.prepare ({ 48000.0, 512, 2 });
            FAIL() << "the placeholder was prepared";
        }
        catch (const vantra::Error& e)
        {
            EXPECT_EQ (e.code, 15);
            EXPECT_EQ (e.toString(), "Can't use this node in a polyphonic network");
        }

        // It processes nothing.
        Stereo audio (16, 0.5f, 0.5f);
        // Processing is called on the node whose prepare has just thrown, and the samples must
        // keep their 0.5.
        auto d = audio.data();
        poly.process (d);
        EXPECT_EQ (audio.right.back(), 0.5f);
    }
}

TEST_F (CompiledNetworkFactory, ThePlaceholdersParametersReachTheNetworkInside)
{
    OpaqueNode poly;
    ASSERT_TRUE (factory->initialiseNode (&poly, 8, true));

    poly.setParameter (2, 5.0);     // the Wobble's LFO rate
    using Placeholder = vantra::wrap::illegal_poly<vantra::wrap::node<Wobble_impl::instance<1>>>;
    // The cast is unchecked, so the alias must name exactly the type the factory created for entry
    // 8. Each getObject() then peels off one wrapper: first illegal_poly, then node, leaving the
    // network itself.
    auto& network = static_cast<Placeholder*> (poly.getObjectPtr())->getObject().getObject();
    EXPECT_EQ (network.getOscillator().getFrequency(), 5.0);
}

TEST_F (CompiledNetworkFactory, AnIndexOutOfRangeLeavesTheNodeAlone)
{
    OpaqueNode node;
    ASSERT_TRUE (factory->initialiseNode (&node, 3, false));
    // The object pointer and the parameter count are noted before the refused calls. If a call
    // cleared or rebuilt the node before checking the index, one of them could change.
    auto* object = node.getObjectPtr();
    const int numParameters = node.getNumParameters();

    EXPECT_FALSE (factory->initialiseNode (&node, 9, false));
    EXPECT_FALSE (factory->initialiseNode (&node, -1, true));
    EXPECT_EQ (node.getObjectPtr(), object);
    EXPECT_EQ (node.getNumParameters(), numParameters);
}

TEST_F (CompiledNetworkFactory, NetworksAreFixedToTwoChannels)
{
    for (int index = 0; index < 9; ++index)
    {
        SCOPED_TRACE (index);
        OpaqueNode node;
        ASSERT_TRUE (factory->initialiseNode (&node, index, false));
        EXPECT_EQ (node.numChannels, 2);
        EXPECT_EQ (node.modulationProperties.numSlots, 0);

        try
        {
            // The last value is the channel count. One channel against the fixed two must raise
            // the error, with 1 as the actual and 2 as the expected number.
            node.prepare ({ 48000.0, 512, 1 });
            FAIL() << "prepared with one channel";
        }
        catch (const vantra::Error& e)
        {
            EXPECT_EQ (e.code, vantra::Error::ChannelCountDiffers);
            EXPECT_EQ (e.actual, 1);
            EXPECT_EQ (e.expected, 2);
            EXPECT_EQ (e.toString(), "**Channel amount mismatch**:  \n`1` (expected: `2`)");
        }

        // A one-sample frame would be read as two: the call is refused.
        node.prepare ({ 48000.0, 512, 2 });
        node.reset();
        // A value that must come back untouched: a frame of one sample does not fit a network of
        // two channels.
        vantra::span<1> mono { 3.0f };
        node.processFrame (mono);
        EXPECT_EQ (mono[0], 3.0f);
    }
}

// One expected parameter record. The floats are compared for exact equality, so a value has to be
// written as the literal that yields the same float as the descriptor.
struct ExpectedDescriptor { int index; const char* id; float min, max, def, step; uint8_t mode; const char* page; };

void expectDescriptor (const OpaqueNode& node, const ExpectedDescriptor& e)
{
    SCOPED_TRACE (e.id);
    // A failed ASSERT leaves only this helper, not the test that called it. It stands before the
    // list access so that a missing parameter is reported instead of being read past the end.
    ASSERT_LT (e.index, node.getNumParameters());

    const auto& p = node.getParameterList()[e.index];
    EXPECT_EQ (p.descriptor.index, e.index);
    EXPECT_EQ (p.descriptor.getId(), e.id);
    EXPECT_EQ (p.descriptor.min, e.min);
    EXPECT_EQ (p.descriptor.max, e.max);
    EXPECT_EQ (p.descriptor.defaultValue, e.def);
    EXPECT_EQ (p.descriptor.step, e.step);
    EXPECT_EQ (p.descriptor.textConverterMode, e.mode);
    EXPECT_EQ (p.descriptor.getPage(), e.page);
    EXPECT_NE (p.setter, nullptr);
}

TEST_F (CompiledNetworkFactory, ParametersComeFromTheDescriptorStreams)
{
    // Pairs a factory entry with one of its parameters. For example { 8, { 2, "Wobble", ... } }
    // creates entry 8 and looks at its parameter 2, which has the range 0 to 20 and the default
    // 0.7.
    struct Expected { int entry; ExpectedDescriptor descriptor; };

    const Expected expected[] =
    {
        { 0, { 0, "Mix", 0.0f, 1.0f, 0.0f, 0.0f, 0, "" } },
        { 1, { 2, "FB", 0.0f, 1.0f, 0.52f, 0.01f, 0, "" } },
        { 8, { 0, "ShiftAmount", 0.0f, 1.0f, 0.4859168827533722f, 0.0f, 0, "" } },
        { 8, { 2, "Wobble", 0.0f, 20.0f, 0.7f, 0.01f, 0, "" } },
    };

    for (const auto& e : expected)
    {
        OpaqueNode node;
        ASSERT_TRUE (factory->initialiseNode (&node, e.entry, false));
        expectDescriptor (node, e.descriptor);
    }
}

TEST (CompiledPlaceholderNetworks, ParametersComeFromTheDescriptorStreams)
{
    OpaqueNode gain;
    // Created directly in the node, without a factory: these networks are not among the product's
    // entries, and the parameter list is filled by create alone.
    gain.create<vantra::wrap::node<placeholder::StereoGainNetwork<1>>>();
    expectDescriptor (gain, { 0, "Gain", 0.0f, 2.0f, 1.0f, 0.0f, 0, "" });

    OpaqueNode parallel;
    parallel.create<vantra::wrap::node<placeholder::ParallelNetwork<1>::Instance>>();
    expectDescriptor (parallel, { 0, "Balance", 0.0f, 1.0f, 0.5f, 0.0f, 0, "Mix" });
    expectDescriptor (parallel, { 1, "Level", 0.0f, 1.0f, 1.0f, 0.01f, 5, "" });
}

/** The parallel network with a damaged descriptor stream, records in this order:
    - index 0 "Balance", presence byte 0x11 with page "Mix" and sub group "Pair", mode 5,
      0 ... 1, default 0.25, step 0.01;
    - index 1 with a name of 32 bytes (one too many);
    - index 2 "Extra", beyond the network's two parameters;
    - index -1 "Negative".
*/
struct DamagedDescriptorNetwork : public placeholder::ParallelNetwork<1>::Instance
{
    // The wrapper reads this array through the derived type, while the processing and the two
    // parameters are inherited from the parallel network. That is how a damaged stream meets
    // working code.
    static constexpr int32_t parameterDescriptors[] =
    {
        0x055c, 0x0000, 0x0000, 0x6142, 0x616c, 0x636e, 0x0065, 0x4d11, 0x7869, 0x5000,
        0x6961, 0x0072, 0x0000, 0x0000, 0x0000, 0x3f80, 0x0000, 0x3e80, 0x0000, 0x3f80,
        0xd70a, 0x3c23, 0x005c, 0x0001, 0x0000, 0x4c4c, 0x4c4c, 0x4c4c, 0x4c4c, 0x4c4c,
        0x4c4c, 0x4c4c, 0x4c4c, 0x4c4c, 0x4c4c, 0x4c4c, 0x4c4c, 0x4c4c, 0x4c4c, 0x4c4c,
        0x4c4c, 0x0000, 0x0000, 0x0000, 0x0000, 0x3f80, 0x0000, 0x3f00, 0x0000, 0x3f80,
        0x0000, 0x0000, 0x005c, 0x0002, 0x0000, 0x7845, 0x7274, 0x0061, 0x0000, 0x0000,
        0x0000, 0x8000, 0x003f, 0x0000, 0x003f, 0x8000, 0x003f, 0x0000, 0x5c00, 0xff00,
        0xffff, 0x4eff, 0x6765, 0x7461, 0x7669, 0x0065, 0x0000, 0x0000, 0x0000, 0x8000,
        0x003f, 0x0000, 0x003f, 0x8000, 0x003f, 0x0000, 0x0000,
    };
};

TEST (CompiledPlaceholderNetworks, DamagedDescriptorsLeaveTheirParameterUnnamedAndForeignIndicesAreIgnored)
{
    OpaqueNode node;
    node.create<vantra::wrap::node<DamagedDescriptorNetwork>>();
    // The stream holds four records, yet the list must have two entries: its length follows the
    // network's parameters and not the number of records.
    ASSERT_EQ (node.getNumParameters(), 2) << "one record per parameter of the network";

    // Searches by name because the index cannot identify every record here: the unnamed one keeps
    // -1. The result points into the node's own list and is null when no name matches.
    const auto findRecord = [&] (const juce::String& id) -> const vantra::parameter::Definition*
    {
        for (const auto& p : node.getParameterList())
            if (p.descriptor.getId() == id)
                return &p;

        return nullptr;
    };

    // The full set of names the node may show. The record with the oversized name contributes
    // nothing, so its parameter appears under the default name with index -1, default 0 and step
    // 0.
    const struct
    {
        const char* id;
        int index;
        const char* page;
        const char* subGroup;
        float def, step;
        uint8_t mode;
    } expected[] = {
        // Two texts after the name, the numbers after the second one.
        { "Balance", 0, "Mix", "Pair", 0.25f, 0.01f, 5 },
        // The record of the parameter whose name did not fit keeps its defaults.
        { "plainUnNamed", -1, "", "", 0.0f, 0.0f, 0 },
    };

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.id);
        const auto* p = findRecord (e.id);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->descriptor.index, e.index);
        EXPECT_TRUE (p->descriptor.idValid);
        EXPECT_EQ (p->descriptor.getPage(), e.page);
        EXPECT_EQ (p->descriptor.getSubGroup(), e.subGroup);
        EXPECT_EQ (p->descriptor.min, 0.0f);
        EXPECT_EQ (p->descriptor.max, 1.0f);
        EXPECT_EQ (p->descriptor.defaultValue, e.def);
        EXPECT_EQ (p->descriptor.skew, 1.0f);
        EXPECT_EQ (p->descriptor.step, e.step);
        EXPECT_EQ (p->descriptor.textConverterMode, e.mode);
        EXPECT_NE (p->setter, nullptr);
    }

    // Neither the two records with foreign indices nor the name of 32 letters may surface under
    // their own names.
    for (const auto* foreign : { "Extra", "Negative", "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL" })
        EXPECT_EQ (findRecord (foreign), nullptr) << foreign;

    // Each record still drives its own parameter: the unnamed one is the Level.
    node.prepare ({ 48000.0, 64, 2 });
    node.reset();
    // The setters are called through the records, not by index, to show that a record without a
    // name is still tied to the right parameter.
    findRecord ("Balance")->callSetter (0.25);
    findRecord ("plainUnNamed")->callSetter (0.5);

    Stereo audio (64, 2.0f, 2.0f);
    auto d = audio.data();
    node.process (d);
    // Left is 2.0 * 0.5 = 1.0, and right is scaled by 1 - 0.25 as well: 2.0 * 0.5 * 0.75 = 0.75.
    // With the two setters exchanged, the level would be 0.25 and left would end at 0.5.
    EXPECT_FLOAT_EQ (audio.left.back(), 1.0f);
    EXPECT_FLOAT_EQ (audio.right.back(), 0.75f);
}

TEST (CompiledPlaceholderNetworks, AParallelNetworkProcessesThroughItsOpaqueNode)
{
    OpaqueNode node;
    node.create<vantra::wrap::node<placeholder::ParallelNetwork<1>::Instance>>();
    node.prepare ({ 48000.0, 64, 2 });
    node.reset();
    node.setParameter (0, 0.25);   // Balance
    node.setParameter (1, 0.5);    // Level

    // Longer than the prepared block and not a multiple of the sub-block.
    Stereo audio (100, 2.0f, 2.0f);
    auto d = audio.data();
    node.process (d);

    // Checks all 100 samples, so the 36 beyond the prepared 64 must be processed with the same
    // gains as the rest.
    for (size_t i = 0; i < 100; ++i)
    {
        ASSERT_FLOAT_EQ (audio.left[i], 1.0f) << i;
        ASSERT_FLOAT_EQ (audio.right[i], 0.75f) << i;
    }

    // The frame path has to agree with the block path: 4.0 * 0.5 = 2.0 on the left, and 4.0 * 0.5
    // * 0.75 = 1.5 on the right.
    vantra::span<2> frame { 4.0f, 4.0f };
    node.processFrame (frame);
    EXPECT_FLOAT_EQ (frame[0], 2.0f);
    EXPECT_FLOAT_EQ (frame[1], 1.5f);
}

TEST_F (CompiledNetworkFactory, AFrameNetworkModulatesSampleBySample)
{
    OpaqueNode node;
    node.create<vantra::wrap::node<placeholder::FrameModulationNetwork<1>::Instance>>();
    EXPECT_TRUE (node.hasTail);
    node.prepare ({ 48000.0, 16, 2 });
    node.reset();
    node.setParameter (0, 0.1);    // Rate
    node.setParameter (1, 0.5);    // Depth

    // The samples default to 1.0, so the output equals the gain that the modulation applies.
    Stereo audio (4);
    auto d = audio.data();
    node.process (d);

    for (size_t i = 0; i < 4; ++i)
    {
        // The modulation grows by the rate with each sample and is scaled by the depth: 0.1 * 1 *
        // 0.5 = 0.05 for the first sample and 0.1 * 4 * 0.5 = 0.2 for the fourth. A value held for
        // the whole block would give four equal samples.
        EXPECT_NEAR (audio.left[i], 0.1 * (double) (i + 1) * 0.5, 1.0e-6) << i;
        EXPECT_EQ (audio.left[i], audio.right[i]);
    }
}

TEST_F (CompiledNetworkFactory, NodesOutliveTheirFactory)
{
    OpaqueNode node;
    ASSERT_TRUE (factory->initialiseNode (&node, 0, false));
    // The factory goes before the node is prepared, so preparing, setting a parameter, processing
    // and finally destroying the node must all work without it.
    factory.reset();

    // The chorus, mixed dry.
    node.prepare ({ 48000.0, 8, 2 });
    node.reset();
    // Parameter 0 is the chorus's "Mix"; at 0 the input has to come through unchanged, within a
    // small tolerance.
    node.setParameter (0, 0.0);
    Stereo audio (8, 0.25f, 0.5f);
    auto d = audio.data();
    node.process (d);
    EXPECT_NEAR (audio.left[7], 0.25f, 1.0e-6f);
    EXPECT_NEAR (audio.right[7], 0.5f, 1.0e-6f);
}

} // namespace project::factory_tests
