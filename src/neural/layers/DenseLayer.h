#pragma once

#include "neural/layers/Activation.h"
#include "neural/layers/Layer.h"

#include <Eigen/Core>

#include <memory>

namespace kobu::nn
{

/** A fully connected layer: y = W x + b, then an optional activation.

    W has one row per output (row j holds the weights of every input to output j); weights and
    bias start at zero. Clones share W until one of them is given a weight (a node's hundreds of
    instances hold one copy).
*/
class DenseLayer : public Layer
{
public:
    using Matrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

    DenseLayer (int numInputs, int numOutputs, Activation::Kind activationToUse = Activation::Kind::none)
        : Layer (numInputs, numOutputs),
          weights (std::make_shared<Matrix> (Matrix::Zero (numOutputs, numInputs))),
          bias (Eigen::VectorXf::Zero (numOutputs)),
          activation (activationToUse)
    {
    }

    juce::String getName() const override      { return "dense"; }

    void forward (const float* input, float* output) noexcept override
    {
        Eigen::Map<const Eigen::VectorXf> x (input, inSize);
        Eigen::Map<Eigen::VectorXf> y (output, outSize);
        y.noalias() = *weights * x;
        y += bias;
        Activation::apply (activation, output, outSize);
    }

    std::unique_ptr<Layer> clone() const override
    {
        auto c = std::make_unique<DenseLayer> (inSize, outSize, activation);
        c->weights = weights;
        c->bias = bias;
        return c;
    }

    /** Output j, input k (the first call on a shared matrix copies it). */
    void setWeight (int j, int k, float v)
    {
        if (weights.use_count() > 1)
            weights = std::make_shared<Matrix> (*weights);

        (*weights) (j, k) = v;
    }

    void setBias (int j, float v) noexcept              { bias[j] = v; }

    const Matrix& getWeights() const noexcept           { return *weights; }
    const Eigen::VectorXf& getBias() const noexcept     { return bias; }

    Activation::Kind getActivation() const noexcept     { return activation; }

private:
    std::shared_ptr<Matrix> weights;
    Eigen::VectorXf bias;
    const Activation::Kind activation;
};

} // namespace kobu::nn
