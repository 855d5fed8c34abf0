#pragma once

#include "nodegraph/bypass/smoothed.h"
#include "nodegraph/container/SerialNode.h"

namespace vantra
{

/** "container.soft_bypass": a serial container whose bypass crossfades without clicks. A
    linear ramp over the node property "SmoothingTime" (milliseconds, default 20, used within
    0 ... 1000) fades between the children's output and the unprocessed signal; fully
    bypassed, the children are not processed at all; switching the bypass off resets them
    first and fades them in (bypass::smoothed).

    It is the container whose bypass a connection may switch (hasSoftBypass()). Events reach
    the children bypassed or not.

    Threads: bypass and smoothing changes may come from any thread (a connection switches the
    bypass on the audio thread); they take effect at the next block, frame or reset.
*/
class SoftBypassNode : public SerialNode
{
public:
    SoftBypassNode (DspNetwork* network, juce::ValueTree nodeTree);
    ~SoftBypassNode() override;

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree nodeTree)  { return new SoftBypassNode (network, std::move (nodeTree)); }

    void process (ProcessData& data) override;
    void prepare (PrepareSpecs specs) override;
    void processFrame (float* frame, int numChannels) override;
    void handleKobuEvent (kobu::KobuEvent& e) override;
    void reset() override;
    juce::String getNodeDescription() const override        { return "Allows soft bypassing without clicks"; }
    void setBypassed (bool shouldBeBypassed) override;

    bool hasSoftBypass() const override                     { return true; }

    using Wrapper = bypass::smoothed<-1, DynamicSerialProcessor>;
    const Wrapper& getWrapper() const noexcept              { return wrapper; }

private:
    NodePropertyT<int> smoothingTime { "SmoothingTime", 20 };
    Wrapper wrapper;
};

} // namespace vantra
