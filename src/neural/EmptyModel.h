#pragma once

#include "neural/NeuralNetwork.h"

namespace kobu
{

/** The model of a network that nothing has loaded: it has no state, and every sample passes
    unchanged.
*/
class EmptyModel : public NeuralNetwork::ModelBase
{
public:
    void reset() noexcept override                              {}
    void process (const float*, float*) noexcept override       {}
    int getNumInputs() const noexcept override                  { return 0; }
    int getNumOutputs() const noexcept override                 { return 0; }
    ModelBase* clone() const override                           { return new EmptyModel(); }

    juce::Result loadWeights (const juce::String&) override    { return juce::Result::fail ("network is not initialised"); }
};

} // namespace kobu
