// The TensorFlow-style model on our own layers: every layer kind against a plain-loop
// reference of the documented weight layouts, clones, and documents that do not fit.

#include "neural/TensorFlowModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kobu
{

namespace
{
    using Vec = std::vector<float>;
    using Mat = std::vector<Vec>;

    float sigmoid (float x) { return 1.0f / (1.0f + std::exp (-x)); }

    // Weights between -0.5 and 0.5 from a fixed seed, the same on each run. Vectors and matrices
    // draw from one generator, so changing the order of the calls in a test changes its values.
    struct Random
    {
        juce::Random r { 42 };

        Vec vec (int n) { Vec v ((size_t) n); for (auto& x : v) x = r.nextFloat() - 0.5f; return v; }
        Mat mat (int rows, int cols) { Mat m; for (int i = 0; i < rows; ++i) m.push_back (vec (cols)); return m; }
    };

    // Nine decimals round a weight by no more than 5e-10, well below the 1e-5 that compare()
    // allows.
    juce::String text (const Vec& v)
    {
        juce::StringArray s;
        for (auto x : v) s.add (juce::String (x, 9));
        return "[" + s.joinIntoString (",") + "]";
    }

    juce::String text (const Mat& m)
    {
        juce::StringArray s;
        for (auto& r : m) s.add (text (r));
        return "[" + s.joinIntoString (",") + "]";
    }

    // The layers are JSON text already and are joined as they stand.
    juce::String document (int inputs, const juce::StringArray& layers)
    {
        return "{ \"in_shape\": [null, " + juce::String (inputs) + "], \"layers\": [" + layers.joinIntoString (",") + "] }";
    }

    // The output count goes last in the shape. Each entry of weights must be JSON text, and extra
    // has to begin with its own comma because it lands right behind the weights array.
    juce::String layer (const char* type, const char* activation, int outputs, const juce::StringArray& weights, const char* extra = "")
    {
        return juce::String ("{ \"type\": \"") + type + "\", \"activation\": \"" + activation + "\", \"shape\": [null, null, "
             + juce::String (outputs) + "], \"weights\": [" + weights.joinIntoString (",") + "]" + extra + " }";
    }

    // A refused document is recorded as a failure but still returned as null, so a caller should
    // assert the pointer before using it.
    std::unique_ptr<TensorFlowModel> make (const juce::String& json)
    {
        auto r = juce::Result::ok();
        auto m = TensorFlowModel::createFromText (json, r);
        EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
        return m;
    }

    /** kernel [in][out] applied as Keras does. */
    Vec dense (const Mat& k, const Vec& b, const Vec& x)
    {
        // The bias sets the number of outputs and is the starting sum. With rows [1,2,3] and
        // [4,5,6], a zero bias and the input (1, 0), the result is (1, 2, 3).
        Vec y = b;
        for (size_t o = 0; o < y.size(); ++o)
            for (size_t i = 0; i < x.size(); ++i)
                y[o] += k[i][o] * x[i];
        return y;
    }

    /** Runs the model and the reference over the same inputs and compares every output. */
    template <typename Reference>
    void compare (TensorFlowModel& m, int inputs, Reference&& reference, int numFrames = 40)
    {
        Random rnd;
        // The inputs get another seed than the weights, so they don't repeat the same numbers.
        rnd.r.setSeed (7);
        Vec out ((size_t) m.getNumOutputs());

        for (int t = 0; t < numFrames; ++t)
        {
            const auto x = rnd.vec (inputs);
            m.process (x.data(), out.data());
            // The reference is called once per frame and in step with the model, since some
            // references keep state from one frame to the next.
            const auto expected = reference (x);

            // The sizes must agree before the loop reads expected by the indices of out.
            ASSERT_EQ (expected.size(), out.size());

            for (size_t o = 0; o < out.size(); ++o)
                ASSERT_NEAR (out[o], expected[o], 1e-5f) << "frame " << t << ", output " << o;
        }
    }
} // namespace

TEST (TensorFlowModel, DenseTanhMatchesTheReferenceAndWritesOnlyItsOutputs)
{
    Random rnd;
    const auto k1 = rnd.mat (2, 3), k2 = rnd.mat (3, 1);
    const auto b1 = rnd.vec (3), b2 = rnd.vec (1);
    auto m = make (document (2, { layer ("dense", "tanh", 3, { text (k1), text (b1) }),
                                  layer ("dense", "", 1, { text (k2), text (b2) }) }));
    ASSERT_NE (m, nullptr);
    EXPECT_EQ (m->getNumInputs(), 2);
    EXPECT_EQ (m->getNumOutputs(), 1);

    compare (*m, 2, [&] (const Vec& x)
    {
        // Only the hidden layer is squashed: the second layer has an empty activation and stays
        // linear.
        auto h = dense (k1, b1, x);
        for (auto& v : h) v = std::tanh (v);
        return dense (k2, b2, h);
    });

    auto single = make (document (2, { layer ("dense", "", 3, { text (k1), text (b1) }) }));
    // The fourth float is a guard behind the three outputs. With the input (1, 0), output 1 is the
    // kernel's row 0, column 1 plus its bias, so a kernel read with rows and columns swapped would
    // show.
    float in[2] = { 1.0f, 0.0f }, out[4] = { 0, 0, 0, 99.0f };
    single->process (in, out);
    EXPECT_NEAR (out[1], k1[0][1] + b1[1], 1e-6f);
    EXPECT_EQ (out[3], 99.0f);

    EXPECT_EQ (single->loadWeights ("{}").getErrorMessage(), "Tensor Flow models will initialise their weights with the model JSON");
}

TEST (TensorFlowModel, RecurrentLayersMatchTheReferenceAndClonesFollowAfterReset)
{
    Random rnd;
    const int in = 2, u = 3;
    // The GRU packs its three parts side by side in 3 * 3 = 9 columns: update gate in 0 to 2,
    // reset gate in 3 to 5, candidate in 6 to 8. Its bias has two rows, one for the input and one
    // for the recurrent product.
    const auto gk = rnd.mat (in, 3 * u), gr = rnd.mat (u, 3 * u), gb = rnd.mat (2, 3 * u);
    // The LSTM has four parts in 12 columns: input gate, forget gate, candidate and output gate.
    // Its kernel has u rows, not in, because it is fed by the GRU's 3 outputs.
    const auto lk = rnd.mat (u, 4 * u), lr = rnd.mat (u, 4 * u);
    const auto lb = rnd.vec (4 * u);

    auto m = make (document (in, { layer ("gru", "", u, { text (gk), text (gr), text (gb) }),
                                   layer ("lstm", "", u, { text (lk), text (lr), text (lb) }) }));
    ASSERT_NE (m, nullptr);

    // The states live outside the lambda so that they carry over between frames, and start at zero
    // like a new model.
    Vec h (u, 0.0f), lh (u, 0.0f), lc (u, 0.0f);

    auto reference = [&] (const Vec& x)
    {
        // Both products are taken from the previous state, before the swap below replaces it.
        const auto gx = dense (gk, gb[0], x), gh = dense (gr, gb[1], h);
        Vec nh (u);
        for (int j = 0; j < u; ++j)
        {
            const auto z = sigmoid (gx[j] + gh[j]);
            const auto r = sigmoid (gx[u + j] + gh[u + j]);
            // The reset gate scales the recurrent product after its bias was added. Scaling the
            // state before the product would give other numbers.
            const auto n = std::tanh (gx[2 * u + j] + r * gh[2 * u + j]);
            // The update gate weighs the old state: at 1 the state stays as it is, at 0 the
            // candidate replaces it.
            nh[j] = z * h[j] + (1 - z) * n;
        }
        h.swap (nh);

        auto g = dense (lk, lb, h);
        // The LSTM has a single bias, already added in the line above, so the recurrent product
        // gets zeros. Passing lb again would count it twice.
        const auto rg = dense (lr, Vec (4 * u, 0.0f), lh);
        for (int j = 0; j < 4 * u; ++j) g[j] += rg[j];
        for (int j = 0; j < u; ++j)
        {
            // The cell state must be updated first, since the output on the next line is taken
            // from the new value.
            lc[j] = sigmoid (g[u + j]) * lc[j] + sigmoid (g[j]) * std::tanh (g[2 * u + j]);
            lh[j] = sigmoid (g[3 * u + j]) * std::tanh (lc[j]);
        }
        return lh;
    };

    compare (*m, in, reference);

    std::unique_ptr<NeuralNetwork::ModelBase> copy (m->clone());
    // The model has 40 frames of state behind it by now. Resetting both puts them at the same
    // start, whatever state the clone took along.
    m->reset();
    copy->reset();

    for (int t = 0; t < 20; ++t)
    {
        float x[2] = { std::sin ((float) t), 0.5f }, a[3], b[3];
        m->process (x, a);
        copy->process (x, b);
        // The bytes are compared without a tolerance: the same weights, state and arithmetic must
        // give identical floats.
        ASSERT_EQ (std::memcmp (a, b, sizeof (a)), 0) << t;
    }
}

TEST (TensorFlowModel, ConvolutionAndBatchNormMatchTheReference)
{
    Random rnd;
    const int in = 2, out = 3, taps = 3, dilation = 2;
    Mat kernel[taps];
    juce::StringArray kernelText;

    for (auto& k : kernel)
    {
        k = rnd.mat (in, out);
        kernelText.add (text (k));
    }

    const auto bias = rnd.vec (out), gamma = rnd.vec (out), beta = rnd.vec (out), mean = rnd.vec (out);
    Vec variance (out);
    // The variance stays between 0.5 and 1.5, because its square root divides below and the usual
    // range reaches under zero.
    for (auto& v : variance) v = 0.5f + rnd.r.nextFloat();

    // The kernel size, dilation and epsilon are spelled out in the JSON, so they must change
    // together with taps, dilation and the 0.01 in the reference.
    auto m = make (document (in, { layer ("conv1d", "relu", out, { "[" + kernelText.joinIntoString (",") + "]", text (bias) },
                                          ", \"kernel_size\": [3], \"dilation\": [2]"),
                                   layer ("batchnorm", "", out, { text (gamma), text (beta), text (mean), text (variance) },
                                          ", \"epsilon\": 0.01"),
                                   layer ("activation", "sigmoid", out, {}) }));
    ASSERT_NE (m, nullptr);

    std::vector<Vec> past;

    compare (*m, in, [&] (const Vec& x)
    {
        past.push_back (x);
        Vec y = bias;

        for (int k = 0; k < taps; ++k)
        {
            // The last tap is the current frame: taps 0, 1 and 2 look 4, 2 and 0 frames back.
            const auto back = (taps - 1 - k) * dilation;

            // Frames before the start count as silence. Frame 0 uses only tap 2, tap 1 joins at
            // frame 2 and tap 0 at frame 4.
            if ((int) past.size() > back)
            {
                const auto& row = past[past.size() - 1 - (size_t) back];
                for (int o = 0; o < out; ++o)
                    for (int i = 0; i < in; ++i)
                        y[o] += kernel[k][i][o] * row[i];
            }
        }

        // The steps follow the order of the layers: relu of the convolution, then the
        // normalisation, then the sigmoid layer.
        for (int o = 0; o < out; ++o)
        {
            y[o] = juce::jmax (0.0f, y[o]);
            y[o] = gamma[o] * (y[o] - mean[o]) / std::sqrt (variance[o] + 0.01f) + beta[o];
            y[o] = sigmoid (y[o]);
        }

        return y;
    });
}

TEST (TensorFlowModel, DocumentsThatDoNotFitAreRefused)
{
    // This kernel and bias fit 2 inputs and 3 outputs, so a case that uses both is refused for
    // something else.
    const auto k = "[[1,2,3],[4,5,6]]", b = "[0,0,0]";

    struct Case
    {
        const char* what;
        juce::String json;
        // A part of the expected message, not the whole of it.
        const char* error;
    };

    // Some cases could fail in more than one way, and the text pins down which check answers. An
    // activation with 3 outputs for 2 inputs is a mismatch, but one with 100000000 is reported as
    // out of range. In the chaining case, layer one gives 3 values and the next kernel has only 2
    // rows.
    const Case cases[] = {
        { "no layers", document (2, {}), "no layers" },
        { "no in_shape", "{ \"layers\": [] }", "403" },
        { "not an object", "[1, 2]", "" },
        { "kernel too short", document (2, { layer ("dense", "", 3, { "[[1,2,3]]", b }) }), "needs 2 rows" },
        { "bias too short", document (2, { layer ("dense", "", 3, { k, "[0]" }) }), "bias" },
        { "no bias", document (2, { layer ("dense", "", 3, { k }) }), "weight arrays" },
        { "string weight", document (2, { layer ("dense", "", 3, { "[[1,2,\"x\"],[4,5,6]]", b }) }), "302" },
        { "unknown type", document (2, { layer ("GRU", "", 3, {}) }), "Can't create layer with ID GRU" },
        { "unknown activation", document (2, { layer ("dense", "swish", 3, { k, b }) }), "Unknown activation" },
        { "activation resizes", document (2, { layer ("activation", "tanh", 3, {}) }), "as many outputs" },
        { "huge claimed size", document (2, { layer ("activation", "tanh", 100000000, {}) }), "out of range" },
        { "huge dilation", document (2, { layer ("conv1d", "", 3, { "[[[1,2,3],[4,5,6]]]", b }, ", \"kernel_size\": 1000, \"dilation\": 60000") }), "too large" },
        { "second layer does not chain", document (2, { layer ("dense", "", 3, { k, b }), layer ("dense", "", 1, { "[[1],[2]]", "[0]" }) }), "needs 3 rows" },
        { "not json", "{ \"in_shape\": ", "parse" },
    };

    for (const auto& c : cases)
    {
        // The result starts as ok for each case, so a failure can only come from this call.
        auto r = juce::Result::ok();
        EXPECT_EQ (TensorFlowModel::createFromText (c.json, r), nullptr) << c.what;
        EXPECT_TRUE (r.failed()) << c.what;
        EXPECT_TRUE (r.getErrorMessage().contains (c.error)) << c.what << ": " << r.getErrorMessage();
    }

    // A value goes through JUCE's writer.
    auto r = juce::Result::ok();
    // The same k and b are accepted here, which shows that the refusals above don't come from
    // them.
    EXPECT_NE (TensorFlowModel::create (juce::JSON::parse (document (2, { layer ("dense", "", 3, { k, b }) })), r), nullptr);
}

} // namespace kobu
