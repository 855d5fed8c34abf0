#pragma once

#include "nodegraph/routing/GlobalRoutingNodeBase.h"

namespace vantra::routing
{

/** "global_send": copies its audio, times its "Value", into the signal slot named by
    "Connection" and leaves its own audio unchanged. A slot takes one live send node; a second
    one reports "Slot already has a send node" and writes all the same.

    Channels the slot does not carry (slots of more than 8 channels carry none) are skipped.
*/
class GlobalSendNode : public GlobalRoutingNodeBase
{
public:
    GlobalSendNode (DspNetwork* network, juce::ValueTree nodeTree);

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree);

    void process (ProcessData& data) override;
    void reset() override;
    juce::String getNodeDescription() const override            { return getDescription(); }

    double getGainValue() const override                        { return 1.0; }
    bool isSource() const override                              { return true; }

    static juce::String getDescription()                        { return "Send the signal anywhere in KOBU!"; }

    template <int P>
    void setParameter (double v) noexcept                       { gain.store ((float) v); }

    void createParameters (juce::Array<parameter::Definition>& list);

private:
    juce::String connectTo (GlobalRoutingManager::Signal& slot) override;
    void disconnectFrom (GlobalRoutingManager::Signal& slot) override;

    std::atomic<float> gain { 1.0f };
};

} // namespace vantra::routing
