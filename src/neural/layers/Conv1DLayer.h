#pragma once

#include "neural/layers/Activation.h"
#include "neural/layers/Layer.h"

#include <Eigen/Core>

#include <vector>

namespace kobu::nn
{

/** A causal, dilated 1-D convolution over time, one frame per call, then an optional
    activation.

    With kernel size K and dilation D the output of frame t is
    bias + sum over k of W[k] x[t - (K - 1 - k) D]: tap 0 multiplies the oldest input, tap K - 1
    the current one. The past inputs are a ring of (K - 1) D + 1 rows, cleared by reset().
*/
class Conv1DLayer : public Layer
{
public:
    using Matrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

    Conv1DLayer (int numInputs, int numOutputs, int kernelSize, int dilationToUse,
                 Activation::Kind activationToUse = Activation::Kind::none)
        : Layer (numInputs, numOutputs),
          numTaps (kernelSize), dilation (dilationToUse),
          numRows ((kernelSize - 1) * dilationToUse + 1),
          taps ((size_t) kernelSize, Matrix::Zero (numOutputs, numInputs)),
          bias (Eigen::VectorXf::Zero (numOutputs)),
          history (Matrix::Zero (numRows, numInputs)),
          activation (activationToUse)
    {
    }

    /** The number of values the layer holds in weights and history, for a size check before
        one is made.
    */
    static juce::int64 getNumValues (int numInputs, int numOutputs, int kernelSize, int dilation) noexcept
    {
        return (juce::int64) kernelSize * numInputs * numOutputs
             + ((juce::int64) (kernelSize - 1) * dilation + 1) * numInputs;
    }

    juce::String getName() const override      { return "conv1d"; }

    void reset() noexcept override
    {
        history.setZero();
        writeRow = 0;
    }

    void forward (const float* input, float* output) noexcept override
    {
        history.row (writeRow) = Eigen::Map<const Eigen::RowVectorXf> (input, inSize);

        Eigen::Map<Eigen::VectorXf> y (output, outSize);
        y = bias;

        for (int k = 0; k < numTaps; ++k)
        {
            auto row = writeRow - (numTaps - 1 - k) * dilation;

            if (row < 0)
                row += numRows;

            y.noalias() += taps[(size_t) k] * history.row (row).transpose();
        }

        writeRow = writeRow + 1 == numRows ? 0 : writeRow + 1;
        Activation::apply (activation, output, outSize);
    }

    std::unique_ptr<Layer> clone() const override
    {
        auto c = std::make_unique<Conv1DLayer> (inSize, outSize, numTaps, dilation, activation);
        c->taps = taps;
        c->bias = bias;
        return c;
    }

    /** The weight of tap k (0 the oldest), output o, input i. */
    void setWeight (int k, int o, int i, float v) noexcept  { taps[(size_t) k] (o, i) = v; }
    void setBias (int o, float v) noexcept                  { bias[o] = v; }

    int getKernelSize() const noexcept          { return numTaps; }
    int getDilation() const noexcept            { return dilation; }

private:
    const int numTaps, dilation, numRows;
    std::vector<Matrix> taps;
    Eigen::VectorXf bias;
    Matrix history;
    int writeRow = 0;
    const Activation::Kind activation;
};

} // namespace kobu::nn
