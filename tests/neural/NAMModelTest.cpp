// The WaveNet amp model: the positions of the weight list, refused lists, the activation,
// and the forward pass against a plain scalar reference of the same network.

#include "neural/nam/NAMModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kobu
{

namespace
{
    constexpr int numWeights = NAMModel::numWeights;

    // Values lie between -range and range, and the same seed gives the same list.
    std::vector<float> randomWeights (int seed, float range = 0.2f)
    {
        juce::Random r (seed);
        std::vector<float> v ((size_t) numWeights);

        for (auto& x : v)
            x = (r.nextFloat() * 2.0f - 1.0f) * range;

        // The last position is the output scale. A random value close to 0 there would shrink
        // every difference in the output and weaken the comparisons.
        v.back() = 0.8f;
        return v;
    }

    // A negative count writes the whole list and a smaller one cuts it short. It must not be
    // larger than v.size(), as the loop indexes v without a check.
    juce::String weightsText (const std::vector<float>& v, int count = -1)
    {
        juce::String s;
        s.preallocateBytes ((size_t) v.size() * 16);
        s << "{ \"version\": \"x\", \"weights\": [";

        // Nine decimals keep each value within 1e-9 of the original, well inside the 1e-7 that the
        // position test allows.
        for (int i = 0; i < (count < 0 ? (int) v.size() : count); ++i)
            s << (i > 0 ? "," : "") << juce::String (v[(size_t) i], 9);

        return s + "] }";
    }

    juce::var weightsValue (const std::vector<float>& v)
    {
        return juce::JSON::parse (weightsText (v));
    }

    /** The network written out from its formulas, one plain loop per sum, with an exact
        reciprocal square root and every past input kept in full.
    */
    struct ScalarReference
    {
        // One of the two layer arrays: n channels, m inputs and h head outputs, with ten layers.
        // past[k] holds the inputs of layer k, one vector of n values per sample, and grows for as
        // long as the reference runs.
        struct Array
        {
            int n, m, h;
            bool headBias;
            std::vector<float> in;                            // [o][i]
            std::vector<float> conv[10], bc[10], wc[10], wp[10], bp[10];  // [o][i][file tap], [o], [o], [o][i], [o]
            std::vector<float> head, headBias_;               // [o][i], [o]
            std::vector<std::vector<float>> past[10];
        };

        // These sizes account for the whole list. The first array takes 16 + 10 x (768 + 16 + 16 +
        // 256 + 16) + 128 = 10864 values, the second 128 + 10 x (192 + 8 + 8 + 64 + 8) + 8 + 1 =
        // 2937, and the scale one more: 13802.
        Array a1 { 16, 1, 8, false }, a2 { 8, 16, 1, true };
        float scale = 0.0f;

        // t is z plus a cubic term, and t / sqrt (t * t + 1) keeps the result between -1 and 1.
        // For z = 1, t is 1.18343 and the result 0.76382.
        static float act (float z)
        {
            const auto t = ((z * z) * 0.18342824f + 1.0f) * z;
            return t / std::sqrt (t * t + 1.0f);
        }

        // Copies the next count values and moves c behind them, so the order of the calls is the
        // layout of the list. v must hold at least c + count values.
        static void take (std::vector<float>& dst, const std::vector<float>& v, size_t& c, size_t count)
        {
            dst.assign (v.begin() + (long) c, v.begin() + (long) (c + count));
            c += count;
        }

        // The order of these calls must stay as it is: the list has no names, so a swapped pair
        // would still load and only give wrong sums.
        static void load (Array& a, const std::vector<float>& v, size_t& c)
        {
            const auto n = (size_t) a.n;
            take (a.in, v, c, n * (size_t) a.m);

            for (int k = 0; k < 10; ++k)
            {
                take (a.conv[k], v, c, n * n * 3);
                take (a.bc[k], v, c, n);
                take (a.wc[k], v, c, n);
                take (a.wp[k], v, c, n * n);
                take (a.bp[k], v, c, n);
            }

            take (a.head, v, c, (size_t) a.h * n);

            if (a.headBias)
                take (a.headBias_, v, c, (size_t) a.h);
        }

        explicit ScalarReference (const std::vector<float>& v)
        {
            size_t c = 0;
            load (a1, v, c);
            load (a2, v, c);
            scale = v[c];
        }

        /** Returns the last layer's output; adds the activations into acc. */
        static std::vector<float> run (Array& a, const std::vector<float>& input, float x, std::vector<float>& acc)
        {
            const auto n = a.n;
            std::vector<float> u ((size_t) n);

            for (int o = 0; o < n; ++o)
                for (int i = 0; i < a.m; ++i)
                    u[(size_t) o] += a.in[(size_t) (o * a.m + i)] * input[(size_t) i];

            for (int k = 0; k < 10; ++k)
            {
                // The spacing of the taps doubles with each layer, from 1 up to 512. The last
                // layer so reaches back 1024 samples, which with the current one makes the 1025
                // rows of the longest history.
                const auto d = 1 << k;
                // Stored before the sums, so that index t is the current input and a tap with back
                // = 0 can read it.
                a.past[k].push_back (u);
                const auto t = (int) a.past[k].size() - 1;
                std::vector<float> z ((size_t) n), out ((size_t) n);

                for (int o = 0; o < n; ++o)
                {
                    float sum = 0.0f;

                    for (int i = 0; i < n; ++i)
                        for (int ft = 0; ft < 3; ++ft)
                        {
                            // Tap 0 is the oldest. With k = 3 the spacing is 8 and the three taps
                            // read 16, 8 and 0 samples back.
                            const auto back = (2 - ft) * d;
                            // Inputs from before the first sample count as 0.
                            const auto value = t - back >= 0 ? a.past[k][(size_t) (t - back)][(size_t) i] : 0.0f;
                            sum += a.conv[k][(size_t) ((o * n + i) * 3 + ft)] * value;
                        }

                    // x is the unprocessed input sample, which every layer of both arrays gets
                    // besides the output of the layer before it.
                    z[(size_t) o] = act (sum + a.bc[k][(size_t) o] + a.wc[k][(size_t) o] * x);
                    // The head works on the sum of the activations of all ten layers, taken before
                    // the mix below.
                    acc[(size_t) o] += z[(size_t) o];
                }

                for (int o = 0; o < n; ++o)
                {
                    float q = a.bp[k][(size_t) o];

                    for (int i = 0; i < n; ++i)
                        q += a.wp[k][(size_t) (o * n + i)] * z[(size_t) i];

                    // The mix is added to the layer's input, so a layer with zero wp and bp hands
                    // u on unchanged.
                    out[(size_t) o] = u[(size_t) o] + q;
                }

                u = out;
            }

            return u;
        }

        static std::vector<float> headOf (const Array& a, const std::vector<float>& acc)
        {
            std::vector<float> g ((size_t) a.h);

            for (int o = 0; o < a.h; ++o)
            {
                g[(size_t) o] = a.headBias ? a.headBias_[(size_t) o] : 0.0f;

                for (int i = 0; i < a.n; ++i)
                    g[(size_t) o] += a.head[(size_t) (o * a.n + i)] * acc[(size_t) i];
            }

            return g;
        }

        // Must run exactly once per sample, since every call adds a row to each history.
        float process (float x)
        {
            std::vector<float> headSum (16);
            const auto last = run (a1, { x }, x, headSum);
            // The head of the first array gives 8 values, as many as the second has channels. They
            // are the start of its activation sum, so g is not cleared in between.
            auto g = headOf (a1, headSum);
            // Only the sum collected in g is needed. The last layer's output of the second array
            // goes nowhere.
            run (a2, last, x, g);
            const auto y = headOf (a2, g);
            return y.empty() ? 0.0f : y.front() * scale;
        }
    };
} // namespace

TEST (NAMModel, TheActivationApproximatesTanhWithinItsBound)
{
    // These are values of the formula, not of tanh: at 1 it gives 0.76382 where tanh is 0.76159.
    // The wider bound of 0.004 below is the one against tanh.
    const std::pair<float, float> cases[] = { { 0.0f, 0.0f }, { 1.0f, 0.76382f }, { -1.0f, -0.76382f },
                                              { 2.0f, 0.96084f }, { 10.0f, 0.99999f } };

    for (auto [z, expected] : cases)
        EXPECT_NEAR (NAMModel::activation (z), expected, 6e-6f) << z;

    for (float z = -6.0f; z < 6.0f; z += 0.01f)
        EXPECT_NEAR (NAMModel::activation (z), std::tanh (z), 0.004f) << z;
}

TEST (NAMModel, TheWeightListIsTakenByPosition)
{
    auto v = randomWeights (1);
    // The input weights of the first array fill positions 0 to 15, so these three are the first
    // taps of its first layer.
    v[16] = 0.5f;
    v[17] = 0.25f;
    v[18] = 0.125f;
    v[(size_t) numWeights - 1] = 1.75f;

    // Has 98 extra values of 3. The scale must come from position 13801 and not from the end of
    // the list, where it would read 3.
    auto longer = v;
    longer.resize (13900, 3.0f);

    EXPECT_EQ (numWeights, 13802);

    for (const auto& list : { v, longer })
    {
        NAMModel m (weightsValue (list));
        const auto& w = m.getWeights();
        EXPECT_EQ (w.outputScale, 1.75f);

        // The file gives the taps of output 0, input 0 from the oldest to the newest.
        EXPECT_EQ (w.array1.layers[0].conv[2][0][0], 0.5f);
        EXPECT_EQ (w.array1.layers[0].conv[1][0][0], 0.25f);
        EXPECT_EQ (w.array1.layers[0].conv[0][0][0], 0.125f);
        // This value is random and comes back rounded from the text, hence the tolerance. The
        // values set by hand above survive nine decimals exactly.
        EXPECT_NEAR (w.array2.headBias[0], v[(size_t) numWeights - 2], 1e-7f);
    }
}

TEST (NAMModel, ListsThatDoNotFitFailAndChangeNothing)
{
    const auto v = randomWeights (2);
    NAMModel m (weightsValue (v));
    const auto scale = m.getWeights().outputScale;

    // The text has a single "[", so this puts one string in front of the numbers.
    auto withString = weightsText (v).replace ("[", "[\"x\",");

    struct Case
    {
        const char* what;
        juce::String text;
        const char* error;
    };

    const Case cases[] = {
        { "a string element", withString, "302" },
        { "no weights member", "{ \"version\": 1 }", "403" },
        { "root not an object", "[1, 2, 3]", "304" },
        { "weights not an array", "{ \"weights\": {} }", "302" },
        { "a short list", weightsText (v, numWeights - 1), "13801 values" },
        { "not JSON", "{ \"weights\": [1, 2", "parse" },
    };

    // The model is shared by all rows and keeps the scale of its first list, so a refused list
    // that got partly written would show here if it reached the scale.
    for (const auto& c : cases)
    {
        const auto r = m.loadWeights (c.text);
        EXPECT_TRUE (r.failed()) << c.what;
        EXPECT_TRUE (r.getErrorMessage().contains (c.error)) << c.what << ": " << r.getErrorMessage();
        EXPECT_EQ (m.getWeights().outputScale, scale) << c.what;
    }

    // A value without weights makes a model that outputs 0.
    NAMModel empty (juce::var (new juce::DynamicObject()));
    float x = 0.5f;
    empty.process (&x, &x);
    EXPECT_EQ (x, 0.0f);
}

TEST (NAMModel, TheOutputFollowsTheScalarReference)
{
    const auto v = randomWeights (3);
    // Not reset here, because the reference starts from a history of zeros, and a reset model
    // starts from the settled state that the next test checks.
    NAMModel m (weightsValue (v));
    ScalarReference reference (v);

    // Past the longest history (1025 rows) so that every ring wraps.
    for (int t = 0; t < 2200; ++t)
    {
        const auto x = 0.5f * std::sin ((float) t * 0.05f) + 0.1f * std::sin ((float) t * 0.9f);
        float y = x;
        m.process (&y, &y);
        ASSERT_NEAR (y, reference.process (x), 2e-4f) << "sample " << t;
    }
}

TEST (NAMModel, AfterResetSilenceGivesOneValueAndClonesFollowTheModel)
{
    const auto v = randomWeights (4);
    NAMModel m (weightsValue (v));
    std::unique_ptr<NeuralNetwork::ModelBase> c (m.clone());

    m.reset();
    c->reset();

    // The biases make this value differ from 0 in general. That it stays the same from the first
    // sample on means that reset leaves a history already settled on silence. From zeros the
    // output would drift while the biases work their way through the layers.
    float first = 0.0f, x = 0.0f;
    m.process (&x, &first);

    for (int i = 0; i < 200; ++i)
    {
        float y = 0.0f, z = 0.0f;
        m.process (&x, &y);
        c->process (&x, &z);
        ASSERT_FLOAT_EQ (y, first) << i;
        ASSERT_FLOAT_EQ (z, first) << i;
    }

    // Both go back to the same state, so the clone can be compared with exact equality below.
    m.reset();
    c->reset();

    for (int t = 0; t < 300; ++t)
    {
        float a = std::sin ((float) t), b = a;
        m.process (&a, &a);
        c->process (&b, &b);
        ASSERT_EQ (a, b) << t;
    }

    // A network that loads other weights into its model and is then copied, as a neural node
    // copies it when it is prepared: the copy plays the weights loaded last.
    NeuralNetwork network ("amp", nullptr);
    NeuralNetwork::ModelList models;
    models.emplace_back (new NAMModel (weightsValue (v)));
    network.replaceInstances (std::move (models));
    // Replaces the weights of seed 4 by those of seed 5 before the copy is made. The order
    // matters, as the copy has to show the later list.
    ASSERT_TRUE (network.loadWeights (weightsText (randomWeights (5))).wasOk());

    const auto copy = network.clone (1);
    network.reset (-1);
    copy->reset (-1);
    bool anyDifferentFromTheFirstWeights = false;

    for (int t = 0; t < 300; ++t)
    {
        float a = std::sin ((float) t * 0.3f), b = a, original = a;
        network.process (0, &a, &a);
        copy->process (0, &b, &b);
        m.process (&original, &original);
        ASSERT_EQ (a, b) << t;
        anyDifferentFromTheFirstWeights = anyDifferentFromTheFirstWeights || a != original;
    }

    EXPECT_TRUE (anyDifferentFromTheFirstWeights) << "the network plays the weights it loaded";

    // Zero weights give zero.
    NAMModel zero (weightsValue (std::vector<float> ((size_t) numWeights, 0.0f)));
    // With all biases at zero there is nothing for the reset to settle on but zero.
    zero.reset();
    float in = 0.7f;
    zero.process (&in, &in);
    EXPECT_EQ (in, 0.0f);
}

} // namespace kobu
