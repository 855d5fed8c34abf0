#pragma once

// Control nodes shown in node components with the editors the control family installs, as
// the graph shows them.

#include "ControlNetworkHelpers.h"

#include "nodegraph/control/Factory.h"
#include "nodegraph/ui/NodeComponent.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace vantra::control_tests
{

struct NodeEditorFixture : public ::testing::Test
{
    void SetUp() override
    {
        control::Factory::installEditors();
    }

    /** Shows the node in a new node component; its editor (null when it has none). */
    juce::Component* showEditor (NodeBase* node)
    {
        component = std::make_unique<NodeComponent> (node, &updater);
        return component->getExtraComponent();
    }

    /** The editor of the node shown, as the type it must have (a test error otherwise). */
    template <typename EditorType>
    EditorType& show (NodeBase* node)
    {
        auto* editor = dynamic_cast<EditorType*> (showEditor (node));

        if (editor == nullptr)
            throw std::runtime_error ("the node shows another editor");

        return *editor;
    }

    static juce::ValueTree parameterTree (NodeBase* node, int index)
    {
        return node->getValueTree().getChildWithName ("Parameters").getChild (index);
    }

    ControlNetwork net;
    kobu::PooledUIUpdater updater;
    std::unique_ptr<NodeComponent> component;
};

} // namespace vantra::control_tests
