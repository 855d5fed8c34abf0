#pragma once

#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/network/ConnectionSourceManager.h"
#include "nodegraph/parameter/dynamic_base_holder.h"

namespace vantra
{

/** A wrapper node with a modulation output, whose targets are the "Connection" children of
    its "ModulationTargets" (created when missing). A node whose object sends to several
    outputs keeps its connections under "SwitchTargets" instead, and its object binds them.

    Nothing reaches the targets before the node is first prepared: from then on every prepare
    and every change of the targets builds the output's target again and hands it to the
    output's holder (scaled into each target's range when the output is normalised).
*/
class ModulationSourceNode : public WrapperNode,
                             public ConnectionSourceManager
{
public:
    ModulationSourceNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~ModulationSourceNode() override;

    /** True when the output is a normalised 0 ... 1 value. */
    virtual bool isNormalisedModulation() const = 0;

    /** Whether the values sent are scaled into the target ranges. */
    bool usesScaledConnections() const                              { return isNormalisedModulation(); }

    /** The holder that the output sends its values through, or none. */
    virtual parameter::dynamic_base_holder* getParameterHolder()   { return nullptr; }

    /** Builds the output's target from "ModulationTargets" (once prepared). */
    virtual void rebuildModulationConnections();

    void rebuildCallback() override                                 { rebuildModulationConnections(); }

    /** Connects the target through a switch target (the source is its index) when the node
        has "SwitchTargets", else through "ModulationTargets".
    */
    juce::var addModulationConnection (const juce::var& source, Parameter* target) override;

    /** Starts following "ModulationTargets" (unless the node has "SwitchTargets"); the
        creators call it once the object is initialised.
    */
    void initModulationTargets();

protected:
    bool prepareWasCalled = false;

private:
    const parameter::dynamic_base* installedTarget = nullptr;
};

} // namespace vantra
