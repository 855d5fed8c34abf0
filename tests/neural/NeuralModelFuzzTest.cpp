// The model-file fuzz target over a corpus of damaged inputs: every prefix of valid model
// texts, seeded byte mutations of them, and hostile documents (claimed sizes far beyond the
// data, negative and fractional sizes, wrong kinds, short weight lists). Each must end in a
// model or a failure without a crash, a read past its data or a huge allocation (and, in the
// sanitizer build, without a memory error).

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <string>

namespace kobu::fuzz
{
int runNeuralModelInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace
{
    void run (const std::string& bytes)
    {
        EXPECT_EQ (fuzz::runNeuralModelInput (reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size()), 0);
    }

    const char* const validTexts[] = {
        ("Sequential(\n  (0): Linear(in_features=2, out_features=3, bias=True)\n  (1): Tanh()\n"
         "  (2): Linear(in_features=3, out_features=1, bias=True)\n)\n"),

        R"([{ "type": "Linear", "name": "0", "inputs": 2, "outputs": 2, "isActivation": false },
            { "type": "ReLU", "name": "1", "inputs": 2, "outputs": 2, "isActivation": true }])",

        R"({ "0.weight": [[1, 2], [3, 4]], "0.bias": [0.5, 0.5] })",

        R"({ "in_shape": [null, 2], "layers": [
             { "type": "conv1d", "activation": "tanh", "shape": [null, 2], "kernel_size": [2], "dilation": [3],
               "weights": [[[[1, 0], [0, 1]], [[0.5, 0.5], [0.5, 0.5]]], [0, 0]] },
             { "type": "gru", "activation": "", "shape": [null, 1], "weights": [[[1, 1, 1], [1, 1, 1]], [[0.5, 0.5, 0.5]], [[0, 0, 0], [0, 0, 0]]] },
             { "type": "batchnorm", "activation": "", "shape": [null, 1], "weights": [[1], [0], [0], [1]] },
             { "type": "lstm", "activation": "", "shape": [null, 1], "weights": [[[1, 1, 1, 1]], [[1, 1, 1, 1]], [0, 0, 0, 0]] },
             { "type": "dense", "activation": "softmax", "shape": [null, 2], "weights": [[[1, 2]], [0, 0]] } ] })",
    };

    const char* const hostileTexts[] = {
        R"({ "in_shape": [null, 2000000000], "layers": [{ "type": "activation", "activation": "tanh", "shape": [null, 2000000000], "weights": [] }] })",
        R"({ "in_shape": [null, 65536], "layers": [{ "type": "dense", "activation": "", "shape": [null, 65536], "weights": [[], []] }] })",
        R"({ "in_shape": [null, 4], "layers": [{ "type": "conv1d", "activation": "", "shape": [null, 4], "kernel_size": 65536, "dilation": 65536, "weights": [] }] })",
        R"({ "in_shape": [null, -1], "layers": [] })",
        R"({ "in_shape": [null, 2.5], "layers": [{ "type": "dense" }] })",
        R"({ "in_shape": "2", "layers": {} })",
        R"({ "in_shape": [null, 1], "layers": [{ "type": "batchnorm", "shape": [null, 1], "weights": [[1], [0], [0], [-5]] }] })",
        R"([{ "type": "Linear", "name": "0", "inputs": 1000000, "outputs": 1000000 }])",
        R"([{ "type": "Linear", "name": "0", "inputs": 2, "outputs": 3 }, { "type": "Linear", "name": "1", "inputs": 7, "outputs": 1 }])",
        R"([{ "type": "Sigmoid", "name": "0", "inputs": 4, "outputs": 9, "isActivation": true }])",
        R"({ "weights": [1, 2, 3] })",
        R"({ "weights": [true, false, null] })",
        R"({ "weights": "13802" })",
        "(0): Linear(in_features=99999999999, out_features=-5)\n(1): Tanh()\n",
        "(((((:::::)))))\n)\n(\n",
        "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
        "",
    };
} // namespace

TEST (NeuralModelFuzz, DamagedModelTextsEndInAModelOrAFailure)
{
    for (const std::string valid : validTexts)
    {
        for (size_t n = 0; n <= valid.size(); n += 3)
            run (valid.substr (0, n));

        juce::Random random (17);

        for (int i = 0; i < 60; ++i)
        {
            auto bytes = valid;

            for (int flips = 0; flips < 3; ++flips)
                bytes[(size_t) random.nextInt ((int) bytes.size())] = (char) random.nextInt (256);

            run (bytes);
        }
    }

    for (const std::string hostile : hostileTexts)
        run (hostile);

    // A full WaveNet weight list and a list one short of it.
    for (const int count : { 13802, 13801 })
    {
        std::string list = "{ \"weights\": [";

        for (int i = 0; i < count; ++i)
            list += (i > 0 ? ",0.001" : "0.001");

        run (list + "] }");
    }
}

} // namespace kobu::test
