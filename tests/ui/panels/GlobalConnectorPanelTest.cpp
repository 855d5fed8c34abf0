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
        SamplerPanelForConnectorTest (FloatingTile* tile) : PanelWithProcessorConnection (nullptr, tile) {}
        juce::Identifier getTypeId() const override             { return "SamplerThing"; }
        juce::Identifier getProcessorTypeId() const override    { return "StreamingSampler"; }
        juce::Component* createContentComponent (int) override  { return new juce::Component(); }
        void fillModuleList (juce::StringArray&) override       {}
    };
} // namespace

using GlobalConnectorPanelTest = ProcessorPanelTest;

TEST_F (GlobalConnectorPanelTest, ConnectsToTheFirstSamplerAndDrivesTheSamplerPanelsBesideIt)
{
    ProcessorPanels::installInterfaceCreators();
    auto* first = new ModulatorSampler (&mc, "Sampler 1", 4);
    auto* second = new ModulatorSampler (&mc, "Sampler 2", 4);
    root->getHandler()->add (first, nullptr);
    root->getHandler()->add (second, nullptr);

    FloatingTile rootTile (&mc, nullptr, juce::JSON::parse (R"({"Type": "VerticalTile", "Content": [{"Type": "Note"}, {"Type": "Note"}]})"));
    auto* container = dynamic_cast<FloatingTileContainer*> (rootTile.getCurrentContent());
    ASSERT_NE (container, nullptr);
    ASSERT_EQ (container->getNumComponents(), 2);

    auto* samplerTile = container->getComponent (1);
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
    EXPECT_EQ (samplerPanel->getConnectedProcessor(), second);

    // A load connects the first sampler again.
    mc.getLockFreeDispatcher().sendPresetLoadNotifications();
    EXPECT_EQ (samplerPanel->getConnectedProcessor(), first);
}

} // namespace kobu::test
