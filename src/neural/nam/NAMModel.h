#pragma once

#include "neural/NeuralNetwork.h"
#include "neural/nam/WaveNetLayerArray.h"

#include <memory>

namespace kobu
{

/** An amp model of the NAM format in its WaveNet form, one sample in and one out.

    The architecture is fixed: two layer arrays of ten dilated causal convolutions each
    (dilations 1 to 512, kernel size 3). The first has 16 channels and a head of 8, the second
    8 channels and a head of 1 with a bias; both take the input sample as their condition, the
    second takes the last output of the first as its input, and its layers add into the head
    outputs of the first. The model file gives only the values: the member "weights" of its
    JSON object, a list of at least numWeights numbers, taken by position (see
    WaveNetLayerArray::setWeights); the last one is the output scale.

    Weights and the warmed-up state are shared between clones (neither changes once made); each
    instance owns only its histories. reset() copies the state the network reaches after
    16,384 samples of silence, which is computed once per weight set when the weights load,
    so a reset on the audio thread is one copy.
*/
class NAMModel : public NeuralNetwork::ModelBase
{
public:
    using Array1 = nam::WaveNetLayerArray<16, 1, 8, false>;
    using Array2 = nam::WaveNetLayerArray<8, 16, 1, true>;

    /** The values a weight list must hold: both arrays and the output scale. */
    static constexpr int numWeights = Array1::numValues + Array2::numValues + 1;

    /** The samples of silence that bring the histories to rest. */
    static constexpr int numWarmUpSamples = 16384;

    /** A model with the weights of the value's "weights" member; zero weights (the output is
        0) when it has none that fit, and getLoadResult() says why.
    */
    explicit NAMModel (const juce::var& modelJson);

    /** The outcome of reading the weights of the value the model was constructed from. */
    const juce::Result& getLoadResult() const noexcept  { return loadResult; }
    ~NAMModel() override;

    void reset() noexcept override;
    void process (const float* input, float* output) noexcept override;
    int getNumInputs() const noexcept override          { return 1; }
    int getNumOutputs() const noexcept override         { return 1; }

    /** A model with the weights this one holds now (those of the value it was constructed
        from, or of the last successful loadWeights()), its histories cleared.
    */
    ModelBase* clone() const override;

    /** Loads the member "weights" of the JSON object. A text that is not such an object, a
        list of fewer than numWeights values or an element that is not a number fails with the
        JSON library's error or a text of ours, and changes nothing. Clears the histories.
    */
    juce::Result loadWeights (const juce::String& jsonText) override;

    /** The activation of the layers (for tests and benchmarks). */
    static float activation (float z) noexcept          { return nam::WaveNetActivation::apply (z); }

    struct Weights
    {
        Array1::Weights array1;
        Array2::Weights array2;
        float outputScale = 0.0f;
    };

    struct State
    {
        Array1::State array1;
        Array2::State array2;
    };

    const Weights& getWeights() const noexcept          { return *weights; }
    const State& getState() const noexcept              { return *state; }

private:
    NAMModel (const NAMModel& source, bool);

    /** One sample through both arrays; returns the head output of the second. */
    float forward (float x) noexcept;

    std::shared_ptr<const Weights> weights;
    std::shared_ptr<const State> restState;
    std::unique_ptr<State> state;
    alignas (16) float headSum[16];
    juce::var modelJson;
    juce::Result loadResult = juce::Result::ok();

    JUCE_DECLARE_NON_COPYABLE (NAMModel)
};

} // namespace kobu
