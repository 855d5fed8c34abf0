#pragma once

#include "nodegraph/container/ContainerBase.h"
#include "nodegraph/container/SplitBuffer.h"

namespace vantra::container
{

/** The parallel container: every child processes the input as it entered the split, and the
    outputs are added up.

    The first child works in place on the caller's data; each further child works on a copy of
    the input in the split's work buffers (channels × block size floats, allocated zeroed in
    prepare; their capacity only grows), and its output is added to the caller's data. With one
    child the split is that child.

    Processing never allocates. A block longer than the prepared block size is processed in
    slices of the prepared size; more channels than prepared reach only the first child.
*/
template <typename P, typename... Ts>
struct split : public ContainerBase<P, Ts...>
{
    static constexpr int maxChannels = ProcessData::maxChannels;

    void prepare (PrepareSpecs specs)
    {
        this->forEachChild ([&specs] (auto& c) { c.prepare (specs); });

        if constexpr (sizeof... (Ts) > 1)
            buffer.prepare (specs.numChannels, juce::jmax (1, specs.blockSize));
    }

    template <typename PD>
    void process (PD& data)
    {
        if constexpr (sizeof... (Ts) == 1)
        {
            this->template get<0>().process (data);
        }
        else
        {
            if (! buffer.canProcess (data))
            {
                this->template get<0>().process (data);
                return;
            }

            buffer.process (data, [this] (auto&& f)
            {
                this->forEachChild ([&f] (auto& c) { f ([&c] (auto& d) { c.process (d); }); });
            });
        }
    }

    template <typename FD>
    void processFrame (FD& frame)
    {
        if constexpr (sizeof... (Ts) == 1)
        {
            this->template get<0>().processFrame (frame);
        }
        else
        {
            SplitBuffer::processFrame (frame, [this] (auto&& f)
            {
                this->forEachChild ([&f] (auto& c) { f ([&c] (auto& fr) { c.processFrame (fr); }); });
            });
        }
    }

private:
    SplitBuffer buffer;
};

} // namespace vantra::container
