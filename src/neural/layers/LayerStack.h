#pragma once

#include "neural/layers/Layer.h"

#include <memory>
#include <vector>

namespace kobu::nn
{

/** Layers run in a chain, each into its own output buffer: the run-time form of a model.

    add() refuses a layer whose input size is not the output size of the layer before it (or
    the stack's input size for the first), so a forward pass never reads past a buffer. All
    buffers are made by add(); forward() allocates nothing.
*/
class LayerStack
{
public:
    explicit LayerStack (int numInputs) noexcept : inputSize (numInputs) {}

    /** Appends the layer; false (and the layer is dropped) when it does not chain. */
    bool add (std::unique_ptr<Layer> layer);

    /** Runs one frame: getInputSize() values in, getOutputSize() values out. Does nothing
        without layers.
    */
    void forward (const float* input, float* output) noexcept;

    void reset() noexcept;

    /** A copy with the same layers and weights and a cleared state. */
    std::unique_ptr<LayerStack> clone() const;

    int getInputSize() const noexcept           { return inputSize; }
    int getOutputSize() const noexcept          { return layers.empty() ? 0 : layers.back()->getOutputSize(); }

    int getNumLayers() const noexcept           { return (int) layers.size(); }
    Layer* getLayer (int index) const noexcept  { return juce::isPositiveAndBelow (index, getNumLayers()) ? layers[(size_t) index].get() : nullptr; }

private:
    const int inputSize;
    std::vector<std::unique_ptr<Layer>> layers;
    std::vector<std::vector<float>> outputs;

    JUCE_DECLARE_NON_COPYABLE (LayerStack)
};

} // namespace kobu::nn
