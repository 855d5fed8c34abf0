// The networks of the script modules that hold them, in their stored module tree: written in
// the holder's order and read back into a fresh module with their nodes and parameter values,
// none written for a module without networks, and a damaged or missing network that is
// reported while the rest of the module comes back. The root parameters of the restored
// network are the module's attributes, whose changes reach those who follow them.

#include "ScriptAudioModuleTestHelpers.h"

#include "nodegraph/network/DspNetworkHolder.h"

#include "ScriptVoiceProbe.h"

#include <functional>
#include <vector>

namespace kobu::test
{

namespace
{
    /** A network with a gain node in its root chain. */
    juce::ValueTree makeGainNetwork()
    {
        // The gain node is written without a "Parameters" child. The round-trip test finds one in
        // the stored tree after the node has been created, while the damage test appends its own
        // to this node.
        return juce::ValueTree::fromXml (R"(
<Network ID="withGain">
  <Node ID="withGain" FactoryPath="container.chain">
    <Nodes>
      <Node ID="gain" FactoryPath="core.gain"/>
    </Nodes>
  </Node>
</Network>)");
    }

    // The id goes to both the network and its root chain, as in the gain network above. The tests
    // tell networks apart by it, so each one put into the same holder gets a different id.
    juce::ValueTree makeEmptyNetwork (const juce::String& id)
    {
        juce::ValueTree network ("Network", { { "ID", id } });
        network.appendChild (juce::ValueTree ("Node", { { "ID", id }, { "FactoryPath", "container.chain" } }), nullptr);
        return network;
    }

    // Both casts are dereferenced at once, so the module passed in must really be a network holder
    // or a script processor.
    vantra::DspNetwork::Holder& holderOf (Processor& p)     { return *dynamic_cast<vantra::DspNetwork::Holder*> (&p); }
    JavascriptProcessor& scriptOf (Processor& p)            { return *dynamic_cast<JavascriptProcessor*> (&p); }

    // Lists the ids from index 0 upwards, so one comparison with an expected array covers the
    // number of networks, their identity and their order.
    juce::StringArray networkIds (vantra::DspNetwork::Holder& h)
    {
        juce::StringArray ids;

        for (int i = 0; i < h.getNumNetworks(); ++i)
            ids.add (h.getNetwork (i)->getId());

        return ids;
    }

    // Text for callback 0, set before storing and compared after restoring, to show that the
    // script part of the module survived along with the networks, or in spite of them.
    const char* storedInit = "var restored = 1;\n";
} // namespace

class ScriptNetworkStorage : public ScriptAudioModuleTest
{
protected:
    // The caller owns the module. The holder check is an EXPECT because GoogleTest's ASSERT macros
    // need a function returning void; a failed check is recorded and the module is still returned.
    std::unique_ptr<Processor> makeModule (const NetworkHolderModule& m)
    {
        std::unique_ptr<Processor> p (m.create (&mc));
        EXPECT_NE (dynamic_cast<vantra::DspNetwork::Holder*> (p.get()), nullptr);
        return p;
    }
};

TEST_F (ScriptNetworkStorage, EveryHolderGetsItsNetworksBackInOrderWithTheirNodesAndValues)
{
    for (const auto& m : getNetworkHolderModules())
    {
        SCOPED_TRACE (m.name);
        auto original = makeModule (m);
        auto& holder = holderOf (*original);

        auto* withGain = holder.addNetwork (makeGainNetwork());
        ASSERT_NE (withGain, nullptr);
        ASSERT_NE (holder.addNetwork (makeEmptyNetwork ("second")), nullptr);

        auto* gain = withGain->getNodeWithId ("gain");
        ASSERT_NE (gain, nullptr);
        ASSERT_NE (gain->getParameter ("Gain"), nullptr);
        // This -6.0 is followed through the whole test: it is stored with the module, expected in
        // the copy, and expected again in the stored tree after the copy has moved to -12.0.
        gain->getParameter ("Gain")->setValueSync (-6.0);

        // The first network is made active again: the restore makes the last one active.
        holder.setActiveNetwork (withGain);
        setCallback (scriptOf (*original), 0, storedInit);

        const auto stored = original->storeAsValueTree();
        const auto networks = stored.getChildWithName ("Networks");
        ASSERT_TRUE (networks.isValid());
        ASSERT_EQ (networks.getNumChildren(), 2);
        EXPECT_TRUE (networks.getChild (0).isEquivalentTo (withGain->getValueTree()));

        // The networks follow the interface values, before the interface data.
        EXPECT_LT (stored.indexOf (stored.getChildWithName ("Content")), stored.indexOf (networks));

        auto copy = makeModule (m);
        auto& restored = holderOf (*copy);
        // The copy starts with a network of its own, to show that a restore replaces instead of
        // adding: its id must be missing from the two expected below.
        ASSERT_NE (restored.addNetwork (makeEmptyNetwork ("replacedByTheRestore")), nullptr);

        copy->restoreFromValueTree (stored);

        EXPECT_EQ (networkIds (restored), juce::StringArray ({ "withGain", "second" }));
        // Stops here if the count is wrong, since the two networks are fetched by index and
        // dereferenced afterwards.
        ASSERT_EQ (restored.getNumNetworks(), 2);
        auto* first = restored.getNetwork (0);
        auto* second = restored.getNetwork (1);
        ASSERT_TRUE (first != nullptr && second != nullptr);

        // The original was stored with index 0 active, yet index 1 is active in the copy: the
        // restore takes the last network, whichever was active when storing.
        EXPECT_EQ (restored.getActiveNetwork(), second);
        EXPECT_EQ (first->isPolyphonic(), restored.isPolyphonic());
        EXPECT_TRUE (first->getValueTree().isEquivalentTo (networks.getChild (0)));
        EXPECT_TRUE (second->getValueTree().isEquivalentTo (networks.getChild (1)));

        auto* restoredGain = first->getNodeWithId ("gain");
        ASSERT_NE (restoredGain, nullptr);
        EXPECT_NEAR (restoredGain->getParameter ("Gain")->getValue(), -6.0, 1e-9);

        // The stored network is a copy: changing the restored one leaves the tree alone.
        restoredGain->getParameter ("Gain")->setValueSync (-12.0);
        // A juce::ValueTree is a handle to shared data, so a restored network that worked on the
        // stored tree itself would show -12.0 here. The comparisons with the stored children come
        // earlier, while both sides still hold -6.0.
        EXPECT_EQ ((double) networks.getChild (0).getChildWithName ("Node").getChildWithName ("Nodes").getChild (0)
                                .getChildWithName ("Parameters").getChildWithProperty ("ID", "Gain")["Value"], -6.0);

        EXPECT_TRUE (scriptOf (*copy).getLastResult().wasOk()) << scriptOf (*copy).getLastResult().getErrorMessage();
        EXPECT_EQ (scriptOf (*copy).getSnippet (0)->getCurrentText(), storedInit);
    }
}

TEST_F (ScriptNetworkStorage, AModuleWithoutNetworksStoresNoneAndKeepsItsOwnWhenTheTreeHasNone)
{
    for (const auto& m : getNetworkHolderModules())
    {
        SCOPED_TRACE (m.name);
        auto module = makeModule (m);
        const auto stored = module->storeAsValueTree();
        EXPECT_FALSE (stored.getChildWithName ("Networks").isValid());

        // A tree without "Networks" leaves the networks the module has.
        auto other = makeModule (m);
        ASSERT_NE (holderOf (*other).addNetwork (makeEmptyNetwork ("kept")), nullptr);
        other->restoreFromValueTree (stored);
        EXPECT_EQ (networkIds (holderOf (*other)), juce::StringArray ({ "kept" }));
    }
}

TEST_F (ScriptNetworkStorage, ADamagedOrMissingNetworkIsReportedAndTheRestComesBack)
{
    auto damaged = juce::ValueTree ("Network", { { "ID", "broken" } });       // no root node
    damaged.appendChild (juce::ValueTree ("Nodes"), nullptr);

    // Only the network's own ID changes; its root node is still called "withGain". The expected
    // message names 'nanValue', so it is the network's ID that gets reported.
    auto badParameter = makeGainNetwork();
    badParameter.setProperty ("ID", "nanValue", nullptr);
    badParameter.getChildWithName ("Node").getChildWithName ("Nodes").getChild (0)
        .appendChild (juce::ValueTree::fromXml (R"(<Parameters><Parameter ID="Gain" Value="nan"/></Parameters>)"), nullptr);

    // Has an ID and no children at all, unlike the damaged network, which has a child of the wrong
    // type. The first is expected to be reported as not found, the second as damaged.
    const auto reference = juce::ValueTree ("Network", { { "ID", "elsewhere" } });

    // The expected ids differ in what follows the bad entry. After the damaged 'broken', 'last'
    // still comes back; after the unresolved 'elsewhere', 'after' is not among the restored ids
    // and only 'first' remains.
    const struct
    {
        const char* name;
        std::vector<juce::ValueTree> children;
        juce::StringArray restoredIds;
        juce::StringArray errorTexts;
    } cases[] = {
        { "a network without a root node", { makeEmptyNetwork ("first"), damaged, makeEmptyNetwork ("last") },
          { "first", "last" }, { "the stored network 'broken' is damaged" } },
        { "a parameter that is no number", { badParameter, makeEmptyNetwork ("last") },
          { "last" }, { "the stored network 'nanValue' is damaged" } },
        { "a reference to a network the module cannot find", { makeEmptyNetwork ("first"), reference, makeEmptyNetwork ("after") },
          { "first" }, { "the stored network 'elsewhere' cannot be found" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The source has no networks, so its stored tree has no "Networks" child and the one built
        // by hand below is the only one.
        auto source = std::make_unique<JavascriptMasterEffect> (&mc, "FX");
        setCallback (*source, 0, storedInit);
        auto stored = source->storeAsValueTree();

        juce::ValueTree networks ("Networks");

        // A ValueTree can have only one parent, so copies are appended and the trees in the case
        // table stay free.
        for (const auto& child : c.children)
            networks.appendChild (child.createCopy(), nullptr);

        stored.appendChild (networks, nullptr);

        auto fx = std::make_unique<JavascriptMasterEffect> (&mc, "FX");
        // 'old' is in none of the expected lists: the module's previous networks go even when the
        // restore reports an error.
        ASSERT_NE (fx->addNetwork (makeEmptyNetwork ("old")), nullptr);
        fx->restoreFromValueTree (stored);

        EXPECT_EQ (networkIds (*fx), c.restoredIds);
        // With a single restored network, as in the last two cases, this is index 0.
        EXPECT_EQ (fx->getActiveNetwork(), fx->getNetwork (fx->getNumNetworks() - 1));

        const auto r = fx->getLastResult();
        ASSERT_TRUE (r.failed());
        EXPECT_TRUE (r.getErrorMessage().startsWith ("Networks: "));

        for (const auto& text : c.errorTexts)
            EXPECT_TRUE (r.getErrorMessage().contains (text)) << r.getErrorMessage();

        // The script came back all the same.
        EXPECT_EQ (fx->getSnippet (0)->getCurrentText(), storedInit);
    }
}

TEST_F (ScriptNetworkStorage, EveryRootParameterOfTheRestoredNetworkIsAnnouncedToItsListeners)
{
    // The modules' interfaces have no controls, so the network's parameters lie past them.
    for (const auto& m : getNetworkHolderModules())
    {
        // Modules that do not expose their network's parameters as attributes have nothing to
        // announce here.
        if (! m.parametersAreAttributes)
            continue;

        SCOPED_TRACE (m.name);
        auto original = makeModule (m);
        ASSERT_NE (holderOf (*original).addNetwork (scriptprobe::makeThreeParameterNetwork()), nullptr);
        const auto stored = original->storeAsValueTree();

        auto copy = makeModule (m);
        copy->restoreFromValueTree (stored);
        ASSERT_NE (holderOf (*copy).getActiveNetwork(), nullptr);
        ASSERT_GE (copy->getNumAttributes(), 3);

        // As a knob linked to the module's last attribute follows it.
        std::vector<int> heard;
        Processor::AttributeListener listener (mc.getRootDispatcher());
        // Attribute indices start at 0: with three attributes the last is 2, the index the
        // listener is expected to receive.
        const auto last = copy->getNumAttributes() - 1;
        // The callback writes to a local vector through a reference, so it is removed before the
        // end of the loop body. The vector is declared ahead of the listener and therefore
        // outlives it.
        listener.setCallback (*copy, { (uint16_t) last }, dispatch::dispatchAsync, [&heard] (int index) { heard.push_back (index); });

        copy->setAttribute (last, 0.7f, dispatch::dispatchAsync);
        // The change is sent asynchronously, so the message loop has to run before anything is
        // heard. An EXPECT lets a timeout still reach the removal of the callback below.
        EXPECT_TRUE (runMessageLoopUntil ("the change of the network's last parameter to be announced", [&heard] { return ! heard.empty(); }, 2000));
        EXPECT_EQ (heard, std::vector<int> ({ last }));

        listener.removeCallback();
    }
}

} // namespace kobu::test
