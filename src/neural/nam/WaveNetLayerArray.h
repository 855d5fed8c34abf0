#pragma once

#include "neural/nam/WaveNetActivation.h"

#include <Eigen/Core>

#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kobu::nam
{

/** One layer array of the WaveNet amp model: an input projection, ten layers of dilated
    causal convolutions (dilations 1, 2, 4 ... 512, kernel size 3) and a head projection.
    Every size is a compile-time constant.

    Channels and inputs:
    - N channels; the input projection maps M inputs to N channels (its bias is never loaded
      and stays 0);
    - each layer: c = conv (history) + bias, z = c + wc x (x the model input sample),
      a = act (z), acc += a, output = u + pointwise (a) + pointwise bias;
    - the head projection maps the N accumulated values to H outputs (with a bias when
      HeadBias is set).

    The weights are one block (Weights), the state another (State): the model shares its
    weights between clones and copies a warmed-up state into an instance on reset. All float
    arrays are aligned to 16 bytes and handled four at a time.
*/
template <int N, int M, int H, bool HeadBias>
struct WaveNetLayerArray
{
    static_assert (N % 4 == 0, "channels are handled four at a time");

    static constexpr int numLayers = 10;
    static constexpr int kernelSize = 3;

    static constexpr int dilation (int k) noexcept      { return 1 << k; }
    static constexpr int numRows (int k) noexcept       { return 2 * dilation (k) + 1; }

    /** The first history row of layer k: 2 (2^k - 1) + k. */
    static constexpr int firstRow (int k) noexcept      { return 2 * ((1 << k) - 1) + k; }

    static constexpr int totalRows = firstRow (numLayers);

    /** The values the array takes from the weight list. */
    static constexpr int numValues = N * M + numLayers * (N * N * kernelSize + 3 * N + N * N) + H * N + (HeadBias ? H : 0);

    struct LayerWeights
    {
        alignas (16) float conv[kernelSize][N][N];   // [tap, 0 the newest][input][output]
        alignas (16) float convBias[N];
        alignas (16) float condition[N];
        alignas (16) float pointwise[N][N];          // [input][output]
        alignas (16) float pointwiseBias[N];
    };

    struct Weights
    {
        alignas (16) float input[M][N];              // [input][output]
        alignas (16) float inputBias[N];
        LayerWeights layers[numLayers];
        alignas (16) float head[N][H];               // [input][output]
        alignas (16) float headBias[H];
    };

    struct State
    {
        alignas (16) float history[totalRows][N];
        int writeIndex[numLayers];
    };

    //==============================================================================
    /** Takes the array's values from the list at the cursor, in the file's order. The list must
        hold numValues values from the cursor on.
    */
    static void setWeights (Weights& w, const std::vector<float>& v, size_t& c)
    {
        if (v.size() < c + (size_t) numValues)
            throw std::length_error ("the weight list is too short");

        for (int o = 0; o < N; ++o)
            for (int i = 0; i < M; ++i)
                w.input[i][o] = v[c++];

        std::memset (w.inputBias, 0, sizeof (w.inputBias));

        for (auto& l : w.layers)
        {
            // The file lists the taps from the oldest row to the newest.
            for (int o = 0; o < N; ++o)
                for (int i = 0; i < N; ++i)
                    for (int t = 0; t < kernelSize; ++t)
                        l.conv[kernelSize - 1 - t][i][o] = v[c++];

            for (int o = 0; o < N; ++o)
                l.convBias[o] = v[c++];

            for (int o = 0; o < N; ++o)
                l.condition[o] = v[c++];

            for (int o = 0; o < N; ++o)
                for (int i = 0; i < N; ++i)
                    l.pointwise[i][o] = v[c++];

            for (int o = 0; o < N; ++o)
                l.pointwiseBias[o] = v[c++];
        }

        for (int o = 0; o < H; ++o)
            for (int i = 0; i < N; ++i)
                w.head[i][o] = v[c++];

        for (int o = 0; o < H; ++o)
            w.headBias[o] = HeadBias ? v[c++] : 0.0f;
    }

    static void clear (State& s) noexcept
    {
        std::memset (&s, 0, sizeof (State));
    }

    //==============================================================================
    /** out[0..Q) = bias + sum over i of w[i][..] in[i]: four outputs per step. */
    template <int P, int Q>
    static void project (const float (&w)[P][Q], const float* bias, const float* in, float* out) noexcept
    {
        // The weights of one input lie together: column i of a Q x P column-major matrix.
        constexpr int order = (Q == 1 && P != 1) ? Eigen::RowMajor : Eigen::ColMajor;
        Eigen::Map<const Eigen::Matrix<float, Q, P, order>> weights (&w[0][0]);
        Eigen::Map<const Eigen::Matrix<float, P, 1>> x (in);
        Eigen::Map<Eigen::Matrix<float, Q, 1>> y (out);

        if (bias != nullptr)
            y = Eigen::Map<const Eigen::Matrix<float, Q, 1>> (bias);
        else
            y.setZero();

        y.noalias() += weights * x;
    }

    /** One layer step of layer K: u its input, x the condition, acc the head accumulator. */
    template <int K>
    static void layerForward (const LayerWeights& w, State& s, const float* u, float x, float* acc, float* output) noexcept
    {
        constexpr int d = dilation (K), rows = numRows (K);
        auto* history = s.history + firstRow (K);
        const auto p = s.writeIndex[K];

        std::memcpy (history[p], u, sizeof (float) * N);

        const int taps[kernelSize] = { p, (p + rows - d) % rows, (p + rows - 2 * d) % rows };

        alignas (16) float z[N];
        Eigen::Map<Eigen::Matrix<float, N, 1>, Eigen::Aligned16> zv (z);
        zv.setZero();

        for (int k = 0; k < kernelSize; ++k)
        {
            Eigen::Map<const Eigen::Matrix<float, N, N, Eigen::ColMajor>, Eigen::Aligned16> weights (&w.conv[k][0][0]);
            zv.noalias() += weights * Eigen::Map<const Eigen::Matrix<float, N, 1>, Eigen::Aligned16> (history[taps[k]]);
        }

        s.writeIndex[K] = p == rows - 1 ? 0 : p + 1;

        for (int o = 0; o < N; ++o)
            z[o] = (z[o] + w.convBias[o]) + w.condition[o] * x;

        WaveNetActivation::apply (z, N);

        for (int o = 0; o < N; ++o)
            acc[o] += z[o];

        alignas (16) float q[N];
        project (w.pointwise, w.pointwiseBias, z, q);

        for (int o = 0; o < N; ++o)
            output[o] = u[o] + q[o];
    }

    /** The whole array: input (M values), condition x, head accumulator acc (N values), the
        last layer's output (N values) and the head output (H values).
    */
    static void forward (const Weights& w, State& s, const float* input, float x, float* acc,
                         float* lastOutput, float* headOutput) noexcept
    {
        alignas (16) float a[N], b[N];
        project (w.input, w.inputBias, input, a);

        runLayers (w, s, a, b, x, acc, std::make_integer_sequence<int, numLayers>());

        // Ten layers swap the buffers an even number of times: the last output is in a.
        std::memcpy (lastOutput, a, sizeof (a));
        project (w.head, HeadBias ? w.headBias : nullptr, acc, headOutput);
    }

private:
    template <int... K>
    static void runLayers (const Weights& w, State& s, float* a, float* b, float x, float* acc,
                           std::integer_sequence<int, K...>) noexcept
    {
        float* in = a;
        float* out = b;
        ((layerForward<K> (w.layers[K], s, in, x, acc, out), std::swap (in, out)), ...);
    }
};

} // namespace kobu::nam
