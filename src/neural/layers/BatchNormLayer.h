#pragma once

#include "neural/layers/Layer.h"

#include <Eigen/Core>

#include <cmath>

namespace kobu::nn
{

/** Batch normalisation at inference: y = gamma (x - mean) / sqrt (variance + epsilon) + beta,
    folded into one scale and one offset per value when the statistics are set.
*/
class BatchNormLayer : public Layer
{
public:
    explicit BatchNormLayer (int size)
        : Layer (size, size),
          scale (Eigen::VectorXf::Ones (size)),
          offset (Eigen::VectorXf::Zero (size))
    {
    }

    juce::String getName() const override      { return "batchnorm"; }

    void forward (const float* input, float* output) noexcept override
    {
        Eigen::Map<const Eigen::VectorXf> x (input, inSize);
        Eigen::Map<Eigen::VectorXf> y (output, outSize);
        y = x.cwiseProduct (scale) + offset;
    }

    std::unique_ptr<Layer> clone() const override
    {
        auto c = std::make_unique<BatchNormLayer> (inSize);
        c->scale = scale;
        c->offset = offset;
        return c;
    }

    /** The statistics of value i. */
    void set (int i, float gamma, float beta, float mean, float variance, float epsilon) noexcept
    {
        scale[i] = gamma / std::sqrt (variance + epsilon);
        offset[i] = beta - mean * scale[i];
    }

private:
    Eigen::VectorXf scale, offset;
};

} // namespace kobu::nn
