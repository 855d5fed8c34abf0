// The fuzz target of neural-network model files.
//
// runNeuralModelInput() treats the bytes as the text of a model file and hands it to every
// reader of outside model data: PyTorch's printed structure, a layer description and its
// weights, a TensorFlow-style document and a WaveNet weight list. Whatever builds is run for
// a few frames. The test run calls it over a corpus of damaged inputs (NeuralModelFuzzTest.cpp);
// compiled with KOBU_NEURAL_MODEL_FUZZER, this file also provides the entry point of a
// libFuzzer binary.

#include "neural/DynamicModel.h"
#include "neural/TensorFlowModel.h"
#include "neural/nam/NAMModel.h"
#include "support/FuzzInputText.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kobu::fuzz
{

namespace
{
    void runFrames (NeuralNetwork::ModelBase& m)
    {
        std::vector<float> in ((size_t) std::max (1, m.getNumInputs()), 0.5f);
        std::vector<float> out ((size_t) std::max (1, m.getNumOutputs()), 0.0f);

        m.reset();

        for (int i = 0; i < 4; ++i)
            m.process (in.data(), out.data());

        std::unique_ptr<NeuralNetwork::ModelBase> copy (m.clone());
        copy->process (in.data(), out.data());
    }
} // namespace

namespace
{
} // namespace

int runNeuralModelInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = kobu::test::fuzzInputAsText (data, size);
    auto result = juce::Result::ok();

    // The printed structure, and the text as weights of what it describes.
    if (auto m = DynamicModel::create (DynamicModel::createModelJSONFromText (text), result))
    {
        m->loadWeights (text);
        runFrames (*m);
    }

    // The text as a layer description.
    const auto value = juce::JSON::parse (text);

    if (auto m = DynamicModel::create (value, result))
    {
        m->loadWeights (text);
        runFrames (*m);
    }

    if (auto m = TensorFlowModel::createFromText (text, result))
        runFrames (*m);

    NAMModel nam (value);
    nam.loadWeights (text);
    runFrames (nam);

    NeuralNetwork network ("fuzz", nullptr);
    network.build (value);
    network.loadWeights (text);
    network.processSilence (-1, 2);
    return 0;
}

} // namespace kobu::fuzz

#if defined (KOBU_NEURAL_MODEL_FUZZER)
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return kobu::fuzz::runNeuralModelInput (data, size);
}
#endif
