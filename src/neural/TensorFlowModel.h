#pragma once

#include "neural/NeuralNetwork.h"
#include "neural/layers/LayerStack.h"

namespace kobu
{

/** A model from a TensorFlow-style JSON document, run on our own layers.

    The document is an object with "in_shape" (an array whose last element is the input size)
    and "layers", a non-empty array of layer objects with "type", "activation" (a name, or ""
    for none), "shape" (an array whose last element is the output size) and "weights". The
    types and their weight arrays, in Keras's order (a kernel lists one row per input):

    | "type"       | "weights"                                                                    |
    |--------------|------------------------------------------------------------------------------|
    | "dense"      | kernel [inputs][outputs], bias [outputs]                                     |
    | "conv1d"     | kernel [kernel size][inputs][outputs] (tap 0 the oldest input), bias [outputs]; members "kernel_size" and "dilation" (a number or a one-element array; dilation 1 when missing) |
    | "gru"        | kernel [inputs][3 units], recurrent kernel [units][3 units], bias [2][3 units] (input bias, recurrent bias); gates in the order update, reset, candidate |
    | "lstm"       | kernel [inputs][4 units], recurrent kernel [units][4 units], bias [4 units]; gates in the order input, forget, cell, output |
    | "batchnorm"  | gamma, beta, moving mean, moving variance, [size] each; member "epsilon" (0.001 when missing) |
    | "activation" | none; its "activation" is the layer                                          |

    The activations are "tanh", "relu", "sigmoid", "elu" and "softmax". Every size and array is
    checked before a layer is made: a document that does not fit gets a failure and no model.
    The weights come with the document; loadWeights() refuses any text.
*/
class TensorFlowModel : public NeuralNetwork::ModelBase
{
public:
    /** The model of a document given as a value (written as JSON text, then read); null and
        the failure when it does not describe a model.
    */
    static std::unique_ptr<TensorFlowModel> create (const juce::var& document, juce::Result& result);

    /** The same from JSON text. */
    static std::unique_ptr<TensorFlowModel> createFromText (const juce::String& jsonText, juce::Result& result);

    //==============================================================================
    void reset() noexcept override                      { model->reset(); }
    void process (const float* input, float* output) noexcept override  { model->forward (input, output); }
    int getNumInputs() const noexcept override          { return numInputs; }
    int getNumOutputs() const noexcept override         { return numOutputs; }
    ModelBase* clone() const override;
    juce::Result loadWeights (const juce::String& jsonText) override;
    const nn::LayerStack* getLayers() const noexcept override   { return model.get(); }

private:
    TensorFlowModel() = default;

    int numInputs = 0, numOutputs = 0;
    std::unique_ptr<nn::LayerStack> model;
    juce::String modelJson;

    JUCE_DECLARE_NON_COPYABLE (TensorFlowModel)
};

} // namespace kobu
