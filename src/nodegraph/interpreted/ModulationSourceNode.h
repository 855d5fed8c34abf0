#pragma once

#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/parameter/dynamic_base_holder.h"

namespace vantra
{

/** A wrapper node with a modulation output. Its modulation targets connect to the output's
    holder; the connections are rebuilt when the node is prepared.
*/
class ModulationSourceNode : public WrapperNode
{
public:
    ModulationSourceNode (DspNetwork* network, juce::ValueTree nodeTree) : WrapperNode (network, std::move (nodeTree)) {}
    ~ModulationSourceNode() override = default;

    /** True when the output is a normalised 0 ... 1 value. */
    virtual bool isNormalisedModulation() const = 0;

    /** The holder that the output sends its values through, or none. */
    virtual parameter::dynamic_base_holder* getParameterHolder()   { return nullptr; }

    /** Connects the output to its targets again (nothing to do until targets exist). */
    virtual void rebuildModulationConnections()                     {}

protected:
    bool prepareWasCalled = false;
};

} // namespace vantra
