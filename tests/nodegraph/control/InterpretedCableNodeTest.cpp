// The cable node around a control object: creation through its creator (flags, parameters,
// initialisation, output), prepare (object first, errors kept on the node), the reset that does
// nothing, and frames of either width reaching the object.

#include "ControlTestHelpers.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/pimpl/no_mod_normalisation.h"
#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/control/pimpl/parameter_node_base.h"
#include "nodegraph/core/Error.h"
#include "nodegraph/interpreted/InterpretedCableNode.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <gtest/gtest.h>

namespace vantra
{

using namespace controltest;

namespace cable_node_test
{

/** Counts what reaches it; its prepare throws when asked to. */
struct Probe : public mothernode,
               public control::pimpl::parameter_node_base<parameter::dynamic_base_holder>
{
    Probe() : parameter_node_base ("probe") {}

    static juce::String getDescription()                { return "probes"; }

    void prepare (PrepareSpecs)
    {
        // Counted before the throw, so a prepare that fails still counts as a call that reached
        // the object.
        ++numPrepares;

        if (shouldThrow)
            Error::throwError (Error::ChannelCountDiffers, 2, 1);
    }

    void reset() noexcept                               { ++numResets; }

    template <typename PD>
    void process (PD&) noexcept                         { ++numBlocks; }

    template <typename FD>
    void processFrame (FD& f) noexcept                  { ++numFrames; frameSize = (int) f.size(); }

    // The owner arrives as a bare address. A void pointer carries no type, so a comparison with it
    // must first cast the node to the same base that was passed in, here ObjectWithValueTree;
    // another base of the node may lie at a different address.
    void initialise (void* owner)                       { initialisedWith = owner; }

    // Doubles the value, so a test can tell what the object sent from what was set: 0.5 goes in
    // and 1.0 comes out.
    template <int P>
    void setParameter (double v)                        { p.call (v * 2.0); }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<Probe> b (*this, list);
        // The last argument is the default. With the doubling in setParameter, applying 0.25 shows
        // up in a recorder as 0.5.
        b.add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.25f);
    }

    // Static, so a test can set it without holding the object, and shared by all probes. Its value
    // would outlive a test, which is why the fixture clears it both before and after.
    static inline bool shouldThrow = false;
    int numPrepares = 0, numResets = 0, numBlocks = 0, numFrames = 0, frameSize = 0;
    void* initialisedWith = nullptr;
};

// Inherits the parameter and output of Probe and adds the property for raw values. That property
// is registered under the id given here, "raw_probe", while the Probe base goes on using "probe".
struct RawProbe : public Probe, public control::pimpl::no_mod_normalisation
{
    RawProbe() : no_mod_normalisation ("raw_probe", { "Value" }) {}
};

// Declares no createParameters of its own, so creating a node from it covers the case of an object
// without parameters. Both bases get the same id, under which the test then looks up the property.
struct Bare : public mothernode,
              public control::pimpl::no_processing,
              public control::pimpl::parameter_node_base<parameter::dynamic_base_holder>
{
    Bare() : no_processing ("bare"), parameter_node_base ("bare") {}
};

struct CableNodes : public ::testing::Test
{
    CableNodes()            { network.setNumChannels (2); Probe::shouldThrow = false; }
    ~CableNodes() override  { Probe::shouldThrow = false; }

    // Gives the caller ownership of a node that works on the fixture's network, so it must be
    // destroyed before the fixture is. The path is "test.probe" for whatever T is passed: the
    // object's type comes from the template argument alone.
    template <typename T>
    std::unique_ptr<InterpretedCableNode> create()
    {
        juce::ValueTree tree ("Node", { { "ID", "p" }, { "FactoryPath", "test.probe" } });
        return std::unique_ptr<InterpretedCableNode> (static_cast<InterpretedCableNode*> (InterpretedCableNode::createNode<T> (&network, tree)));
    }

    // The cast checks nothing at run time, so call this just for nodes made with create<Probe>().
    static Probe& probe (InterpretedCableNode& n)       { return *static_cast<Probe*> (n.getObjectPtr()); }

    // Declared before the network, so it is constructed first and destroyed last: the registry
    // reference is held for the whole life of the network.
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network { juce::ValueTree ("Network"), nullptr };
};

} // namespace cable_node_test

using namespace cable_node_test;

TEST_F (CableNodes, CreationFillsFlagsParametersAndOutput)
{
    auto n = create<Probe>();

    EXPECT_EQ (n->getNodeDescription(), "probes");
    EXPECT_TRUE (n->isNormalisedModulation());
    EXPECT_FALSE (n->isPolyphonic());
    EXPECT_EQ (n->getOpaqueNode().numChannels, -1);
    EXPECT_EQ (probe (*n).initialisedWith, static_cast<ObjectWithValueTree*> (n.get()));
    ASSERT_EQ (n->getNumParameters(), 1);
    EXPECT_EQ (n->getParameterHolder(), &probe (*n).getParameter());
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("probe", "IsControlNode"));

    // The parameter's value reaches the object, which sends through its output.
    ValueRecorder recorder;
    // Connected after creation, so the list below holds just what the change to 0.5 sends.
    recorder.connect (*n->getParameterHolder());
    n->getParameterTree (0).setProperty ("Value", 0.5, nullptr);
    EXPECT_EQ (recorder.get(), (std::vector<double> { 1.0 }));

    // The node is a temporary and is gone by the next line; the registered property stays, because
    // the fixture holds the registry.
    EXPECT_FALSE (create<RawProbe>()->isNormalisedModulation());
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("raw_probe", "UseUnnormalisedModulation"));
}

TEST_F (CableNodes, ObjectWithoutParametersGivesAnEmptyList)
{
    auto n = create<Bare>();
    EXPECT_EQ (n->getNumParameters(), 0);
    EXPECT_TRUE (n->createInternalParameterList().isEmpty());
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("bare", "OutsideSignalPath"));
}

TEST_F (CableNodes, PrepareRunsTheObjectThenAppliesTheParameters)
{
    auto n = create<Probe>();
    ValueRecorder recorder;
    // Connected before prepare, because the value sent while preparing is what the test looks for.
    recorder.connect (*n->getParameterHolder());

    n->prepare ({ 44100.0, 512, 2, nullptr });
    EXPECT_EQ (probe (*n).numPrepares, 1);
    EXPECT_EQ (probe (*n).numResets, 1);
    EXPECT_TRUE (n->isPrepared());
    EXPECT_EQ (recorder.get(), (std::vector<double> { 0.5 }));      // the default, applied again

    // The node's own reset does nothing.
    n->reset();
    EXPECT_EQ (probe (*n).numResets, 1);
}

TEST_F (CableNodes, PrepareErrorStaysOnTheNodeAndSkipsTheRest)
{
    auto n = create<Probe>();
    ValueRecorder recorder;
    recorder.connect (*n->getParameterHolder());
    Probe::shouldThrow = true;

    // The exception does not leave this call. It ends up as one error in the network's list for
    // this node, and the steps after the object's prepare are left out: no reset, no prepared
    // state, no parameter value sent.
    n->prepare ({ 44100.0, 512, 2, nullptr });

    EXPECT_EQ (probe (*n).numResets, 0);
    EXPECT_FALSE (n->isPrepared());
    EXPECT_EQ (recorder.numValues, 0);
    EXPECT_EQ (network.getErrors (n.get()).size(), 1);

    // The next prepare clears the error first.
    Probe::shouldThrow = false;
    n->prepare ({ 44100.0, 512, 2, nullptr });
    EXPECT_TRUE (network.getErrors (n.get()).isEmpty());
    EXPECT_TRUE (n->isPrepared());
}

TEST_F (CableNodes, BlocksAndFramesOfEitherWidthReachTheObject)
{
    auto n = create<Probe>();
    ProcessData d;
    n->process (d);

    span<1> mono { 0.0f };
    span<2> stereo { 0.0f, 0.0f };
    n->processMonoFrame (mono);
    n->processStereoFrame (stereo);

    EXPECT_EQ (probe (*n).numBlocks, 1);
    EXPECT_EQ (probe (*n).numFrames, 2);
    EXPECT_EQ (probe (*n).frameSize, 1);
}

} // namespace vantra
