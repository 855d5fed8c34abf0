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
};

} // namespace kobu
