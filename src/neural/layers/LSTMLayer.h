#pragma once

#include "neural/layers/Activation.h"
#include "neural/layers/Layer.h"

#include <Eigen/Core>

#include <cmath>

namespace kobu::nn
{

/** A long short-term memory layer. The gate rows are stacked in the order input (i), forget
    (f), cell (g), output (o), u rows each:

        i = sigmoid (Wi x + Ui h + bi)      f = sigmoid (Wf x + Uf h + bf)
        g = tanh (Wg x + Ug h + bg)         o = sigmoid (Wo x + Uo h + bo)
        c = f * c + i * g                   h = o * tanh (c)

    The output is the new hidden state h.
*/
class LSTMLayer : public Layer
{
public:
    using Matrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

    LSTMLayer (int numInputs, int numUnits)
        : Layer (numInputs, numUnits),
          inputWeights (Matrix::Zero (4 * numUnits, numInputs)),
          recurrentWeights (Matrix::Zero (4 * numUnits, numUnits)),
          bias (Eigen::VectorXf::Zero (4 * numUnits)),
          hidden (Eigen::VectorXf::Zero (numUnits)),
          cell (Eigen::VectorXf::Zero (numUnits)),
          gates (Eigen::VectorXf::Zero (4 * numUnits))
    {
    }

    juce::String getName() const override      { return "lstm"; }

    void reset() noexcept override
    {
        hidden.setZero();
        cell.setZero();
    }

    void forward (const float* input, float* output) noexcept override
    {
        const auto u = outSize;
        gates.noalias() = inputWeights * Eigen::Map<const Eigen::VectorXf> (input, inSize);
        gates.noalias() += recurrentWeights * hidden;
        gates += bias;

        for (int j = 0; j < u; ++j)
        {
            const auto i = Activation::sigmoid (gates[j]);
            const auto f = Activation::sigmoid (gates[u + j]);
            const auto g = std::tanh (gates[2 * u + j]);
            const auto o = Activation::sigmoid (gates[3 * u + j]);
            cell[j] = f * cell[j] + i * g;
            hidden[j] = o * std::tanh (cell[j]);
            output[j] = hidden[j];
        }
    }

    std::unique_ptr<Layer> clone() const override
    {
        auto c = std::make_unique<LSTMLayer> (inSize, outSize);
        c->inputWeights = inputWeights;
        c->recurrentWeights = recurrentWeights;
        c->bias = bias;
        return c;
    }

    /** Rows: the gates i, f, g, o, each getOutputSize() rows; columns: inputs or units. */
    Matrix& getInputWeights() noexcept              { return inputWeights; }
    Matrix& getRecurrentWeights() noexcept          { return recurrentWeights; }
    Eigen::VectorXf& getBias() noexcept             { return bias; }

private:
    Matrix inputWeights, recurrentWeights;
    Eigen::VectorXf bias, hidden, cell, gates;
};

} // namespace kobu::nn
