// The neural node's editor: the network and high-pass boxes, what they list and where they
// sit, and that picking writes the node's properties.

#include "NeuralTestModels.h"

#include "nodegraph/math/Factory.h"
#include "nodegraph/math/NeuralNode.h"
#include "nodegraph/math/ui/NeuralComp.h"
#include "nodegraph/ui/ContainerComponent.h"
#include "nodegraph/ui/DefaultParameterNodeComponent.h"
#include "nodegraph/ui/NodeBoxLayout.h"
#include "nodegraph/ui/NodeComponent.h"
#include "support/ComponentImage.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

namespace vantra::node_tests
{

namespace
{
    // Walks from the node's tree to "Properties", to the entry whose "ID" matches, to its "Value".
    // A missing step gives an invalid tree and so an empty string, which makes the comparison fail
    // instead of crashing. The node itself must not be null.
    juce::String propertyOf (NodeBase* node, const juce::String& id)
    {
        return node->getValueTree().getChildWithName ("Properties").getChildWithProperty ("ID", id)["Value"].toString();
    }

    // Chooses an item by its text as a user would. The synchronous notification runs the box's
    // listeners before the call returns, so the caller can read the written property on the next
    // line. A text that is not in the list changes nothing.
    void pick (juce::ComboBox& box, const juce::String& text)
    {
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == text)
                box.setSelectedItemIndex (i, juce::sendNotificationSync);
    }
} // namespace

// Holds what each test's network and editor lean on: the registry, a holder with a main
// controller, and the updater. As members they are built before SetUp installs the editors and
// outlive the networks and components, which are locals of the test bodies.
struct NeuralEditor : public ::testing::Test
{
    void SetUp() override
    {
        math::Factory::installEditors();
    }

    NodePropertyRegistry::ScopedReference registry;
    ControllerHolder holder;
    kobu::PooledUIUpdater updater;
};

TEST_F (NeuralEditor, ListsTheControllersNetworksAndWritesThePickedTexts)
{
    auto* networks = kobu::NeuralNetwork::Holder::getOrCreate (&holder.mc);
    // Both networks must exist before the editor is built, because its box is filled once. They
    // are not in alphabetical order, so the checks below also pin that the box keeps the order of
    // creation.
    networks->getOrCreateNeuralNetwork ("lstm");
    networks->getOrCreateNeuralNetwork ("dense");

    DspNetwork network (modeltest::parseNetwork (neuralNetworkXml), &holder);
    auto* node = network.getNodeWithId ("neural");
    ASSERT_NE (node, nullptr);

    NodeComponent component (node, &updater);
    auto* editor = dynamic_cast<math::NeuralComp*> (component.getExtraComponent());
    ASSERT_NE (editor, nullptr);

    // The second box starts at 4 + 24 + 4 = 32: a margin, the first box and a gap.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 128, 64));
    EXPECT_EQ (editor->getModelSelector().getBounds(), juce::Rectangle<int> (0, 4, 128, 24));
    EXPECT_EQ (editor->getHpfSelector().getBounds(), juce::Rectangle<int> (0, 32, 128, 24));

    auto& model = editor->getModelSelector();
    ASSERT_EQ (model.getNumItems(), 2);
    EXPECT_EQ (model.getItemText (0), "lstm");
    EXPECT_EQ (model.getItemText (1), "dense");

    auto& hpf = editor->getHpfSelector();
    ASSERT_EQ (hpf.getNumItems(), 3);
    EXPECT_EQ (hpf.getItemText (1), "1 Hz");
    // Item ids are the index plus one, as JUCE keeps id 0 for "nothing selected".
    EXPECT_EQ (hpf.getItemId (2), 3);
    EXPECT_EQ (hpf.getText(), "Off");

    pick (model, "dense");
    EXPECT_EQ (propertyOf (node, "Model"), "dense");
    pick (hpf, "5 Hz");
    EXPECT_EQ (propertyOf (node, "HpfFreq"), "5 Hz");

    // A later network appears only in a new editor.
    networks->getOrCreateNeuralNetwork ("later");
    EXPECT_EQ (model.getNumItems(), 2);
    // The static list is read anew and already has the third network, while the box above still
    // shows two.
    EXPECT_EQ (math::NeuralComp::getNetworkIds (node).size(), 3);
}

TEST_F (NeuralEditor, WithoutNetworksTheModelBoxIsEmptyAndALowEditorShrinksTheSecondBox)
{
    DspNetwork network (modeltest::parseNetwork (neuralNetworkXml), &holder);
    auto* node = network.getNodeWithId ("neural");
    ASSERT_NE (node, nullptr);
    math::NeuralComp editor (node, &updater);

    EXPECT_EQ (editor.getModelSelector().getNumItems(), 0);

    // The boxes share what is left after a margin of 4 at the top and the bottom. At height 40
    // that is 4 ... 36, so the second box, starting at 32, keeps 4 pixels. At 30 it is 4 ... 26:
    // the first box is cut to 22 and nothing remains for the second. Heights end at 0 and never go
    // negative.
    const struct { int height; juce::Rectangle<int> first, second; } cases[] = {
        { 64, { 0, 4, 128, 24 }, { 0, 32, 128, 24 } },
        { 40, { 0, 4, 128, 24 }, { 0, 32, 128, 4 } },
        { 30, { 0, 4, 128, 22 }, { 0, 26, 128, 0 } },
        { 4,  { 0, 4, 128, 0 },  { 0, 4, 128, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        editor.setSize (128, c.height);
        EXPECT_EQ (editor.getModelSelector().getBounds(), c.first);
        EXPECT_EQ (editor.getHpfSelector().getBounds(), c.second);
    }

    // The loop left the editor 4 pixels high, so this strip is its whole area, with both boxes at
    // height 0; any paint found would come from the editor itself.
    EXPECT_FALSE (kobu::test::isPaintedIn (kobu::test::paintIntoImage (editor), { 0, 0, 128, 4 })) << "no background";
}

TEST_F (NeuralEditor, InAContainerTheNodeShowsItsHeaderAboveTheEditor)
{
    // The graph shows the node in the box with its header (name, power and delete buttons),
    // its editor below it.
    DspNetwork network (modeltest::parseNetwork (neuralNetworkXml), &holder);
    auto* node = network.getNodeWithId ("neural");
    ASSERT_NE (node, nullptr);

    // The component owns the box and the editor inside it; the pointers taken below are borrowed
    // and valid while it lives.
    auto component = ContainerComponent::createChildComponent (node, &updater);
    auto* box = dynamic_cast<DefaultParameterNodeComponent*> (component.get());
    ASSERT_NE (box, nullptr) << "the node's box with its header";
    // The neural node has no parameters, so the box has its header and editor but no sliders.
    EXPECT_EQ (box->getNumSliders(), 0);

    auto* editor = dynamic_cast<math::NeuralComp*> (box->getExtraComponentOfBox());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getObject(), node);

    // The size comes from the same layout that places nodes in the graph, so the checks below
    // cover the layout and the box together.
    component->setBounds (NodeBoxLayout::getGraphBounds (*node, {}, &updater));
    EXPECT_TRUE (box->getHeader().isVisible());
    EXPECT_EQ (box->getHeader().getBounds().getHeight(), 24);
    EXPECT_GE (editor->getY(), 24) << "below the header";
    // A full 24 pixels means that the layout gave the editor at least 4 + 24 + 4 = 32; a lower
    // editor would cut this box first.
    EXPECT_EQ (editor->getModelSelector().getHeight(), 24);
}

} // namespace vantra::node_tests
