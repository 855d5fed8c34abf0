#pragma once

#include "neural/layers/Activation.h"
#include "neural/layers/Layer.h"

#include <Eigen/Core>

#include <cmath>

namespace kobu::nn
{

/** A gated recurrent unit with separate input and recurrent biases (the reset gate applied
    after the recurrent product).

    The gate rows are stacked in the order update (z), reset (r), candidate (h), u rows each:

        z = sigmoid (Wz x + bz + Uz h + cz)
        r = sigmoid (Wr x + br + Ur h + cr)
        n = tanh (Wh x + bh + r * (Uh h + ch))
        h = z * h + (1 - z) * n

    The output is the new state h.
*/
class GRULayer : public Layer
{
public:
    using Matrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

    GRULayer (int numInputs, int numUnits)
        : Layer (numInputs, numUnits),
          inputWeights (Matrix::Zero (3 * numUnits, numInputs)),
          recurrentWeights (Matrix::Zero (3 * numUnits, numUnits)),
          inputBias (Eigen::VectorXf::Zero (3 * numUnits)),
          recurrentBias (Eigen::VectorXf::Zero (3 * numUnits)),
          state (Eigen::VectorXf::Zero (numUnits)),
          gx (Eigen::VectorXf::Zero (3 * numUnits)),
          gh (Eigen::VectorXf::Zero (3 * numUnits))
    {
    }

    juce::String getName() const override      { return "gru"; }

    void reset() noexcept override             { state.setZero(); }

    void forward (const float* input, float* output) noexcept override
    {
        const auto u = outSize;
        gx.noalias() = inputWeights * Eigen::Map<const Eigen::VectorXf> (input, inSize);
        gx += inputBias;
        gh.noalias() = recurrentWeights * state;
        gh += recurrentBias;

        for (int i = 0; i < u; ++i)
        {
            const auto z = Activation::sigmoid (gx[i] + gh[i]);
            const auto r = Activation::sigmoid (gx[u + i] + gh[u + i]);
            const auto n = std::tanh (gx[2 * u + i] + r * gh[2 * u + i]);
            state[i] = z * state[i] + (1.0f - z) * n;
            output[i] = state[i];
        }
    }

    std::unique_ptr<Layer> clone() const override
    {
        auto c = std::make_unique<GRULayer> (inSize, outSize);
        c->inputWeights = inputWeights;
        c->recurrentWeights = recurrentWeights;
        c->inputBias = inputBias;
        c->recurrentBias = recurrentBias;
        return c;
    }

    /** Rows: the gates z, r, h, each getOutputSize() rows; columns: inputs or units. */
    Matrix& getInputWeights() noexcept                  { return inputWeights; }
    Matrix& getRecurrentWeights() noexcept              { return recurrentWeights; }
    Eigen::VectorXf& getInputBias() noexcept            { return inputBias; }
    Eigen::VectorXf& getRecurrentBias() noexcept        { return recurrentBias; }

private:
    Matrix inputWeights, recurrentWeights;
    Eigen::VectorXf inputBias, recurrentBias, state, gx, gh;
};

} // namespace kobu::nn
