#pragma once

#include "../network/NetworkModelHelpers.h"

#include "frontend/controller/MainController.h"
#include "neural/NeuralNetwork.h"

namespace vantra::node_tests
{

/** A model with state: adds step times the number of samples it has seen since its reset. */
struct CountingModel : public kobu::NeuralNetwork::ModelBase
{
    explicit CountingModel (float stepToUse = 1.0f) : step (stepToUse) {}

    void reset() noexcept override                                  { count = 0.0f; }
    void process (const float* in, float* out) noexcept override    { count += step; *out = *in + count; }
    int getNumInputs() const noexcept override                      { return 1; }
    int getNumOutputs() const noexcept override                     { return 1; }
    ModelBase* clone() const override                               { return new CountingModel (step); }

    const float step;
    float count = 0.0f;
};

/** A network of one "math.neural" node with the id "neural". */
inline const char* const neuralNetworkXml = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="neural" FactoryPath="math.neural"/>
    </Nodes>
  </Node>
</Network>)";

/** A network holder inside a main controller (where the neural networks live). */
struct ControllerHolder : public modeltest::TestHolder
{
    kobu::MainController* getMainController() const override        { return &mc; }
    mutable kobu::MainController mc;
};

} // namespace vantra::node_tests
