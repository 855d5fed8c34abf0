#pragma once

#include "nodegraph/container/ContainerBase.h"

#include <juce_core/juce_core.h>

#include <cstring>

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
        {
            numChannels = juce::jlimit (0, maxChannels, specs.numChannels);
            blockSize = juce::jmax (1, specs.blockSize);
            const auto needed = (size_t) (numChannels * blockSize);

            if (needed > capacity)
            {
                original.calloc (needed);
                work.calloc (needed);
                capacity = needed;
            }
        }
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
            if (data.numChannels > numChannels || blockSize == 0)
            {
                this->template get<0>().process (data);
                return;
            }

            for (int start = 0; start < data.numSamples; start += blockSize)
            {
                float* slice[maxChannels];
                auto d = data.slice (start, juce::jmin (blockSize, data.numSamples - start), slice);
                processSlice (d);
            }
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
            const FD input = frame;
            bool first = true;

            this->forEachChild ([&] (auto& c)
            {
                if (first)
                {
                    c.processFrame (frame);
                    first = false;
                    return;
                }

                FD copy = input;
                c.processFrame (copy);

                for (size_t i = 0; i < frame.size(); ++i)
                    frame[i] += copy[i];
            });
        }
    }

private:
    template <typename PD>
    void processSlice (PD& d)
    {
        const int n = d.numSamples;

        for (int c = 0; c < d.numChannels; ++c)
            std::memcpy (original + c * blockSize, d.channels[c], sizeof (float) * (size_t) n);

        float* workChannels[maxChannels];

        for (int c = 0; c < d.numChannels; ++c)
            workChannels[c] = work + c * blockSize;

        bool first = true;

        this->forEachChild ([&] (auto& child)
        {
            if (first)
            {
                child.process (d);
                first = false;
                return;
            }

            for (int c = 0; c < d.numChannels; ++c)
                std::memcpy (workChannels[c], original + c * blockSize, sizeof (float) * (size_t) n);

            auto wd = d.withChannels (workChannels, d.numChannels);
            child.process (wd);

            for (int c = 0; c < d.numChannels; ++c)
                juce::FloatVectorOperations::add (d.channels[c], workChannels[c], n);
        });
    }

    juce::HeapBlock<float> original, work;
    size_t capacity = 0;
    int numChannels = 0;
    int blockSize = 0;
};

} // namespace vantra::container
