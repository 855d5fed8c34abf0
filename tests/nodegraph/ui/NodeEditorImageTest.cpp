// What a small network looks like in the graph editor: a box with a knob driven by a
// container parameter, a box with an error over its body, and a box with a table editor
// above its knobs, compared with reference images.

#include "../network/NetworkModelHelpers.h"

#include "complexdata/Table.h"
#include "complexdata/ui/TableEditor.h"
#include "nodegraph/ui/DefaultParameterNodeComponent.h"
#include "nodegraph/ui/ParameterSlider.h"
#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

namespace vantra
{

using namespace modeltest;

namespace
{
    const char* nodeEditorImageNetwork = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="chain1" FactoryPath="container.chain">
        <Parameters>
          <Parameter ID="Mix" MinValue="0.0" MaxValue="1.0" Value="0.7">
            <Connections><Connection NodeId="gain" ParameterId="Value"/></Connections>
          </Parameter>
        </Parameters>
        <Nodes>
          <Node ID="gain" FactoryPath="math.mul" NodeColour="4284900966"/>
          <Node ID="broken" FactoryPath="math.add"/>
          <Node ID="shape" FactoryPath="math.add" NodeColour="4288269567"/>
        </Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";

    /** The graph's stand-in: the three boxes side by side on the graph's background. */
    struct ThreeBoxes : public juce::Component
    {
        void paint (juce::Graphics& g) override    { g.fillAll (juce::Colour (0xff1d1d1d)); }
    };
} // namespace

TEST (NodeEditorImages, AThreeNodeNetworkLooksAsBefore)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (parseNetwork (nodeEditorImageNetwork), nullptr);
    kobu::PooledUIUpdater updater;

    auto* gain = network.getNodeWithId ("gain");
    auto* broken = network.getNodeWithId ("broken");
    auto* shape = network.getNodeWithId ("shape");
    ASSERT_NE (gain, nullptr);
    ASSERT_NE (broken, nullptr);
    ASSERT_NE (shape, nullptr);
    shape->getParameterTree (0).setProperty ("Value", 0.25, nullptr);

    network.addError (broken, Error (Error::BlockSizeNotAllowed, 0, 0), "This node cannot run with the block size of its container.");

    ThreeBoxes view;
    view.setSize (540, 260);

    DefaultParameterNodeComponent driven (gain, &updater);
    DefaultParameterNodeComponent failing (broken, &updater);
    DefaultParameterNodeComponent withData (shape, &updater);

    kobu::SampleLookupTable table;
    auto* editor = new kobu::TableEditor (nullptr, &table);
    editor->setSize (140, 80);
    withData.setExtraComponent (editor);

    view.addAndMakeVisible (driven);
    view.addAndMakeVisible (failing);
    view.addAndMakeVisible (withData);
    driven.setBounds (10, 10, 160, 130);
    failing.setBounds (190, 10, 160, 130);
    withData.setBounds (370, 10, 160, 240);

    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the error to reach its box", [&] { return failing.getErrorMessage().isNotEmpty(); }));
    kobu::test::dispatchPendingMessages();

    auto* knob = dynamic_cast<ParameterSlider*> (driven.getSlider (0));
    ASSERT_NE (knob, nullptr);
    ASSERT_TRUE (knob->isConnected());
    knob->timerCallback();   // the driven value starts the change ring
    ASSERT_GT (knob->getChangeRingAlpha(), 0.0f);

    EXPECT_MATCHES_REFERENCE_IMAGES (view, "three-node-network");
}

} // namespace vantra
