#pragma once

#include "nodegraph/ObjectWithValueTree.h"

namespace brel
{
class ExternalDataHolder;
}

namespace kobu
{
class MainController;
}

namespace vantra
{

/** A node of a network, as its data holders see it: its tree and undo manager, the complex
    data of the module that hosts its network, and that module's main controller.
*/
class NodeBase : public ObjectWithValueTree
{
public:
    ~NodeBase() override
    {
        masterReference.clear();
    }

    /** The data holder of the module that hosts the node's network; null when there is none. */
    virtual brel::ExternalDataHolder* getExternalDataHolder() const = 0;

    /** The main controller of that module; null outside a module. */
    virtual kobu::MainController* getMainController() const = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (NodeBase)
};

} // namespace vantra
