// The network registry and its networks: a new id starts with an empty model, build() and
// loadWeights() replace or keep the instances, processSilence() and process() keep to the
// lock.

#include "neural/DynamicModel.h"
#include "neural/EmptyModel.h"
#include "neural/NeuralNetwork.h"

#include <gtest/gtest.h>

#include <thread>

namespace kobu
{

namespace
{
    /** Linear 2 -> 3, Tanh, Linear 3 -> 1, named 0, 1, 2. */
    juce::var smallDescription()
    {
        // Each call parses the text afresh, so a test may edit the returned value without changing
        // what the next caller gets.
        return DynamicModel::createModelJSONFromText ("(0): Linear(in_features=2, out_features=3, bias=True)\n"
                                                      "(1): Tanh()\n"
                                                      "(2): Linear(in_features=3, out_features=1, bias=True)\n");
    }

    // A weight matrix has one row per output and one column per input: three rows of 2 for layer
    // 0, one row of 3 for layer 2. Tanh has no weights, so there is no key for layer 1.
    const char* const smallWeights = R"({ "0.weight": [[1, 0], [0, 1], [1, 1]], "0.bias": [0.1, 0.2, 0.3],
                                          "2.weight": [[0.5, -0.5, 1.0]], "2.bias": [0.25] })";

    // The same network worked out by hand from smallWeights. Each tanh is one row of layer 0 with
    // its bias, and its factor comes from the row of layer 2. For (0.5, -0.25) that is 0.5 *
    // tanh(0.6) - 0.5 * tanh(-0.05) + tanh(0.55) + 0.25, about 1.044.
    float reference (float a, float b)
    {
        return 0.5f * std::tanh (a + 0.1f) - 0.5f * std::tanh (b + 0.2f) + std::tanh (a + b + 0.3f) + 0.25f;
    }
} // namespace

TEST (NeuralNetworkRegistry, ANewIdHoldsOneEmptyModelAndTheSameIdGivesTheSameNetwork)
{
    NeuralNetwork::Holder holder;
    auto n = holder.getOrCreateNeuralNetwork ("amp");

    EXPECT_EQ (holder.getOrCreateNeuralNetwork ("amp").get(), n.get());
    EXPECT_EQ (holder.getNeuralNetworkIds(), juce::StringArray ("amp"));
    EXPECT_EQ (n->getRuntimeHash(), 96708);
    EXPECT_EQ (n->getNumInstances(), 1);
    EXPECT_EQ (n->getNumInputs(), 0);
    EXPECT_EQ (n->getNumOutputs(), 0);

    float x = 0.75f;
    n->process (0, &x, &x);
    EXPECT_EQ (x, 0.75f);

    // Weights need layers to go into, so loading them before any build() fails with a message of
    // its own.
    const auto r = n->loadWeights (smallWeights);
    EXPECT_TRUE (r.failed());
    EXPECT_EQ (r.getErrorMessage(), "network is not initialised");
}

TEST (NeuralNetworkRegistry, BuildKeepsTheInstanceCountAndAFailedBuildKeepsTheOldInstances)
{
    NeuralNetwork n ("n", nullptr);
    // Four instances are set up first, so that the count after build() can be told from the single
    // instance a new network starts with.
    n.setModel (std::make_unique<EmptyModel>(), 4);

    ASSERT_TRUE (n.build (smallDescription()).wasOk());
    EXPECT_EQ (n.getNumInstances(), 4);
    EXPECT_EQ (n.getNumInputs(), 2);
    ASSERT_TRUE (n.loadWeights (smallWeights).wasOk());

    // Only the middle entry is spoilt, so the build fails after a first layer that is valid.
    auto description = smallDescription();
    description.getArray()->getReference (1).getDynamicObject()->setProperty ("type", "GRU");
    const auto r = n.build (description);
    EXPECT_EQ (r.getErrorMessage(), "Can't create layer with ID GRU");

    // The old instances run on, weights and all.
    for (int i = 0; i < 4; ++i)
    {
        // Every instance is checked, which also shows that loadWeights() had filled all four and
        // not just the first.
        float in[2] = { 0.5f, -0.25f }, out = 0.0f;
        n.process (i, in, &out);
        EXPECT_NEAR (out, reference (0.5f, -0.25f), 1e-5f) << i;
    }

    NeuralNetwork single ("s", nullptr);
    ASSERT_TRUE (single.build (smallDescription()).wasOk());
    EXPECT_EQ (single.getNumInstances(), 1);

    // Clearing swaps the models for ones without inputs but leaves the number of instances alone.
    n.clearModel();
    EXPECT_EQ (n.getNumInstances(), 4);
    EXPECT_EQ (n.getNumInputs(), 0);
}

TEST (NeuralNetworkRegistry, AFailedWeightLoadChangesNoInstance)
{
    NeuralNetwork n ("n", nullptr);
    ASSERT_TRUE (n.build (smallDescription()).wasOk());
    ASSERT_TRUE (n.loadWeights (smallWeights).wasOk());

    // The bias of the second layer is missing: the first layer's rows must not change either.
    const auto r = n.loadWeights (R"({ "0.weight": [[9, 9], [9, 9], [9, 9]], "0.bias": [9, 9, 9], "2.weight": [[9, 9, 9]] })");
    EXPECT_TRUE (r.failed());
    EXPECT_TRUE (r.getErrorMessage().contains ("403")) << r.getErrorMessage();

    float in[2] = { 0.5f, -0.25f }, out = 0.0f;
    n.process (0, in, &out);
    // Had the nines reached layer 0, each tanh would be close to 1 and the output about 0.5 - 0.5
    // + 1 + 0.25 = 1.25 instead of 1.044, far outside the tolerance.
    EXPECT_NEAR (out, reference (0.5f, -0.25f), 1e-5f);

    EXPECT_TRUE (n.loadWeights ("not json").failed());
}

TEST (NeuralNetworkRegistry, ResetAndSilenceReachTheInstancesTheIndexNames)
{
    NeuralNetwork n ("n", nullptr);
    ASSERT_TRUE (n.build (smallDescription()).wasOk());
    // A copy made with a count of 0 holds no instances, so process() finds nothing at index 0 and
    // leaves the buffer as it was.
    auto copy = n.createCopy (0);
    EXPECT_EQ (copy->getNumInstances(), 0);

    float x[2] = { 1.0f, 2.0f };
    copy->process (0, x, x);
    EXPECT_EQ (x[0], 1.0f);

    // Out-of-range indices and zero samples do nothing; a zero count returns before the lock.
    n.reset (-2);
    // With one instance, index 1 is the first one past the end.
    n.reset (1);
    n.processSilence (5, 10);

    // There is no value to check here: the test passes by finishing. If a zero count went on to
    // wait for this lock, join() would never return.
    ReadWriteSpinLock::ScopedWriteLock held (n.getLock());
    std::thread other ([&] { n.processSilence (-1, 0); });
    other.join();
}

TEST (NeuralNetworkRegistry, ProcessSkipsTheSampleWhileAnotherThreadWrites)
{
    NeuralNetwork n ("n", nullptr);
    ASSERT_TRUE (n.build (smallDescription()).wasOk());
    ASSERT_TRUE (n.loadWeights (smallWeights).wasOk());

    float in[2] = { 0.5f, -0.25f };
    float out = -7.0f;

    {
        ReadWriteSpinLock::ScopedWriteLock held (n.getLock());
        std::thread other ([&] { n.process (0, in, &out); });
        other.join();
        EXPECT_EQ (out, -7.0f);

        // The writing thread itself runs.
        n.process (0, in, &out);
        // The same call on the same instance now gives the full result, so the skip above came
        // from the lock and not from a network that could not run.
        EXPECT_NEAR (out, reference (0.5f, -0.25f), 1e-5f);
    }
}

TEST (NeuralNetworkRegistry, LayersOfTheFirstInstanceAreDescribed)
{
    NeuralNetwork n ("n", nullptr);
    ASSERT_TRUE (n.build (smallDescription()).wasOk());

    const auto layers = n.describeLayers();
    // The loop below indexes three entries, so a wrong size has to stop the test here.
    ASSERT_EQ (layers.size(), 3);

    // The reported names are not the "0", "1" and "2" of the description. Tanh is printed without
    // sizes, so its 3 in and 3 out follow from the layer before it.
    const char* types[] = { "Linear", "Tanh", "Linear" };
    const char* names[] = { "dense", "tanh", "dense" };
    const int sizes[][2] = { { 2, 3 }, { 3, 3 }, { 3, 1 } };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (layers[i]["type"].toString(), types[i]);
        EXPECT_EQ (layers[i]["name"].toString(), names[i]);
        EXPECT_EQ ((int) layers[i]["inputs"], sizes[i][0]);
        EXPECT_EQ ((int) layers[i]["outputs"], sizes[i][1]);
        EXPECT_EQ ((bool) layers[i]["isActivation"], i == 1);
    }

    EXPECT_EQ (NeuralNetwork ("e", nullptr).describeLayers().size(), 0);
}

} // namespace kobu
