#pragma once

#include "nodegraph/container/ContainerBase.h"

namespace vantra::container
{

/** The serial container: its children process the same block or frame one after the other,
    in declaration order; prepare, reset and events reach every child in order.

    A compiled network derives from a chain whose parameter list holds the network's
    parameters.
*/
template <typename P, typename... Ts>
struct chain : public ContainerBase<P, Ts...>
{
    void prepare (PrepareSpecs specs)
    {
        this->forEachChild ([&specs] (auto& c) { c.prepare (specs); });
    }

    template <typename PD>
    void process (PD& data)
    {
        this->forEachChild ([&data] (auto& c) { c.process (data); });
    }

    template <typename FD>
    void processFrame (FD& frame)
    {
        this->forEachChild ([&frame] (auto& c) { c.processFrame (frame); });
    }
};

} // namespace vantra::container
