// Networks hosted by modules of the tree follow the global modulator container: a node that is
// a runtime target of its kind ("global_mod", "global_mod_gate") joins the container's runtime
// source when the network creates it, reads the container's modulators and leaves the source
// when it goes, also with the module that hosts it.

#include "GlobalModulationTestHelpers.h"

#include "core/effects/EffectProcessorChain.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/global_mod.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/dll/StaticLibraryHostFactory.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "scripting/processors/ScriptEffects.h"

namespace kobu::test
{

namespace
{
    /** Compiled networks for a compiled-network host: a global modulation pickup as the whole
        network, and one that follows no source.
    */
    class GlobalPickupNetworkFactory : public vantra::dll::StaticLibraryHostFactory
    {
    public:
        GlobalPickupNetworkFactory()
        {
            registerNode<vantra::core::global_mod<1>> ("Pickup");
            registerNode<vantra::core::global_mod<1>> ("OtherPickup");
        }
    };
} // namespace

class GlobalModulationNetworkTest : public GlobalModulationTest
{
protected:
    static runtime_target::target_base* getTarget (vantra::NodeBase* node)
    {
        auto* mod = dynamic_cast<vantra::InterpretedModNode*> (node);
        return mod != nullptr ? mod->getOpaqueNode().getRuntimeTarget() : nullptr;
    }

    vantra::NodePropertyRegistry::ScopedReference registry;
};

TEST_F (GlobalModulationNetworkTest, HostedNodesJoinTheContainersSourceAndLeaveItWithTheirHost)
{
    auto* container = addContainer();
    auto& source = container->getRuntimeSource();

    auto* fx = new JavascriptMasterEffect (&mc, "Script FX");
    root->getEffectChain()->getHandler()->add (fx, nullptr);
    root->prepareToPlay (48000.0, numSamples);

    auto* network = fx->getOrCreate ("mods");
    ASSERT_NE (network, nullptr);

    struct Case { const char* path; const char* id; };
    const Case cases[] = { { "core.global_mod", "lfo" }, { "envelope.global_mod_gate", "gate" } };

    for (const auto& c : cases)
    {
        auto* node = network->createAndAdd (c.path, c.id, juce::var ("mods"));
        ASSERT_NE (node, nullptr) << c.path << ": " << network->getLastCreationError();

        auto* target = getTarget (node);
        ASSERT_NE (target, nullptr) << c.path;
        EXPECT_TRUE (target->isConnected()) << c.path;
        EXPECT_EQ (target->getCurrentConnection().source, &source) << c.path;
    }

    EXPECT_EQ (source.getNumConnectedTargets(), 2);

    // The modulation node reads the container's LFO (slot 0) of the block just rendered.
    renderBlock();
    auto* lfoNode = dynamic_cast<vantra::core::global_mod<1>*> (getTarget (network->getNodeWithId ("lfo")));
    ASSERT_NE (lfoNode, nullptr);

    auto* lfo = ProcessorHelpers::getFirstProcessorWithId (container, "LFO");
    const auto reading = lfoNode->getSignalSource().read (0, nullptr, false);
    EXPECT_EQ (reading.kind, 2);
    EXPECT_EQ (reading.data, container->getTimeVariantData (lfo)->getValues());

    // A node deleted with its network leaves the source; so do the rest with their host, which
    // must leave no pointer to a deleted target behind.
    network->deleteIfUnused ("gate");
    root->getEffectChain()->getHandler()->remove (fx);
    EXPECT_EQ (source.getNumConnectedTargets(), 0);

    // The table is resent to nobody once the container's data changes.
    container->getModulatorChain()->getHandler()->remove (lfo);
    renderBlock();
}

TEST_F (GlobalModulationNetworkTest, ANodeMadeWithoutAContainerStaysUnconnected)
{
    auto* fx = new JavascriptMasterEffect (&mc, "Script FX");
    root->getEffectChain()->getHandler()->add (fx, nullptr);

    auto* network = fx->getOrCreate ("mods");
    ASSERT_NE (network, nullptr);
    auto* node = network->createAndAdd ("core.global_mod", "lfo", juce::var ("mods"));
    ASSERT_NE (node, nullptr);

    auto* target = getTarget (node);
    ASSERT_NE (target, nullptr);
    EXPECT_FALSE (target->isConnected());

    // A container added later reaches the node when the host passes the change on.
    auto* container = addContainer();
    fx->sendRuntimeTargetChange (true);
    EXPECT_TRUE (target->isConnected());
    EXPECT_EQ (container->getRuntimeSource().getNumConnectedTargets(), 1);

    root->getEffectChain()->getHandler()->remove (fx);
    EXPECT_EQ (container->getRuntimeSource().getNumConnectedTargets(), 0);
}

TEST_F (GlobalModulationNetworkTest, ACompiledNetworkFollowsTheContainerWhileItIsLoaded)
{
    struct Case { const char* name; bool containerFirst; };
    const Case cases[] = { { "container before the host", true }, { "container added after the network", false } };

    for (const auto& c : cases)
    {
        GlobalModulatorContainer* container = c.containerFirst ? addContainer() : nullptr;

        auto* fx = new HardcodedMasterFX (&mc, "Compiled");
        root->getEffectChain()->getHandler()->add (fx, nullptr);
        fx->setNetworkFactory (std::make_unique<GlobalPickupNetworkFactory>());
        root->prepareToPlay (48000.0, numSamples);

        ASSERT_TRUE (fx->setEffect ("Pickup", true)) << c.name;

        // A container that came later is reached at the host's next preparation.
        if (container == nullptr)
        {
            container = addContainer();
            EXPECT_EQ (container->getRuntimeSource().getNumConnectedTargets(), 0) << c.name;
            root->prepareToPlay (48000.0, numSamples);
        }

        auto& source = container->getRuntimeSource();
        EXPECT_EQ (source.getNumConnectedTargets(), 1) << c.name;
        renderBlock();

        // Another network takes the place of the first: still one target, then none once the
        // slot is emptied, and none left behind by a host that goes with its network.
        ASSERT_TRUE (fx->setEffect ("OtherPickup", true)) << c.name;
        EXPECT_EQ (source.getNumConnectedTargets(), 1) << c.name;
        EXPECT_FALSE (fx->setEffect ("Unknown", true)) << c.name;
        EXPECT_EQ (source.getNumConnectedTargets(), 0) << c.name;

        ASSERT_TRUE (fx->setEffect ("Pickup", true)) << c.name;
        EXPECT_EQ (source.getNumConnectedTargets(), 1) << c.name;
        root->getEffectChain()->getHandler()->remove (fx);
        EXPECT_EQ (source.getNumConnectedTargets(), 0) << c.name;
        renderBlock();

        root->getHandler()->remove (container);
    }
}

} // namespace kobu::test
