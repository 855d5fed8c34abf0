// A global cable as the runtime source of compiled networks: its connection reaches the cable
// nodes inside a network's containers (those of its id only), each node starts from the cable's
// present value and data, then plays every value and data block the cable carries and sends its
// own "Value" into the cable; a node that is disconnected or destroyed hears nothing more. The
// cable's hash is that of its id's code points.

#include "nodegraph/container/chain.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/parameter/empty.h"
#include "nodegraph/parameter/plain.h"
#include "nodegraph/routing/CableRuntimeTarget.h"
#include "nodegraph/routing/CableTargetIcons.h"
#include "nodegraph/routing/global_cable.h"
#include "nodegraph/wrap/fix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace vantra::routing
{

namespace
{
    /** Keeps what its cable node sent it. */
    struct Probe
    {
        void prepare (PrepareSpecs) {}
        void reset() noexcept {}
        template <typename PD> void process (PD&) noexcept {}
        template <typename FD> void processFrame (FD&) noexcept {}

        template <int P>
        void setParameter (double v) noexcept       { values.push_back (v); }

        std::vector<double> values;
    };

    using DepthCable = global_cable<hashCableId ("Depth"), parameter::plain<Probe, 0>>;
    using RateCable = global_cable<hashCableId ("Rate"), parameter::plain<Probe, 0>>;

    /** Two cable nodes below the root, one of them inside a wrapper, each driving its probe. */
    struct TwoCables : public container::chain<parameter::empty, wrap::fix<2, Probe>, Probe, wrap::fix<2, DepthCable>, RateCable>
    {
        TwoCables()
        {
            depth().getParameter().connect (depthProbe());
            rate().getParameter().connect (rateProbe());
        }

        Probe& depthProbe()             { return this->template get<0>().getObject(); }
        Probe& rateProbe()              { return this->template get<1>(); }
        DepthCable& depth()             { return this->template get<2>().getObject(); }
        RateCable& rate()               { return this->template get<3>(); }
    };

    /** Another target of the cable, as a script's cable callback is. */
    struct Listener : public GlobalRoutingManager::CableTargetBase
    {
        juce::String getTargetId() const override   { return "Listener"; }
        void sendValue (double v) override          { values.push_back (v); }
        void sendData (const void*, size_t n) override { dataSizes.push_back (n); }

        std::vector<double> values;
        std::vector<size_t> dataSizes;
    };

    TwoCables& networkOf (OpaqueNode& n)           { return *static_cast<TwoCables*> (n.getObjectPtr()); }
} // namespace

TEST (CableRuntimeTarget, TheHashIsTheSumOverTheCodePointsOfTheId)
{
    EXPECT_EQ (GlobalRoutingManager::Cable::getRuntimeHash ("ab"), 31 * 97 + 98);
    EXPECT_EQ (GlobalRoutingManager::Cable::getRuntimeHash ("Depth"), hashCableId ("Depth"));

    // A code point counts once, not each byte of its UTF-8 form.
    EXPECT_EQ (GlobalRoutingManager::Cable::getRuntimeHash (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9"))), 233);
    EXPECT_EQ (GlobalRoutingManager::Cable::getRuntimeHash ({}), 0);

    GlobalRoutingManager::Cable cable ("Depth");
    EXPECT_EQ (cable.getRuntimeHash(), hashCableId ("Depth"));
    EXPECT_EQ (cable.getType(), DepthCable::runtimeKind);
}

TEST (CableRuntimeTarget, TheConnectionReachesTheNodesOfItsIdInsideTheContainers)
{
    GlobalRoutingManager::Cable depth ("Depth"), rate ("Rate"), other ("Other");
    OpaqueNode node;
    node.create<TwoCables>();
    ASSERT_TRUE (node.hasRuntimeTargets());

    for (auto* c : { &depth, &rate, &other })
        node.connectToRuntimeTarget (true, c->createConnection());

    ASSERT_NE (depth.getRuntimeTarget(), nullptr);
    EXPECT_EQ (depth.getRuntimeTarget()->getNumTypedTargets(), 1);
    EXPECT_TRUE (depth.getRuntimeTarget()->containsTypedTarget (&networkOf (node).depth()));
    EXPECT_EQ (depth.getRuntimeTarget()->getTargetId(), "RuntimeTargets (1)");
    EXPECT_EQ (depth.getRuntimeTarget()->getTargetIcon().toString(), CableTargetIcons::runtimeTarget().toString())
        << "the lists of the cable's targets show the compiled networks' end as a chip";
    EXPECT_TRUE (rate.getRuntimeTarget()->containsTypedTarget (&networkOf (node).rate()));

    // A cable that no node follows made no runtime target of its own.
    EXPECT_EQ (other.getRuntimeTarget(), nullptr);

    depth.sendValue (nullptr, 0.25);
    rate.sendValue (nullptr, 1.7);

    // Each node started from its cable's value (0 before any send).
    EXPECT_EQ (networkOf (node).depthProbe().values, std::vector<double> ({ 0.0, 0.25 }));
    EXPECT_EQ (networkOf (node).rateProbe().values, std::vector<double> ({ 0.0, 1.0 }));

    // A second connect from the same cable changes nothing.
    node.connectToRuntimeTarget (true, depth.createConnection());
    EXPECT_EQ (depth.getRuntimeTarget()->getNumTypedTargets(), 1);
}

TEST (CableRuntimeTarget, TheNodeSendsItsValueToEveryTargetOfTheCable)
{
    GlobalRoutingManager::Cable cable ("Depth");
    Listener listener;
    cable.addTarget (&listener);

    OpaqueNode node;
    node.create<TwoCables>();

    // Before it is connected the node's value goes nowhere.
    networkOf (node).depth().setParameter<0> (0.1);
    EXPECT_EQ (cable.getValue(), 0.0);

    node.connectToRuntimeTarget (true, cable.createConnection());
    networkOf (node).depth().setParameter<0> (0.4);

    EXPECT_EQ (cable.getValue(), 0.4);
    EXPECT_EQ (listener.values.back(), 0.4);

    // The sending node hears its own value too (after the cable's value it joined with).
    EXPECT_EQ (networkOf (node).depthProbe().values, std::vector<double> ({ 0.0, 0.4 }));
    EXPECT_EQ (networkOf (node).depth().getLastValue(), 0.4);

    cable.removeTarget (&listener);
}

TEST (CableRuntimeTarget, ANewNodeStartsFromTheStoredValueAndDataAndGetsEveryLaterSend)
{
    // What was sent before any node followed the cable (a script's onInit, say).
    GlobalRoutingManager::Cable cable ("Depth");
    const char bytes[] = "abc";
    cable.sendData (bytes, 3);
    cable.sendValue (nullptr, 0.25);

    struct DataNode : public global_cable<hashCableId ("Depth"), parameter::plain<Probe, 0>>
    {
        void onData (const void*, size_t n) override   { sizes.push_back (n); }
        std::vector<size_t> sizes;
    } dataNode;

    Probe probe;
    dataNode.getParameter().connect (probe);

    dataNode.getRuntimeTarget()->handleConnectionMessage (true, cable.createConnection());
    EXPECT_EQ (dataNode.sizes, std::vector<size_t> ({ 3 }));
    EXPECT_EQ (probe.values, std::vector<double> ({ 0.25 }));
    EXPECT_EQ (dataNode.getLastValue(), 0.25);

    cable.sendData (bytes, 2);
    cable.sendValue (nullptr, 0.5);
    EXPECT_EQ (dataNode.sizes, std::vector<size_t> ({ 3, 2 }));
    EXPECT_EQ (probe.values, std::vector<double> ({ 0.25, 0.5 }));

    // A second node joins with the value the cable holds now.
    Probe secondProbe;
    DataNode second;
    second.getParameter().connect (secondProbe);
    second.getRuntimeTarget()->handleConnectionMessage (true, cable.createConnection());
    EXPECT_EQ (secondProbe.values, std::vector<double> ({ 0.5 }));
    second.getRuntimeTarget()->handleConnectionMessage (false, cable.createConnection());

    dataNode.getRuntimeTarget()->handleConnectionMessage (false, cable.createConnection());
}

TEST (CableRuntimeTarget, ADisconnectedOrDestroyedNodeHearsNothingMore)
{
    GlobalRoutingManager::Cable cable ("Depth");

    {
        OpaqueNode node;
        node.create<TwoCables>();
        node.connectToRuntimeTarget (true, cable.createConnection());
        cable.sendValue (nullptr, 0.5);

        node.connectToRuntimeTarget (false, cable.createConnection());
        EXPECT_EQ (cable.getRuntimeTarget()->getNumTypedTargets(), 0);
        EXPECT_EQ (cable.getRuntimeTarget()->getTargetId(), "RuntimeTargets (0)");

        cable.sendValue (nullptr, 0.75);
        EXPECT_EQ (networkOf (node).depthProbe().values, std::vector<double> ({ 0.0, 0.5 }));

        // Joined again, it takes up the value that it missed.
        node.connectToRuntimeTarget (true, cable.createConnection());
        EXPECT_EQ (cable.getRuntimeTarget()->getNumTypedTargets(), 1);
        EXPECT_EQ (networkOf (node).depthProbe().values, std::vector<double> ({ 0.0, 0.5, 0.75 }));
    }

    // The node left the cable when it was destroyed.
    EXPECT_EQ (cable.getRuntimeTarget()->getNumTypedTargets(), 0);
    cable.sendValue (nullptr, 0.3);
}

TEST (CableRuntimeTarget, ANetworkWithoutCableNodesTakesNoMessage)
{
    struct Plain : public container::chain<parameter::empty, wrap::fix<2, Probe>> {};

    OpaqueNode node;
    node.create<Plain>();
    EXPECT_FALSE (node.hasRuntimeTargets());

    GlobalRoutingManager::Cable cable ("Depth");
    node.connectToRuntimeTarget (true, cable.createConnection());
    EXPECT_EQ (cable.getRuntimeTarget(), nullptr);
}

} // namespace vantra::routing
