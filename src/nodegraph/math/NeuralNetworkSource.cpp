/*
 * Ties a network to a single source object and finds the network again from a connection.
 * getOrCreate installs the source in the network, createConnection puts its pointer into a
 * connection, and getNetwork checks and casts that pointer back.
 */
#include "nodegraph/math/NeuralNetworkSource.h"

namespace vantra::math
{

NeuralNetworkSource& NeuralNetworkSource::getOrCreate (kobu::NeuralNetwork& n)
{
    // Sources are made where networks are connected, one thread at a time per network.
    static juce::CriticalSection creationLock;
    // The look-up and the installation share one lock, so two callers cannot both find nothing and
    // each install a source.
    const juce::ScopedLock sl (creationLock);

    if (auto* existing = dynamic_cast<NeuralNetworkSource*> (n.getRuntimeSource()))
        return *existing;

    auto* s = new NeuralNetworkSource (n);
    n.setRuntimeSource (s);
    return *s;
}

kobu::runtime_target::connection NeuralNetworkSource::createConnection()
{
    using namespace kobu::runtime_target;

    connection c;
    c.source = this;
    c.connectFunction = [] (source_base*, target_base*) { return true; };
    c.disconnectFunction = [] (source_base*, target_base*) { return true; };
    return c;
}

kobu::NeuralNetwork* NeuralNetworkSource::getNetwork (const kobu::runtime_target::connection& c) noexcept
{
    if (c.source == nullptr || c.source->getType() != kobu::NeuralNetwork::runtimeTargetType)
        return nullptr;

    auto* s = dynamic_cast<NeuralNetworkSource*> (c.source);
    return s != nullptr ? &s->network : nullptr;
}

} // namespace vantra::math
