/*
 * Builds a chain of layers and runs a frame through it, each layer after the first reading the
 * buffer the one before it filled. outputs[i] belongs to layers[i], and add() grows both together.
 */
#include "neural/layers/LayerStack.h"

#include <cstring>

namespace kobu::nn
{

bool LayerStack::add (std::unique_ptr<Layer> layer)
{
    if (layer == nullptr)
        return false;

    const auto expected = layers.empty() ? inputSize : layers.back()->getOutputSize();

    if (layer->getInputSize() != expected || layer->getOutputSize() <= 0)
        return false;

    // The size is read before the move below empties the pointer.
    outputs.emplace_back ((size_t) layer->getOutputSize(), 0.0f);
    layers.push_back (std::move (layer));
    return true;
}

void LayerStack::forward (const float* input, float* output) noexcept
{
    if (layers.empty())
        return;

    const float* in = input;

    for (size_t i = 0; i < layers.size(); ++i)
    {
        layers[i]->forward (in, outputs[i].data());
        in = outputs[i].data();
    }

    // output must have room for the last layer's output size.
    std::memcpy (output, outputs.back().data(), sizeof (float) * outputs.back().size());
}

void LayerStack::reset() noexcept
{
    for (auto& l : layers)
        l->reset();

    for (auto& o : outputs)
        std::fill (o.begin(), o.end(), 0.0f);
}

std::unique_ptr<LayerStack> LayerStack::clone() const
{
    auto c = std::make_unique<LayerStack> (inputSize);

    // Going through add() gives the copy its own zeroed buffers.
    for (auto& l : layers)
        c->add (l->clone());

    return c;
}

} // namespace kobu::nn
