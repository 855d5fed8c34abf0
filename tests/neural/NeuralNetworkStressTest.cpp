// A network's processing while other threads read its instances (a script asking for the
// inputs and outputs): readers share the instance lock, so no call of process() is skipped
// beside them. Run under ThreadSanitizer in the stress leg.

#include "neural/DynamicModel.h"
#include "neural/NeuralNetwork.h"
#include "support/ReadersBeside.h"

#include <gtest/gtest.h>

#include <functional>

namespace kobu
{

TEST (NeuralNetworkStress, NoProcessIsSkippedBesideReadersOfTheInstances)
{
    NeuralNetwork n ("n", nullptr);
    const auto description = DynamicModel::createModelJSONFromText ("(0): Linear(in_features=2, out_features=1, bias=True)\n");
    ASSERT_TRUE (n.build (description).wasOk());
    ASSERT_TRUE (n.loadWeights (R"({ "0.weight": [[1, 1]], "0.bias": [0.5] })").wasOk());

    float in[2] = { 0.25f, 0.25f };

    const struct { const char* what; std::function<bool (float&)> process; } cases[] = {
        { "a sample", [&] (float& out) { n.process (0, in, &out); return true; } },
        { "a sample with the buffers' sizes", [&] (float& out) { return n.process (0, in, 2, &out, 1); } },
    };

    test::ReadersBeside scripts ([&n] { juce::ignoreUnused (n.getNumInputs()); });

    for (const auto& c : cases)
    {
        const auto losses = scripts.countLosses ([&] (int)
        {
            float out = -1.0f;
            return ! c.process (out) || out != 1.0f;
        }, 200000, 200000);

        ASSERT_TRUE (losses.readersRan) << c.what << ": the scripts did not read";
        EXPECT_EQ (losses.numLost, 0) << c.what << " skipped: " << losses;
    }
}

} // namespace kobu
