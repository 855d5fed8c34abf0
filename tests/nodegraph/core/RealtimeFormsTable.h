#pragma once

// The table of the realtime tests of node classes: every block size from 1 to 8192 at every
// rate from 22,050 to 192,000 Hz, each node run interpreted (behind the opaque node) and
// compiled (the class itself) over the same signal and data. Both forms must give the same
// samples, none of them NaN or infinite, and once prepared neither may touch the heap (the
// heap-call counter in the ordinary build, RealtimeSanitizer in its build).

#include "update/events/KobuEvent.h"
#include "update/RealtimeContext.h"
#include "nodegraph/core/NodeTraits.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/core/PolyHandler.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vantra::realtime_table
{

inline constexpr int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
inline constexpr double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
inline constexpr int numChannels = 2;
inline constexpr int numBlocks = 3;

/** Three blocks of a swept sine in both channels. */
inline std::vector<std::vector<float>> makeSignal (int blockSize, float level = 0.5f)
{
    std::vector<std::vector<float>> s ((size_t) numChannels, std::vector<float> ((size_t) (blockSize * numBlocks)));

    for (int c = 0; c < numChannels; ++c)
        for (size_t i = 0; i < s[(size_t) c].size(); ++i)
            s[(size_t) c][i] = level * (float) std::sin (0.0007 * (double) (i * i % 100000) / (1 + c) + c);

    return s;
}

/** The two outputs are the same samples, and finite. */
inline void expectSameAndFinite (const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
{
    for (int c = 0; c < numChannels; ++c)
    {
        EXPECT_EQ (std::memcmp (a[(size_t) c].data(), b[(size_t) c].data(), sizeof (float) * a[(size_t) c].size()), 0) << "channel " << c;
        EXPECT_TRUE (std::none_of (a[(size_t) c].begin(), a[(size_t) c].end(), [] (float x) { return ! std::isfinite (x); }));
    }
}

/** What a network does between processing: a note, blocks, modulation polls after each block,
    a value for every parameter (after the second block).
*/
template <typename Process, typename Event, typename Poll, typename SetParameter>
void runAudioPath (std::vector<std::vector<float>>& s, int blockSize, int numParameters,
                   Process&& process, Event&& event, Poll&& poll, SetParameter&& setParameter)
{
    kobu::KobuEvent on (kobu::KobuEvent::Type::NoteOn, 1, 76, 100);
    on.setEventId (1);
    event (on);

    for (int b = 0; b < numBlocks; ++b)
    {
        float* channels[] = { s[0].data() + b * blockSize, s[1].data() + b * blockSize };
        ProcessData d;
        d.channels = channels;
        d.numChannels = numChannels;
        d.numSamples = blockSize;
        process (d);
        poll();

        if (b == 1)
            for (int p = 0; p < numParameters; ++p)
                setParameter (p);
    }
}

/** The parameter value sent while processing: the default. */
struct DefaultValues
{
    double operator() (const parameter::Definition& p) const  { return p.descriptor.defaultValue; }
};

/** Nothing to do to a new object. */
struct NoSetUp
{
    template <typename T>
    void operator() (T&) const {}
};

/** Runs T over the whole table in both forms and compares them. data, when given, is handed
    to both forms' slot 0; setUp runs on both new objects; valueFor gives the value of each
    parameter sent while processing (the network's values before prepare are the defaults);
    voiceHandler, when given, goes into the specs (for nodes that reach a voice resetter).
*/
template <typename T, typename SetUp = NoSetUp, typename ValueFor = DefaultValues>
void compareForms (const char* name, const brel::ExternalData* data = nullptr,
                   SetUp setUp = {}, ValueFor valueFor = {}, float level = 0.5f,
                   brel::Types::PolyHandler* voiceHandler = nullptr)
{
    SCOPED_TRACE (name);

    for (const double rate : rates)
    {
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (blockSize) + " samples");
            PrepareSpecs specs { rate, blockSize, numChannels };
            specs.voiceHandler = voiceHandler;

            OpaqueNode interpreted;
            interpreted.create<T>();
            T compiled;

            if (data != nullptr)
            {
                interpreted.setExternalData (data, 0);
                NodeTraits::forwardExternalData (compiled, data, 0);
            }

            setUp (*static_cast<T*> (interpreted.getObjectPtr()));
            setUp (compiled);

            juce::Array<parameter::Definition> list;
            compiled.createParameters (list);

            // As a network does: the values, then prepare and reset, then the values again.
            const auto applyDefaults = [&]
            {
                for (const auto& p : list)
                {
                    p.callSetter (p.descriptor.defaultValue);
                    interpreted.setParameter (p.descriptor.index, p.descriptor.defaultValue);
                }
            };

            applyDefaults();
            interpreted.prepare (specs);
            interpreted.reset();
            compiled.prepare (specs);
            compiled.reset();
            applyDefaults();

            auto a = makeSignal (blockSize, level);
            auto b = a;

            {
                kobu::test::ScopedAllocationCounter allocations;

                {
                    kobu::ScopedRealtimeContext realtime;

                    runAudioPath (a, blockSize, list.size(),
                                  [&] (ProcessData& d) { interpreted.process (d); },
                                  [&] (kobu::KobuEvent& e) { interpreted.handleKobuEvent (e); },
                                  [&] { double v = 0.0; interpreted.handleModulation (v); },
                                  [&] (int p) { interpreted.setParameter (p, valueFor (list.getReference (p))); });

                    runAudioPath (b, blockSize, list.size(),
                                  [&] (ProcessData& d) { compiled.process (d); },
                                  [&] (kobu::KobuEvent& e) { NodeTraits::forwardEvent (compiled, e); },
                                  [&]
                                  {
                                      double v = 0.0;

                                      if constexpr (requires { compiled.handleModulation (v); })
                                          compiled.handleModulation (v);
                                  },
                                  [&] (int p) { list.getReference (p).callSetter (valueFor (list.getReference (p))); });

                    span<2> stereo { 0.25f, -0.25f };
                    span<1> mono { 0.5f };
                    interpreted.processFrame (stereo);
                    interpreted.processFrame (mono);
                    EXPECT_TRUE (std::isfinite (stereo[0]) && std::isfinite (stereo[1]) && std::isfinite (mono[0]));

                    interpreted.reset();
                    compiled.reset();
                }

                if (kobu::test::ScopedAllocationCounter::canCount())
                {
                    EXPECT_EQ (allocations.getCount(), 0);
                }
            }

            expectSameAndFinite (a, b);
        }
    }
}

} // namespace vantra::realtime_table
