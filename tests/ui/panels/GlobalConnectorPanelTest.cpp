// The sampler connector panel: it connects itself to the first sampler of the tree when it
// is made and after a load, and drives the sampler panels of its container.

#include "ProcessorPanelTestHelpers.h"

#include "modules/sampler/ModulatorSampler.h"
#include "ui/panels/GlobalConnectorPanel.h"
#include "plugin/ui/ProcessorPanels.h"

namespace kobu::test
{

namespace
{
    /** A panel that takes samplers. */
    struct SamplerPanelForConnectorTest : public PanelWithProcessorConnection
    {
        // No processor is passed to the base, so the panel starts unconnected and any processor it
        // later reports was given to it from outside.
        SamplerPanelForConnectorTest (FloatingTile* tile) : PanelWithProcessorConnection (nullptr, tile) {}
        juce::Identifier getTypeId() const override             { return "SamplerThing"; }
        // Matches the suffix of "GlobalConnectorStreamingSampler", the id under which the tests
        // create the connector, so this panel asks for the kind of processor that the connector
        // hands out.
        juce::Identifier getProcessorTypeId() const override    { return "StreamingSampler"; }
        juce::Component* createContentComponent (int) override  { return new juce::Component(); }
        void fillModuleList (juce::StringArray&) override       {}
    };
} // namespace

using GlobalConnectorPanelTest = ProcessorPanelTest;

// Follows one sampler panel through the three moments at which the connector acts: its own
// creation, a change of its connection, and a preset load. The same panel is checked after each,
// so every step starts from the state the last one left.
TEST_F (GlobalConnectorPanelTest, ConnectsToTheFirstSamplerAndDrivesTheSamplerPanelsBesideIt)
{
    ProcessorPanels::installInterfaceCreators();
    auto* first = new ModulatorSampler (&mc, "Sampler 1", 4);
    auto* second = new ModulatorSampler (&mc, "Sampler 2", 4);
    // The order of the two add calls matters: the sampler added first is the one that the
    // connector is expected to pick by itself.
    root->getHandler()->add (first, nullptr);
    root->getHandler()->add (second, nullptr);

    // The two notes are placeholders that give the container two tiles; their contents are
    // replaced below, index 1 by the sampler panel and index 0 by the connector.
    FloatingTile rootTile (&mc, nullptr, juce::JSON::parse (R"({"Type": "VerticalTile", "Content": [{"Type": "Note"}, {"Type": "Note"}]})"));
    auto* container = dynamic_cast<FloatingTileContainer*> (rootTile.getCurrentContent());
    ASSERT_NE (container, nullptr);
    ASSERT_EQ (container->getNumComponents(), 2);

    auto* samplerTile = container->getComponent (1);
    // The sampler panel must be in place before the connector is made, because the connector
    // drives its neighbours while it is being created. In the other order, the first checks would
    // not cover that moment.
    samplerTile->setContentComponent (std::make_unique<SamplerPanelForConnectorTest> (samplerTile));
    auto* samplerPanel = dynamic_cast<SamplerPanelForConnectorTest*> (samplerTile->getCurrentContent());
    ASSERT_NE (samplerPanel, nullptr);

    auto* connectorTile = container->getComponent (0);
    connectorTile->setContentComponent (connectorTile->getPanelFactory().createContent ("GlobalConnectorStreamingSampler", connectorTile));
    auto* connector = dynamic_cast<GlobalConnectorPanel<ModulatorSampler>*> (connectorTile->getCurrentContent());
    ASSERT_NE (connector, nullptr);

    EXPECT_EQ (connector->getConnectedProcessor(), first) << "connected while being made";
    EXPECT_EQ (samplerPanel->getConnectedProcessor(), first);
    EXPECT_EQ (samplerPanel->getCurrentIndex(), 0);
    EXPECT_FALSE (connector->wantsTitleBar());
    EXPECT_EQ (connector->getFixedHeight(), 18);

    connector->setContentWithUndo (second, -1);
    // Moving to the second sampler also prepares the next step: the panel has to leave it again
    // for the load to show an effect.
    EXPECT_EQ (samplerPanel->getConnectedProcessor(), second);

    // A load connects the first sampler again.
    mc.getLockFreeDispatcher().sendPresetLoadNotifications();
    // Checked straight after the notification, without running the message loop, so the
    // reconnection has to happen within that call.
    EXPECT_EQ (samplerPanel->getConnectedProcessor(), first);
}

// The layout separates the cases: a panel beside the connector and one a container deeper are
// driven, while a second connector and a panel in the neighbouring branch are not.
TEST_F (GlobalConnectorPanelTest, DrivesOnlyTheSamplerPanelsBelowItsContainerAndUndoesPanelByPanel)
{
    ProcessorPanels::installInterfaceCreators();
    auto* first = new ModulatorSampler (&mc, "Sampler 1", 4);
    auto* second = new ModulatorSampler (&mc, "Sampler 2", 4);
    root->getHandler()->add (first, nullptr);
    root->getHandler()->add (second, nullptr);

    // Left: the connector, a sampler panel, a nested container with another one and a second
    // connector. Right, in another branch: a sampler panel that the connector must not reach.
    FloatingTile rootTile (&mc, nullptr, juce::JSON::parse (R"({"Type": "HorizontalTile", "Content": [
        {"Type": "VerticalTile", "Content": [{"Type": "Note"}, {"Type": "Note"},
                                             {"Type": "HorizontalTile", "Content": [{"Type": "Note"}]},
                                             {"Type": "Note"}]},
        {"Type": "VerticalTile", "Content": [{"Type": "Note"}]}]})"));

    auto* outer = dynamic_cast<FloatingTileContainer*> (rootTile.getCurrentContent());
    ASSERT_NE (outer, nullptr);
    auto* left = dynamic_cast<FloatingTileContainer*> (outer->getComponent (0)->getCurrentContent());
    auto* right = dynamic_cast<FloatingTileContainer*> (outer->getComponent (1)->getCurrentContent());
    ASSERT_TRUE (left != nullptr && right != nullptr);
    auto* nested = dynamic_cast<FloatingTileContainer*> (left->getComponent (2)->getCurrentContent());
    ASSERT_NE (nested, nullptr);

    // Swaps the placeholder of a tile for a sampler panel. The tile takes ownership, so the
    // returned pointer is valid only while the tile keeps this content.
    const auto putSamplerPanel = [] (FloatingTile* tile)
    {
        tile->setContentComponent (std::make_unique<SamplerPanelForConnectorTest> (tile));
        return dynamic_cast<SamplerPanelForConnectorTest*> (tile->getCurrentContent());
    };

    const auto putConnector = [] (FloatingTile* tile)
    {
        tile->setContentComponent (tile->getPanelFactory().createContent ("GlobalConnectorStreamingSampler", tile));
        return dynamic_cast<GlobalConnectorPanel<ModulatorSampler>*> (tile->getCurrentContent());
    };

    auto* beside = putSamplerPanel (left->getComponent (1));
    auto* below = putSamplerPanel (nested->getComponent (0));
    auto* elsewhere = putSamplerPanel (right->getComponent (0));
    ASSERT_TRUE (beside != nullptr && below != nullptr && elsewhere != nullptr);

    // Sets an index without a processor. The 3 differs from the 0 passed to the connector later,
    // so an index copied from the connector would be noticed.
    below->setContentWithUndo (nullptr, 3);
    elsewhere->setContentWithUndo (nullptr, 1);

    auto* connector = putConnector (left->getComponent (0));
    // Made while the first sampler is still the one to find, so it connects to that by itself and
    // should stay there when the other connector moves on.
    auto* other = putConnector (left->getComponent (3));
    ASSERT_TRUE (connector != nullptr && other != nullptr);

    EXPECT_EQ (beside->getConnectedProcessor(), first);
    EXPECT_EQ (below->getConnectedProcessor(), first);
    EXPECT_EQ (below->getCurrentIndex(), 3) << "a panel keeps its own index";
    EXPECT_EQ (elsewhere->getConnectedProcessor(), nullptr) << "another branch is not driven";

    auto* um = mc.getControlUndoManager();
    // Starts a separate undo step, so that the indexes set above through setContentWithUndo are
    // not taken back together with the change below.
    um->beginNewTransaction();
    connector->setContentWithUndo (second, 0);

    EXPECT_EQ (beside->getConnectedProcessor(), second);
    EXPECT_EQ (below->getConnectedProcessor(), second);
    EXPECT_EQ (below->getCurrentIndex(), 3);
    EXPECT_EQ (other->getConnectedProcessor(), first) << "a second connector is not driven";
    EXPECT_EQ (elsewhere->getConnectedProcessor(), nullptr);

    // One undo step takes the connector and the panels it drove back.
    EXPECT_TRUE (um->undo());
    EXPECT_EQ (connector->getConnectedProcessor(), first);
    EXPECT_EQ (beside->getConnectedProcessor(), first);
    EXPECT_EQ (below->getConnectedProcessor(), first);
    // Still 3, as the index was set before the transaction began and the undo reaches back only to
    // its start.
    EXPECT_EQ (below->getCurrentIndex(), 3);
}

// No sampler is added to the root here, so the connector's search finds nothing, both when it is
// made and after the load.
TEST_F (GlobalConnectorPanelTest, ATreeWithoutSamplerLeavesTheConnectionsAsTheyWere)
{
    ProcessorPanels::installInterfaceCreators();

    FloatingTile rootTile (&mc, nullptr, juce::JSON::parse (R"({"Type": "VerticalTile", "Content": [{"Type": "Note"}, {"Type": "Note"}]})"));
    auto* container = dynamic_cast<FloatingTileContainer*> (rootTile.getCurrentContent());
    ASSERT_NE (container, nullptr);

    auto* samplerTile = container->getComponent (1);
    samplerTile->setContentComponent (std::make_unique<SamplerPanelForConnectorTest> (samplerTile));
    auto* samplerPanel = dynamic_cast<SamplerPanelForConnectorTest*> (samplerTile->getCurrentContent());
    ASSERT_NE (samplerPanel, nullptr);
    // Gives the unconnected panel an index of its own, a state that must survive both searches.
    samplerPanel->setContentWithUndo (nullptr, 2);

    auto* connectorTile = container->getComponent (0);
    connectorTile->setContentComponent (connectorTile->getPanelFactory().createContent ("GlobalConnectorStreamingSampler", connectorTile));
    auto* connector = dynamic_cast<GlobalConnectorPanel<ModulatorSampler>*> (connectorTile->getCurrentContent());
    ASSERT_NE (connector, nullptr);

    // Repeats the search through the load path; with the tree still holding no sampler, the
    // connector has to stay unconnected.
    mc.getLockFreeDispatcher().sendPresetLoadNotifications();

    EXPECT_EQ (connector->getConnectedProcessor(), nullptr);
    EXPECT_EQ (samplerPanel->getCurrentIndex(), 2) << "nothing connected the panel";
}

} // namespace kobu::test
