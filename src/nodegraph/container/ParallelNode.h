#pragma once

#include "nodegraph/container/NodeContainer.h"

namespace vantra
{

/** The base of the containers whose children do not form one serial line: the split, the
    multichannel and the branch container. It adds the container walk and the connection of
    container parameters; the way the children share the audio is the derived type's.
*/
class ParallelNode : public NodeBase,
                     public NodeContainer
{
public:
    ParallelNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~ParallelNode() override;

    bool forEach (const std::function<bool (juce::WeakReference<NodeBase>)>& f) override;
    juce::var addModulationConnection (const juce::var& source, Parameter* target) override;
    bool isProcessingKobuEvent() const override             { return anyChildProcessesEvents(); }
};

} // namespace vantra
