#pragma once

// A network whose control nodes are shown in node components with the editors the control
// family installs.

#include "ControlNetworkHelpers.h"

#include "nodegraph/control/Factory.h"
#include "nodegraph/ui/NodeComponent.h"
#include "ui/update/PooledUIUpdater.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace vantra::control_tests
{

struct ControlEditorFixture : public ::testing::Test
{
    void SetUp() override
    {
        control::Factory::installEditors();
    }

    /** Shows the node in a node component and gives its editor, which must be an EditorType. */
    template <typename EditorType>
    EditorType& show (NodeBase* node)
    {
        component = std::make_unique<NodeComponent> (node, &updater);
        auto* editor = dynamic_cast<EditorType*> (component->getExtraComponent());

        if (editor == nullptr)
            throw std::runtime_error ("the node shows another editor");

        return *editor;
    }

    ControlNetwork net;
    kobu::PooledUIUpdater updater;
    std::unique_ptr<NodeComponent> component;
};

} // namespace vantra::control_tests
