// The neural-network models per sample, each beside the same network written here as plain
// Eigen products, in one loop: the WaveNet amp model per sample at 48 kHz (with its real-time
// factor per voice: the audio time of a block over the time one instance needs for it), a
// dense 1-8-8-1 tanh model, and the reset of 512 WaveNet instances (what a 256-voice stereo
// node resets) beside one reset. "ratio" is ours over the other side; "allocations" counts
// the heap calls of both sides and must stay 0.

#include "neural/DynamicModel.h"
#include "neural/nam/NAMModel.h"

#include "BesideCounters.h"

#include <Eigen/Core>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace kobu::neuralBench
{

constexpr int blockSize = 480;
constexpr double sampleRate = 48000.0;

// Uniform values from -range up to, but not including, range: a draw of 0.75 gives half the range.
// The seed fixes the list, so runs are repeatable and both sides can be given the same weights.
std::vector<float> randomList (int count, float range, int seed)
{
    juce::Random r (seed);
    std::vector<float> v ((size_t) count);

    for (auto& x : v)
        x = (r.nextFloat() * 2.0f - 1.0f) * range;

    return v;
}

// Wraps the list as an object with one flat "weights" array, in the order in which PlainWaveNet
// reads it.
juce::var namJson (const std::vector<float>& list)
{
    juce::Array<juce::var> weights;

    for (auto x : list)
        weights.add (x);

    auto* obj = new juce::DynamicObject();
    obj->setProperty ("weights", weights);
    return juce::var (obj);
}

/** The same WaveNet as dynamic Eigen matrices, the histories as matrices of rows. */
struct PlainWaveNet
{
    using Mat = Eigen::MatrixXf;
    using Vec = Eigen::VectorXf;

    struct Layer
    {
        // The dilation: the layer sees the current frame and those d and 2d frames back. It
        // doubles from layer to layer, from 1 to 512.
        int d = 1;
        Mat taps[3];            // newest, d back, 2d back: n x n each
        Vec bias, cond, pointBias;
        Mat point;
        // A ring of just enough rows for the oldest tap: 3 for d = 1, and 1025 for d = 512.
        Mat history;            // (2d + 1) x n
        int write = 0;
    };

    struct Array
    {
        int n, m, h;
        Mat in, head;
        Vec headBias;
        std::vector<Layer> layers;
        // Working vectors kept between calls. After forward, a holds the last layer's output,
        // which PlainWaveNet::process passes on to the second array.
        Vec a, b, z, q, t;

        // Reads the weights from v starting at c and leaves c behind the last one used, so the
        // order of these loops is the format of the list. Nothing checks the length. The first
        // array takes 16 + 10 * 1072 + 128 = 10,864 values and the second 128 + 10 * 280 + 8 + 1 =
        // 2,937; with the scale, the list needs at least 13,802.
        Array (int channels, int inputs, int heads, bool hasBias, const std::vector<float>& v, size_t& c)
            : n (channels), m (inputs), h (heads)
        {
            in = Mat::Zero (n, m);
            for (int o = 0; o < n; ++o) for (int i = 0; i < m; ++i) in (o, i) = v[c++];

            for (int k = 0; k < 10; ++k)
            {
                Layer l;
                l.d = 1 << k;
                for (auto& t : l.taps) t = Mat::Zero (n, n);
                // The list runs from the oldest tap to the newest within each pair of channels,
                // while taps starts with the newest: the first value goes to taps[2] (2d back),
                // the third to taps[0].
                for (int o = 0; o < n; ++o) for (int i = 0; i < n; ++i) for (int t = 0; t < 3; ++t) l.taps[2 - t] (o, i) = v[c++];
                l.bias = Vec (n); for (int o = 0; o < n; ++o) l.bias[o] = v[c++];
                l.cond = Vec (n); for (int o = 0; o < n; ++o) l.cond[o] = v[c++];
                l.point = Mat (n, n); for (int o = 0; o < n; ++o) for (int i = 0; i < n; ++i) l.point (o, i) = v[c++];
                l.pointBias = Vec (n); for (int o = 0; o < n; ++o) l.pointBias[o] = v[c++];
                l.history = Mat::Zero (2 * l.d + 1, n);
                layers.push_back (std::move (l));
            }

            head = Mat (h, n);
            for (int o = 0; o < h; ++o) for (int i = 0; i < n; ++i) head (o, i) = v[c++];
            headBias = Vec::Zero (h);
            // Without a bias the vector stays zero and the cursor does not move.
            if (hasBias) for (int o = 0; o < h; ++o) headBias[o] = v[c++];

            a = b = z = q = t = Vec::Zero (n);
        }

        /** Returns the head output in out; acc is added to. */
        void forward (const Vec& input, float x, Vec& acc, Vec& out)
        {
            a.noalias() = in * input;

            for (auto& l : layers)
            {
                const auto rows = 2 * l.d + 1;
                // The current frame is stored before the taps are read, because tap 0 reads this
                // very row.
                l.history.row (l.write) = a.transpose();
                z = l.bias + l.cond * x;

                for (int k = 0; k < 3; ++k)
                    z.noalias() += l.taps[k] * l.history.row ((l.write + rows - k * l.d) % rows).transpose();

                l.write = l.write + 1 == rows ? 0 : l.write + 1;

                // These two lines approximate tanh without calling it: z = 1 gives t = 1.1834 and
                // then 0.7638, where tanh (1) is 0.7616. The result stays between -1 and 1.
                t = ((z.array().square() * 0.18342824f + 1.0f) * z.array()).matrix();
                z = (t.array() * (t.array().square() + 1.0f).rsqrt()).matrix();
                acc += z;
                // The residual path: the layer's input plus the mixed activation becomes the next
                // layer's input. b takes no part in the product, so noalias is allowed, and the
                // swap hands the result on without copying it.
                b = a + l.pointBias;
                b.noalias() += l.point * z;
                a.swap (b);
            }

            out = headBias;
            out.noalias() += head * acc;
        }
    };

    std::vector<float> list;
    // Members are initialised in the order of their declaration: a1 moves the cursor to where a2
    // starts, and a2 moves it to the scale. Reordering these members would assign the wrong
    // weights.
    size_t cursor = 0;
    Array a1, a2;
    float scale;
    Vec input1 = Vec::Zero (1), headSum = Vec::Zero (16), g = Vec::Zero (8), y = Vec::Zero (1);

    explicit PlainWaveNet (const std::vector<float>& v)
        : list (v), a1 (16, 1, 8, false, list, cursor), a2 (8, 16, 1, true, list, cursor), scale (list[cursor])
    {
    }

    float process (float x)
    {
        input1[0] = x;
        // The head sum must start at zero for every sample, since forward adds to it. g needs no
        // clearing: the first array overwrites it with its head output, and the second then adds
        // its own activations to it.
        headSum.setZero();
        a1.forward (input1, x, headSum, g);
        a2.forward (a1.a, x, g, y);
        return y[0] * scale;
    }
};

static void BM_NAMPerSample_BesidePlainEigen (benchmark::State& state)
{
    const auto list = randomList (NAMModel::numWeights, 0.1f, 1);
    NAMModel model (namJson (list));
    PlainWaveNet plain (list);
    model.reset();

    std::vector<float> a (blockSize), b (blockSize);
    kobu::bench::BesideTimer timer;
    std::chrono::steady_clock::duration ours {};
    int block = 0;

    for (auto _ : state)
    {
        // Both sides get the same sine, which runs on across blocks: block 2 starts at sample 960.
        for (int i = 0; i < blockSize; ++i)
            a[(size_t) i] = b[(size_t) i] = 0.3f * std::sin (0.01f * (float) (block * blockSize + i));

        const auto start = std::chrono::steady_clock::now();

        timer.time ([&] { for (auto& x : a) model.process (&x, &x); },
                    [&] { for (auto& x : b) x = plain.process (x); });

        ours += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize (a.data());
        benchmark::DoNotOptimize (b.data());
        ++block;
    }

    timer.report (state);
    const auto oursNs = state.counters["oursNs"].value;
    // A block of 480 samples lasts 10 ms, or 10,000,000 ns; if the model needs 2,000,000 ns for
    // it, the factor is 5. timer.report must come first, as it sets the counter read here.
    state.counters["realTimeFactorPerVoice"] = oursNs > 0.0 ? (blockSize / sampleRate * 1e9) / oursNs : 0.0;
}

static void BM_Dense1881Tanh_BesidePlainEigen (benchmark::State& state)
{
    auto result = juce::Result::ok();
    // The numbers in brackets name the layers; the weights below use the same ones, "0", "2" and
    // "4", as the tanh layers have none.
    auto model = DynamicModel::create (DynamicModel::createModelJSONFromText ("(0): Linear(in_features=1, out_features=8)\n(1): Tanh()\n"
                                                                              "(2): Linear(in_features=8, out_features=8)\n(3): Tanh()\n"
                                                                              "(4): Linear(in_features=8, out_features=1)\n"), result);
    const auto w0 = randomList (8, 1.0f, 2), w2 = randomList (64, 0.5f, 3), w4 = randomList (8, 0.5f, 4);

    // Writes a flat list as JSON rows, with value (j, k) taken from j * numColumns + k: four
    // values as 2 x 2 become [[a,b],[c,d]]. Eight decimals keep the rounding of each weight within
    // about 5e-9.
    auto rows = [] (const std::vector<float>& v, int numRows, int numColumns)
    {
        juce::StringArray r;

        for (int j = 0; j < numRows; ++j)
        {
            juce::StringArray c;
            for (int k = 0; k < numColumns; ++k) c.add (juce::String (v[(size_t) (j * numColumns + k)], 8));
            r.add ("[" + c.joinIntoString (",") + "]");
        }

        return "[" + r.joinIntoString (",") + "]";
    };

    model->loadWeights ("{ \"0.weight\": " + rows (w0, 8, 1) + ", \"0.bias\": [0,0,0,0,0,0,0,0],"
                        " \"2.weight\": " + rows (w2, 8, 8) + ", \"2.bias\": [0,0,0,0,0,0,0,0],"
                        " \"4.weight\": " + rows (w4, 1, 8) + ", \"4.bias\": [0] }");

    Eigen::Matrix<float, 8, 1> p0 = Eigen::Map<const Eigen::Matrix<float, 8, 1>> (w0.data());
    // The list is stored row by row, as rows() reads it; with Eigen's default column order the
    // plain side would use the transposed matrix.
    Eigen::Matrix<float, 8, 8, Eigen::RowMajor> p2 = Eigen::Map<const Eigen::Matrix<float, 8, 8, Eigen::RowMajor>> (w2.data());
    Eigen::Matrix<float, 1, 8> p4 = Eigen::Map<const Eigen::Matrix<float, 1, 8>> (w4.data());
    Eigen::Matrix<float, 8, 1> h1, h2;

    std::vector<float> a (blockSize), b (blockSize);
    kobu::bench::BesideTimer timer;

    for (auto _ : state)
    {
        // The input steps from 0 to 0.8 in steps of 0.05 and then starts again, so tanh is also
        // driven beyond its nearly linear part.
        for (int i = 0; i < blockSize; ++i)
            a[(size_t) i] = b[(size_t) i] = (float) (i % 17) * 0.05f;

        timer.time ([&] { for (auto& x : a) model->process (&x, &x); },
                    [&]
                    {
                        for (auto& x : b)
                        {
                            h1 = (p0 * x).array().tanh();
                            h2 = (p2 * h1).array().tanh();
                            x = p4.dot (h2.transpose());
                        }
                    });

        benchmark::DoNotOptimize (a.data());
        benchmark::DoNotOptimize (b.data());
    }

    timer.report (state);
}

static void BM_Reset512NAMInstances_BesideOneReset (benchmark::State& state)
{
    NeuralNetwork::Ptr network (new NeuralNetwork ("amp", nullptr));
    network->setModel (std::make_unique<NAMModel> (namJson (randomList (NAMModel::numWeights, 0.1f, 5))));
    auto copy = network->clone (512);
    kobu::bench::BesideTimer timer;

    for (auto _ : state)
    {
        // Both sides work on the same 512-instance copy: -1 resets all of them and 0 a single one,
        // so the ratio shows how the cost grows with the number of instances.
        timer.time ([&] { copy->reset (-1); },
                    [&] { copy->reset (0); });
    }

    timer.report (state);
}

} // namespace kobu::neuralBench

BENCHMARK (kobu::neuralBench::BM_NAMPerSample_BesidePlainEigen);
BENCHMARK (kobu::neuralBench::BM_Dense1881Tanh_BesidePlainEigen);
BENCHMARK (kobu::neuralBench::BM_Reset512NAMInstances_BesideOneReset);
