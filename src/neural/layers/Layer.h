#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace kobu::nn
{

/** One layer of our own inference: a fixed number of inputs to a fixed number of outputs, one
    frame at a time, with whatever state the layer keeps between frames.

    Every buffer a layer needs is made when it is constructed; forward() and reset() never
    allocate, lock or throw. Input and output never overlap (LayerStack gives every layer its
    own output buffer).
*/
class Layer
{
public:
    Layer (int numInputs, int numOutputs) noexcept : inSize (numInputs), outSize (numOutputs) {}
    virtual ~Layer() = default;

    /** The layer's short name ("dense", "tanh", "gru" ...). */
    virtual juce::String getName() const = 0;

    /** Clears the state that the layer carries from one frame to the next. */
    virtual void reset() noexcept {}

    /** Reads getInputSize() values and writes getOutputSize() values. */
    virtual void forward (const float* input, float* output) noexcept = 0;

    /** A copy with the same weights and a cleared state. */
    virtual std::unique_ptr<Layer> clone() const = 0;

    int getInputSize() const noexcept       { return inSize; }
    int getOutputSize() const noexcept      { return outSize; }

    /** The most values one layer may hold in weights or state: a description claiming more
        is refused before anything is allocated.
    */
    static constexpr int maxValuesPerLayer = 1 << 20;

    /** The most values all layers of one model may hold together. */
    static constexpr juce::int64 maxValuesPerModel = 1 << 22;

    /** The most inputs or outputs a layer may have. */
    static constexpr int maxSize = 1 << 16;

protected:
    const int inSize, outSize;

    JUCE_DECLARE_NON_COPYABLE (Layer)
};

} // namespace kobu::nn
