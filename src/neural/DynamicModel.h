#pragma once

#include "neural/NeuralNetwork.h"
#include "neural/layers/LayerStack.h"

namespace kobu
{

/** A small feed-forward network from a layer description: a JSON array of layer records
    ("type", "name", "inputs", "outputs", "isActivation"), with the types "Linear", "Tanh",
    "ReLU" and "Sigmoid".

    Its weights come from a JSON object keyed like a PyTorch state dictionary: for every Linear
    layer "<name>.weight" (one row per output, each holding one number per input) and
    "<name>.bias" (one number per output). The weights are zero until they are loaded.

    create() checks the description before it builds anything: the layers must chain (each
    layer's inputs are the outputs of the one before it), activations keep their size, and
    no size is below 1 or beyond what a layer may hold.
*/
class DynamicModel : public NeuralNetwork::ModelBase
{
public:
    /** One record of a layer description. */
    struct LayerInfo
    {
        juce::Identifier type;
        juce::String name;
        int inputs = 0;
        int outputs = 0;
        bool isActivation = false;

        /** A new object with the members "type", "name", "inputs", "outputs" and
            "isActivation", in that order.
        */
        juce::var toJSON() const;
    };

    /** Builds the model of the description; null and a failure ("Can't create layer with ID "
        and the type for an unknown type) when it cannot be built. A value that is not an
        array gives a model without layers, of 0 inputs and 0 outputs.
    */
    static std::unique_ptr<DynamicModel> create (const juce::var& description, juce::Result& result);

    /** The layer description of the structure PyTorch prints for a module: one record per
        line that starts with "(", named by its container as PyTorch names its weights.
    */
    static juce::var createModelJSONFromText (const juce::String& text);

    /** Copies the weights of the document into the Linear layers; every member is checked
        before the first value is copied, so a failure leaves the weights as they were.
    */
    static juce::Result loadLayerWeights (const std::vector<LayerInfo>& layers, nn::LayerStack& model,
                                          const juce::String& weightsJson);

    //==============================================================================
    void reset() noexcept override;
    void process (const float* input, float* output) noexcept override;
    int getNumInputs() const noexcept override          { return numInputs; }
    int getNumOutputs() const noexcept override         { return numOutputs; }
    ModelBase* clone() const override;
    juce::Result loadWeights (const juce::String& jsonText) override;
    const nn::LayerStack* getLayers() const noexcept override   { return model.get(); }

    const std::vector<LayerInfo>& getLayerInfos() const noexcept { return layers; }
    const juce::var& getDescription() const noexcept    { return description; }

private:
    DynamicModel() = default;

    juce::String weightsJson;
    std::vector<LayerInfo> layers;
    std::unique_ptr<nn::LayerStack> model;
    int numInputs = 0, numOutputs = 0;
    juce::var description;

    JUCE_DECLARE_NON_COPYABLE (DynamicModel)
};

} // namespace kobu
