/*
 * Copies its input to the output buffer and applies one activation there, for models that list the
 * activation as a layer of its own.
 */
#pragma once

#include "neural/layers/Activation.h"
#include "neural/layers/Layer.h"

#include <cstring>

namespace kobu::nn
{

/** A layer that only applies a non-linearity: as many outputs as inputs. */
class ActivationLayer : public Layer
{
public:
    ActivationLayer (int size, Activation::Kind kindToUse) noexcept
        : Layer (size, size), kind (kindToUse) {}

    juce::String getName() const override      { return Activation::getName (kind); }

    void forward (const float* input, float* output) noexcept override
    {
        // apply() works in place, so the values move to output first and input stays unchanged;
        // memcpy needs the two not to overlap.
        std::memcpy (output, input, sizeof (float) * (size_t) inSize);
        Activation::apply (kind, output, outSize);
    }

    std::unique_ptr<Layer> clone() const override     { return std::make_unique<ActivationLayer> (inSize, kind); }

    Activation::Kind getKind() const noexcept          { return kind; }

private:
    const Activation::Kind kind;
};

} // namespace kobu::nn
