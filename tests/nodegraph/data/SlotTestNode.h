#pragma once

// A bare node for the tests of data slots: its tree holds the slots' children, and its
// network's data is whatever external data holder the test gives it (none by default).

#include "nodegraph/NodeBase.h"

namespace vantra::data_tests
{

struct SlotTestNode : public NodeBase
{
    void process (ProcessData&) override                        {}
    void processFrame (float*, int) override                    {}
    void reset() override                                       {}
    juce::ValueTree getValueTree() const override               { return tree; }
    juce::UndoManager* getUndoManager() const override          { return nullptr; }
    brel::ExternalDataHolder* getExternalDataHolder() const override { return network; }
    kobu::MainController* getMainController() const override    { return nullptr; }

    juce::ValueTree tree { "Node" };
    brel::ExternalDataHolder* network = nullptr;
};

} // namespace vantra::data_tests
