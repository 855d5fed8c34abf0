#pragma once

#include "nodegraph/NodeBase.h"
#include "nodegraph/NodeProperty.h"
#include "nodegraph/math/neural.h"

namespace vantra::math
{

/** The "neural" node: runs the signal through a neural network of the main controller, one
    model instance per channel (and voice), see neural.

    "Model" names the network (an id that names none makes an empty network of that name, which
    passes the signal); choosing another one connects and prepares at once, the empty text
    stops following it but keeps the copy in use. "HpfFreq" ("1 Hz", "5 Hz", anything else off)
    switches the high-pass after the model.
*/
template <int NumVoices>
class NeuralNode : public NodeBase
{
public:
    NeuralNode (DspNetwork* network, juce::ValueTree tree);
    ~NeuralNode() override;

    static NodeBase* createNode (DspNetwork* network, juce::ValueTree tree)    { return new NeuralNode (network, tree); }

    static juce::String getDescriptionText()
    {
        return "Runs a per-sample inference on the first channel of the signal using a neural network";
    }

    //==============================================================================
    void process (ProcessData& data) override                   { obj.process (data); }
    void prepare (PrepareSpecs specs) override;
    void processFrame (float* frame, int numChannels) override  { obj.processFrame (frame, numChannels); }
    void reset() override                                       { obj.reset(); }
    void setBypassed (bool shouldBeBypassed) override;
    bool isPolyphonic() const override                          { return NumVoices > 1; }
    juce::String getNodeDescription() const override            { return getDescriptionText(); }

    /** The graph shows the node's editor (the model and high-pass boxes) in 128 x 100. */
    juce::Point<int> getEditorAreaSize() const override         { return { 128, 100 }; }

    /** "1 hz", "1hz", "1" (any case, blanks around) give 1; "5 hz", "5hz", "5" give 5; else 0. */
    static int parseHpfMode (const juce::String& text);

    neural<NumVoices>& getProcessor() noexcept                  { return obj; }

private:
    void updateModel (const juce::Identifier& id, const juce::var& value);
    void updateHpfFrequency (const juce::Identifier& id, const juce::var& value);

    /** The write side of the network's lock, held while a copy is swapped in. */
    kobu::ReadWriteSpinLock* getNetworkLock() const;

    neural<NumVoices> obj;
    NodePropertyT<juce::String> modelProperty { "Model", juce::String() };
    NodePropertyT<juce::String> hpfProperty { "HpfFreq", juce::String ("Off") };
};

} // namespace vantra::math
