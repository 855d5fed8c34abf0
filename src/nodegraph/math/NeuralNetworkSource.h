#pragma once

#include "neural/NeuralNetwork.h"
#include "nodegraph/network/RuntimeTarget.h"

namespace vantra::math
{

/** A neural network of the instance as a runtime source (kind 3, with the hash of the
    network's id) for the nodes of compiled networks.

    One exists per network: the network keeps it from its first use until it goes. Its
    connection accepts every target of its kind and index; a connected target finds its network
    with getNetwork().

    @code
    auto& source = NeuralNetworkSource::getOrCreate (*network);
    node.connectToRuntimeTarget (true, source.createConnection());
    @endcode
*/
class NeuralNetworkSource : public juce::ReferenceCountedObject,
                            public kobu::runtime_target::source_base
{
public:
    /** The network's source, made on the first call. Not on the audio thread. */
    static NeuralNetworkSource& getOrCreate (kobu::NeuralNetwork& network);

    int getRuntimeHash() const override                 { return hash; }
    int getType() const override                        { return kobu::NeuralNetwork::runtimeTargetType; }

    kobu::runtime_target::connection createConnection();

    /** The network of a connection of this kind, or null for any other connection. */
    static kobu::NeuralNetwork* getNetwork (const kobu::runtime_target::connection& c) noexcept;

private:
    explicit NeuralNetworkSource (kobu::NeuralNetwork& n) : network (n), hash (n.getRuntimeHash()) {}

    kobu::NeuralNetwork& network;   // it owns this source
    const int hash;

    JUCE_DECLARE_NON_COPYABLE (NeuralNetworkSource)
};

} // namespace vantra::math
