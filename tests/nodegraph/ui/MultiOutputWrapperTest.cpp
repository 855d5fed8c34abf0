// The editor of a node with a list of outputs: the node's own editor above the strip of the
// list's drag handles, 90 pixels higher than the node's editor, with the node handed on.

#include "../control/ControlNetworkHelpers.h"

#include "nodegraph/ui/multi_output_wrapper.h"
#include "nodegraph/ui/VantraExtraComponent.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

namespace vantra::control_tests
{

namespace
{
    /** A node editor of 200 x 120 that remembers the node it was bound to. */
    struct BoundEditor : public VantraExtraComponent<mothernode>
    {
        BoundEditor (mothernode* object, kobu::PooledUIUpdater* updater)
            : VantraExtraComponent<mothernode> (object, updater)
        {
            builtWithObject = object != nullptr;
            setSize (200, 120);
        }

        void initialise (ObjectWithValueTree* n) override  { node = n; }
        void timerCallback() override {}

        bool builtWithObject = false;
        ObjectWithValueTree* node = nullptr;
    };

    using Wrapper = parameter::ui::multi_output_wrapper<RunTimeXfader, BoundEditor>;
} // namespace

TEST (MultiOutputWrapper, StacksTheNodesEditorAboveItsOutputHandles)
{
    ControlNetwork net;
    kobu::PooledUIUpdater updater;
    auto* node = net.add (nodeTree ("xf", "control.xfader"));
    ASSERT_NE (node, nullptr);

    std::unique_ptr<juce::Component> c (Wrapper::createExtraComponent (&ControlNetwork::object (node), &updater));
    auto& wrapper = dynamic_cast<Wrapper&> (*c);
    wrapper.initialise (node);

    EXPECT_FALSE (wrapper.getEditor().builtWithObject) << "bound through initialise() only";
    EXPECT_EQ (wrapper.getEditor().node, node);
    EXPECT_EQ (wrapper.getBounds(), juce::Rectangle<int> (0, 0, 200, 210));
    EXPECT_EQ (wrapper.getEditor().getBounds(), juce::Rectangle<int> (0, 0, 200, 120));
    EXPECT_EQ (wrapper.getListEditor().getBounds(), juce::Rectangle<int> (0, 130, 200, 80));

    // The strip makes its handles at the first tick: a new crossfader has two outputs.
    auto& list = wrapper.getListEditor();
    list.timerCallback();
    ASSERT_EQ (list.getNumDragComponents(), 2);
    EXPECT_EQ (list.getDragComponent (1)->getBounds(), juce::Rectangle<int> (100, 32, 100, 38));
    EXPECT_EQ (list.getDragComponent (1)->getOutputIndex(), 1);

    // Lower than the editor: the editor is cut, the strip gets nothing.
    wrapper.setSize (200, 100);
    EXPECT_EQ (wrapper.getEditor().getBounds(), juce::Rectangle<int> (0, 0, 200, 100));
    EXPECT_EQ (wrapper.getListEditor().getBounds(), juce::Rectangle<int> (0, 100, 200, 0));

    // A second tick with an unchanged count keeps the handles.
    auto* first = list.getDragComponent (0);
    list.timerCallback();
    EXPECT_EQ (list.getDragComponent (0), first);
}

} // namespace vantra::control_tests
