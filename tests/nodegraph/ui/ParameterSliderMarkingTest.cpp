// The graph view's marking mode: the M key switches it; while it is on, a click on an enabled
// knob toggles its parameter's mark (and leaves the value alone), a disabled (driven) knob
// keeps it, marked knobs show a ring, and with the mode off a click moves the knob again.
// The network's "setParameterDataFromJSON" marks the parameters it writes.

#include "../network/NetworkModelHelpers.h"

#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/ParameterSlider.h"
#include "support/MessageLoop.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

#include <functional>

namespace vantra
{

using namespace modeltest;

// Named: the unity batches put other tests' helpers beside these.
namespace markingtest
{
    // free's Value is a free knob; chain1's Mix drives filter1's Value.
    const char* markingNetwork = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="free" FactoryPath="math.add"/>
      <Node ID="chain1" FactoryPath="container.chain">
        <Parameters>
          <Parameter ID="Mix" MinValue="0.0" MaxValue="1.0" Value="0.25">
            <Connections>
              <Connection NodeId="filter1" ParameterId="Value"/>
            </Connections>
          </Parameter>
        </Parameters>
        <Nodes>
          <Node ID="filter1" FactoryPath="math.mul"/>
        </Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";

    ParameterSlider* findKnob (juce::Component& parent, NodeBase* node)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* s = dynamic_cast<ParameterSlider*> (child); s != nullptr && s->getNode() == node)
                return s;

            if (auto* found = findKnob (*child, node))
                return found;
        }

        return nullptr;
    }

    juce::MouseEvent clickOn (juce::Component& c)
    {
        const auto at = c.getLocalBounds().getCentre().toFloat();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &c, &c, juce::Time::getCurrentTime(), at,
                                 juce::Time::getCurrentTime(), 1, false);
    }

    /** How many pixels of the knob, painted alone, have the mark's colour. */
    int countMarkPixels (ParameterSlider& knob)
    {
        juce::Image image (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);

        {
            juce::Graphics g (image);
            knob.paint (g);
        }

        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) == juce::Colour (ParameterSlider::markColour))
                    ++count;

        return count;
    }
} // namespace markingtest

using namespace markingtest;

TEST (ParameterSliderMarking, InMarkingModeAClickTogglesTheMarkOfAnEnabledKnob)
{
    NodePropertyRegistry::ScopedReference registry;
    kobu::PooledUIUpdater updater;
    DspNetwork network (parseNetwork (markingNetwork), nullptr);
    DspNetworkGraph graph (network, &updater);
    graph.resizeNodes();

    auto* freeNode = network.getNodeWithId ("free");
    auto* drivenNode = network.getNodeWithId ("filter1");
    auto* knob = findKnob (graph, freeNode);
    auto* driven = findKnob (graph, drivenNode);
    ASSERT_NE (knob, nullptr);
    ASSERT_NE (driven, nullptr);
    ASSERT_FALSE (driven->isEnabled()) << "the driven knob";

    auto& parameter = *freeNode->getParameter (0);
    const auto valueBefore = parameter.getTreeWithValue()["Value"];
    EXPECT_FALSE (parameter.marked);
    EXPECT_EQ (countMarkPixels (*knob), 0);

    ASSERT_TRUE (graph.keyPressed (juce::KeyPress ('m')));
    EXPECT_TRUE (graph.isInMarkingMode());

    knob->mouseDown (clickOn (*knob));
    knob->mouseUp (clickOn (*knob));
    EXPECT_TRUE (parameter.marked);
    EXPECT_EQ (parameter.getTreeWithValue()["Value"], valueBefore) << "the click does not reach the knob";
    EXPECT_GT (countMarkPixels (*knob), 0) << "a marked knob shows its ring";

    knob->mouseDown (clickOn (*knob));
    EXPECT_FALSE (parameter.marked) << "a second click unmarks";
    EXPECT_EQ (countMarkPixels (*knob), 0);

    driven->mouseDown (clickOn (*driven));
    EXPECT_FALSE (drivenNode->getParameter (0)->marked) << "a disabled knob is not marked";

    // Marks show only in the mode; with it off a click is the knob's again.
    knob->mouseDown (clickOn (*knob));
    ASSERT_TRUE (parameter.marked);
    ASSERT_TRUE (graph.keyPressed (juce::KeyPress ('m')));
    EXPECT_FALSE (graph.isInMarkingMode());
    EXPECT_EQ (countMarkPixels (*knob), 0);

    knob->mouseDown (clickOn (*knob));
    knob->mouseUp (clickOn (*knob));
    EXPECT_TRUE (parameter.marked) << "the mark stays";
}

TEST (ParameterSliderMarking, TheNetworksParameterDataFromJSONMarksWhatItWrites)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (parseNetwork (markingNetwork), nullptr);

    auto* data = new juce::DynamicObject();
    data->setProperty ("free.Value", 0.5);
    ASSERT_TRUE (network.setParameterDataFromJSON (juce::var (data)));

    EXPECT_TRUE (network.getNodeWithId ("free")->getParameter (0)->marked);
    EXPECT_FALSE (network.getNodeWithId ("filter1")->getParameter (0)->marked);
}

} // namespace vantra
