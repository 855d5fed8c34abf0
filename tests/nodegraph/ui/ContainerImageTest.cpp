// What containers look like in the graph editor: a chain holding a modulation chain with a
// random source and a split of two nodes, with the two cables from the source to the knobs
// of the split's nodes, compared with reference images.

#include "../network/NetworkModelHelpers.h"

#include "nodegraph/control/Factory.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

namespace vantra
{

using namespace modeltest;

namespace
{
    const char* imageNetwork = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="mods" FactoryPath="container.modchain">
        <Nodes>
          <Node ID="rnd" FactoryPath="control.random">
            <ModulationTargets>
              <Connection NodeId="left" ParameterId="Value"/>
              <Connection NodeId="right" ParameterId="Value"/>
            </ModulationTargets>
          </Node>
        </Nodes>
      </Node>
      <Node ID="split" FactoryPath="container.split" NodeColour="4284900966">
        <Nodes>
          <Node ID="left" FactoryPath="math.mul"/>
          <Node ID="right" FactoryPath="math.add"/>
        </Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";

    /** The graph on the editor's background. */
    struct Backdrop : public juce::Component
    {
        void paint (juce::Graphics& g) override    { g.fillAll (juce::Colour (0xff1d1d1d)); }
    };

    void findSources (juce::Component& c, juce::Array<ModulationSourceBaseComponent*>& list)
    {
        if (auto* s = dynamic_cast<ModulationSourceBaseComponent*> (&c))
            list.add (s);

        for (auto* child : c.getChildren())
            findSources (*child, list);
    }
} // namespace

TEST (ContainerImages, AContainerWithAModulationChainASplitAndTwoCables)
{
    control::Factory::installEditors();

    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (parseNetwork (imageNetwork), nullptr);
    network.setNumChannels (2);
    network.prepareToPlay (44100.0, 512);

    kobu::PooledUIUpdater updater;
    Backdrop view;
    DspNetworkGraph graph (network, &updater);
    graph.resizeNodes();
    view.addAndMakeVisible (graph);
    graph.setTopLeftPosition (0, 0);
    view.setSize (graph.getWidth(), graph.getHeight());

    kobu::test::dispatchPendingMessages();

    // The source bar's cable anchor, as the bar publishes it at its default size.
    juce::Array<ModulationSourceBaseComponent*> sources;
    findSources (graph, sources);
    ASSERT_EQ (sources.size(), 1);

    auto* bar = sources.getUnchecked (0);

    if (bar->getWidth() == 256 && bar->getHeight() == 28)
    {
        bar->getProperties().set ("circleOffsetX", -114.0);
        bar->getProperties().set ("circleOffsetY", -17.0);
    }

    ASSERT_EQ (graph.getCables().size(), 2);
    EXPECT_MATCHES_REFERENCE_IMAGES (view, "container-modulation-split-two-cables");
}

} // namespace vantra
