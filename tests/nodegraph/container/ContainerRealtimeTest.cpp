// Every container over one table of block sizes (1 ... 8192) and sample rates (22,050 ...
// 192,000 Hz): once prepared, processing blocks with events, frames and resets, bypassed and
// not, touches no heap (the heap-call counter in the ordinary build, RealtimeSanitizer in its
// build) and gives no NaN. The containers with a compile-time form (chain, split, multi,
// fix_block, frame_x) give the same samples as that form, bit for bit, and the compiled form
// keeps off the heap as well.

#include "ContainerNetwork.h"

#include "../network/CompiledTwin.h"

#include "update/RealtimeContext.h"
#include "nodegraph/container/chain.h"
#include "nodegraph/container/multi.h"
#include "nodegraph/container/split.h"
#include "nodegraph/core/gain.h"
#include "nodegraph/filters/FilterNodes.h"
#include "nodegraph/math/OpNode.h"
#include "nodegraph/parameter/empty.h"
#include "nodegraph/wrap/fix.h"
#include "nodegraph/wrap/fix_block.h"
#include "nodegraph/wrap/frame_x.h"
#include "support/AllocationCounter.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace vantra::containertest
{

namespace
{
    // Sizes 7 and 441 do not divide by 8, so the fixed-block containers meet a short last piece:
    // 441 is 55 blocks of 8 and 1 sample, or 256 and 185. Size 1 turns the network into a frame
    // context, which the rows marked refusesFrameContext reject.
    constexpr int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
    constexpr double sampleRates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    // The compiled forms below are written for two channels (frame_x<2>, and two wrap::fix<1>
    // children in multi), so this number cannot change without changing them too.
    constexpr int numChannels = 2;

    /** A gain, a filter and a shaper with ids of their own: children with state. */
    juce::String children (const juce::String& prefix)
    {
        // The prefix keeps ids unique when several copies stand in one network: "a" gives "ag" and
        // "af". The values -3.5 and 2500.0 are repeated in StoredValues, and both places must
        // change together or the bit-for-bit comparison runs two different settings.
        return "<Node ID=\"" + prefix + "g\" FactoryPath=\"core.gain\">"
                 "<Parameters><Parameter ID=\"Gain\" MinValue=\"-100.0\" MaxValue=\"0.0\" Value=\"-3.5\"/></Parameters></Node>"
               "<Node ID=\"" + prefix + "f\" FactoryPath=\"filters.svf\">"
                 "<Parameters><Parameter ID=\"Frequency\" MinValue=\"20.0\" MaxValue=\"20000.0\" SkewFactor=\"0.229905\" Value=\"2500.0\"/></Parameters></Node>";
    }

    juce::String cloneRow (int splitSignal)
    {
        juce::String clones;

        // The chains are called c0, c1 and c2, and the prefix is the same text, so their children
        // become "c0g", "c0f" and so on up to "c2f", with no id used twice.
        for (int i = 0; i < 3; ++i)
            clones << "<Node ID=\"c" << i << "\" FactoryPath=\"container.chain\"><Nodes>" << children ("c" + juce::String (i)) << "</Nodes></Node>";

        // NumClones equals the number of chains built above, so all three clones are active. The
        // table passes 0, 1 and 2 for SplitSignal, which covers its whole range.
        return "<Parameters>"
                 "<Parameter ID=\"NumClones\" MinValue=\"1.0\" MaxValue=\"3.0\" StepSize=\"1.0\" Value=\"3.0\"/>"
                 "<Parameter ID=\"SplitSignal\" MinValue=\"0.0\" MaxValue=\"2.0\" StepSize=\"1.0\" Value=\"" + juce::String (splitSignal) + "\"/>"
               "</Parameters><Nodes>" + clones + "</Nodes>";
    }

    /** One container of the table: its factory path, the inside of its tree (children and
        parameters) and a setting made after it is built.
    */
    struct Row
    {
        // Used in the failure trace. It can differ from the path because one container may have
        // several rows with different settings.
        const char* name;
        const char* path;
        juce::String inside;
        // Runs once per row, after the network is built and before its first preparation, so the
        // setting has to hold through all later preparations. An empty function means that the
        // container keeps its defaults.
        std::function<void (ContainerNetwork&)> setUp;
        // True for containers that report NoFrameProcessing at a block size of 1. Rows that leave
        // it out get false and must process that size like the others.
        bool refusesFrameContext = false;
    };

    juce::String nodes (const juce::String& prefix = "a")     { return "<Nodes>" + children (prefix) + "</Nodes>"; }

    std::vector<Row> everyContainer()
    {
        auto set = [] (const char* id, double value)
        {
            // Both values are captured by copy because the returned function outlives this call.
            // The id is a pointer, so it has to be a string literal or something else that lives
            // as long as the row.
            return [id, value] (ContainerNetwork& n) { n.setParameter ("c", id, value); };
        };

        // In each row the container has the id "c", given by networkOf(), so the setters below all
        // address that node. Settings that need two parameters, or a node property instead of a
        // parameter, have a lambda of their own.
        std::vector<Row> rows {
            { "chain", "container.chain", nodes(), {} },
            { "split", "container.split", nodes(), {} },
            { "multi", "container.multi", nodes(), {} },
            { "modchain", "container.modchain", nodes(), {} },
            { "midichain", "container.midichain", nodes(), {}, true },
            { "frame1_block", "container.frame1_block", nodes(), {} },
            { "frame2_block", "container.frame2_block", nodes(), {} },
            { "framex_block", "container.framex_block", nodes(), {} },
            { "oversample2x", "container.oversample2x", nodes(), {}, true },
            { "oversample4x FIR", "container.oversample4x", nodes(), set ("FilterType", 1.0), true },
            { "oversample8x", "container.oversample8x", nodes(), {}, true },
            { "oversample16x", "container.oversample16x", nodes(), {}, true },
            { "oversample 16x FIR", "container.oversample", nodes(), [] (ContainerNetwork& n) { n.setParameter ("c", "Oversampling", 4.0); n.setParameter ("c", "FilterType", 1.0); }, true },
            { "oversample none", "container.oversample", nodes(), set ("Oversampling", 0.0), true },
            { "fix8_block", "container.fix8_block", nodes(), {} },
            { "fix16_block", "container.fix16_block", nodes(), {} },
            { "fix32_block", "container.fix32_block", nodes(), {} },
            { "fix64_block", "container.fix64_block", nodes(), {} },
            { "fix128_block", "container.fix128_block", nodes(), {} },
            { "fix256_block", "container.fix256_block", nodes(), {} },
            { "fix_blockx 8", "container.fix_blockx", nodes(), [] (ContainerNetwork& n) { n.node ("c")->setNodeProperty ("BlockSize", "8"); } },
            { "dynamic_blocksize 1", "container.dynamic_blocksize", nodes(), set ("BlockSize", 0.0) },
            { "dynamic_blocksize 512", "container.dynamic_blocksize", nodes(), set ("BlockSize", 7.0) },
            { "offline", "container.offline", nodes(), {} },
            { "repitch 0.5 cubic", "container.repitch", nodes(), set ("RepitchFactor", 0.5) },
            { "repitch 1.5 linear", "container.repitch", nodes(), [] (ContainerNetwork& n) { n.setParameter ("c", "RepitchFactor", 1.5); n.setParameter ("c", "Interpolation", 1.0); } },
            { "repitch 2.0 none", "container.repitch", nodes(), [] (ContainerNetwork& n) { n.setParameter ("c", "RepitchFactor", 2.0); n.setParameter ("c", "Interpolation", 2.0); } },
            { "clone serial", "container.clone", cloneRow (0), {} },
            { "clone parallel", "container.clone", cloneRow (1), {} },
            { "clone copy", "container.clone", cloneRow (2), {} },
            { "no_midi", "container.no_midi", nodes(), {} },
            { "soft_bypass", "container.soft_bypass", nodes(), {} },
            { "sidechain", "container.sidechain", nodes(), {} },
            { "branch 1", "container.branch", nodes(), set ("Index", 1.0) },
        };

        return rows;
    }

    // Puts the container as "c" into a root chain, so it is prepared and run by a parent as in a
    // real network rather than called directly.
    juce::String networkOf (const Row& row)
    {
        return "<Network ID=\"rt\"><Node ID=\"rt\" FactoryPath=\"container.chain\"><Nodes>"
               "<Node ID=\"c\" FactoryPath=\"" + juce::String (row.path) + "\">" + row.inside + "</Node>"
               "</Nodes></Node></Network>";
    }

    /** A swept sine over two channels, as long as a number of blocks. */
    struct Signal
    {
        // The samples are allocated here, so a Signal has to be made before an allocation counter
        // starts.
        explicit Signal (int numSamples)
            : samples ((size_t) numChannels, std::vector<float> ((size_t) numSamples))
        {
            // Channel 1 sweeps at half the speed of channel 0 and starts at another phase: sample
            // 0 is 0 on the left and 0.8 * sin (1), about 0.67, on the right. Swapped or mixed
            // channels therefore change the result.
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < numSamples; ++i)
                    samples[(size_t) c][(size_t) i] = 0.8f * (float) std::sin (0.0007 * (double) i * (double) i / (1 + c) + c);
        }

        /** The block at a start, with the events given (their stamps placed in the block). */
        ProcessData block (int start, int numSamples, kobu::KobuEvent* events, int numEvents)
        {
            // The returned data refers to this member array and to the samples, not to copies.
            // Processing writes into the Signal, and the next call of block() redirects the
            // pointers, so one block has to be finished before the next is taken.
            for (int c = 0; c < numChannels; ++c)
                pointers[c] = samples[(size_t) c].data() + start;

            // Spreads the stamps evenly and keeps them below the block length: two events in 64
            // samples get 0 and 32, in 7 samples 0 and 3, and in a block of one sample both get 0.
            // The caller's events are changed in place.
            for (int i = 0; i < numEvents; ++i)
                events[i].setTimestamp ((numSamples * i) / juce::jmax (1, numEvents));

            ProcessData d;
            d.channels = pointers;
            d.numChannels = numChannels;
            d.numSamples = numSamples;
            d.events = events;
            d.numEvents = numEvents;
            return d;
        }

        // Rejects infinities as well as NaN, over the full length of both channels.
        bool isFinite() const
        {
            for (const auto& channel : samples)
                for (const auto s : channel)
                    if (! std::isfinite (s))
                        return false;

            return true;
        }

        std::vector<std::vector<float>> samples;
        float* pointers[numChannels] {};
    };

    juce::String traceOf (const char* name, double rate, int blockSize)
    {
        return juce::String (name) + ", " + juce::String (rate) + " Hz, " + juce::String (blockSize) + " samples";
    }
} // namespace

// One network serves a whole row, so each preparation works on what the last one left. Sizes grow
// from 1 to 8192 and drop back to 1 at the next rate, which exercises buffers that must grow and
// buffers that are larger than needed.
TEST (ContainerRealtime, EveryContainerProcessesEveryBlockSizeAndRateWithoutTheHeapOrNaN)
{
    for (const auto& row : everyContainer())
    {
        // The temporary string lives until the end of this statement, so its raw pointer is good
        // for the constructor call but not beyond it.
        ContainerNetwork n (networkOf (row).toRawUTF8());
        ASSERT_NE (n.node ("c"), nullptr) << row.name;

        if (row.setUp)
            row.setUp (n);

        for (const double rate : sampleRates)
        {
            // From 48 kHz up the editor's signal display is on: the containers then measure
            // the levels of the signal that passes them as well.
            n.network->setSignalDisplayEnabled (rate >= 48000.0);

            for (const int blockSize : blockSizes)
            {
                SCOPED_TRACE (traceOf (row.name, rate, blockSize).toStdString());

                // The pass for the previous block size ended with the container bypassed, so this
                // is undone before the new preparation.
                n.setBypassed ("c", false);
                n.prepare (rate, blockSize, numChannels);
                // Four blocks: two for the container switched on and two for it bypassed. No block
                // is processed twice.
                Signal signal (blockSize * 4);
                kobu::KobuEvent events[] = { noteAt (0, 60), noteAt (0, 64) };

                // A network of one-sample blocks is a frame context, which these refuse: the
                // network then skips its blocks.
                if (row.refusesFrameContext && blockSize == 1)
                {
                    EXPECT_EQ (n.errorCode ("c"), (int) Error::NoFrameProcessing);
                    // Skipping a block has to keep off the heap too, so the counter covers the
                    // refused call. The signal is already built at this point.
                    kobu::test::ScopedAllocationCounter allocations;
                    auto d = signal.block (0, blockSize, events, 2);
                    EXPECT_FALSE (n.network->process (d));
                    // Where heap calls cannot be counted, the first condition lets the check pass
                    // without reading a count.
                    EXPECT_TRUE (! kobu::test::ScopedAllocationCounter::canCount() || allocations.getCount() == 0);
                    continue;
                }

                ASSERT_TRUE (n.network->getErrors (nullptr).isEmpty()) << n.errorText ("c");
                int processed = 0;
                // Adds up the counted scopes alone, so whatever a preparation or a bypass switch
                // allocates between them stays out of the sum.
                int heapCalls = 0;

                // Two blocks on, then two bypassed (the switch itself may prepare again).
                for (const bool bypassed : { false, true })
                {
                    n.setBypassed ("c", bypassed);

                    // Starts after the bypass switch. Placed before it, the counter would also see
                    // the allocations of a repeated preparation.
                    kobu::test::ScopedAllocationCounter allocations;

                    {
                        // The inner braces end the real-time context before the count is read, so
                        // the test's own bookkeeping lies outside it.
                        kobu::ScopedRealtimeContext realtime;

                        for (int i = 0; i < 2; ++i)
                        {
                            // With 64 samples the starts are 0 and 64 when on, then 128 and 192
                            // when bypassed.
                            const int start = blockSize * (i + (bypassed ? 2 : 0));
                            auto d = signal.block (start, blockSize, events, 2);
                            processed += n.network->process (d) ? 1 : 0;
                        }

                        // A single frame and a single event go straight to the root node, not
                        // through the network's process(), so these two paths are checked for heap
                        // calls in a network prepared for blocks.
                        float frame[numChannels] = { 0.25f, -0.25f };
                        auto* root = n.network->getRootNode();
                        root->processFrame (frame, numChannels);
                        root->handleKobuEvent (events[1]);
                        EXPECT_TRUE (std::isfinite (frame[0]) && std::isfinite (frame[1]));
                    }

                    heapCalls += allocations.getCount();
                }

                {
                    // The reset gets a counter of its own. The container is still bypassed here,
                    // as the loop above ends with that state.
                    kobu::test::ScopedAllocationCounter allocations;

                    {
                        kobu::ScopedRealtimeContext realtime;
                        n.network->getRootNode()->reset();
                    }

                    heapCalls += allocations.getCount();
                }

                if (kobu::test::ScopedAllocationCounter::canCount())
                {
                    EXPECT_EQ (heapCalls, 0);
                }

                // Two passes of two blocks. A block that the network refuses returns false and
                // adds nothing, so a silent skip cannot pass as a clean run.
                EXPECT_EQ (processed, 4) << "no block was skipped";
                EXPECT_TRUE (signal.isFinite());
            }
        }
    }
}

//==============================================================================
namespace
{
    using Gain = core::gain<1>;
    using Svf = filters::FilterNode<kobu::StateVariableFilterSubType, 1>;
    using Empty = parameter::empty;

    /** Gives the compiled children the values of the trees of children(). */
    struct StoredValues
    {
        // These two numbers must equal the ones in the XML of children().
        void operator() (Gain& g) const     { modeltest::applyParameters (g, { { "Gain", -3.5 } }); }
        void operator() (Svf& f) const      { modeltest::applyParameters (f, { { "Frequency", 2500.0 } }); }

        // The children of the compiled multi are wrapped in wrap::fix, so this overload unwraps
        // them and calls the operator again, which then picks the one for Gain or Svf.
        template <typename T>
        void operator() (wrap::fix<1, T>& w) const { (*this) (w.getObject()); }
    };

    /** A compiled form with the calls that a network's preparation makes of each node: the
        values set when the node is made, prepare and reset, the values again, two resets.
    */
    template <typename Compiled, typename ForEachChild>
    void prepareLikeANetwork (Compiled& compiled, PrepareSpecs specs, ForEachChild&& forEachChild)
    {
        // The comparison is exact, so both forms must hold the same state when the first sample
        // arrives. If the calls that a network makes while preparing ever change in number or
        // order, this sequence has to follow.
        forEachChild (StoredValues());
        compiled.prepare (specs);
        compiled.reset();
        forEachChild (StoredValues());
        compiled.reset();
        compiled.reset();
    }

    /** Runs an interpreted container and its compiled form over the table and compares. */
    template <typename Compiled, typename ForEachChild>
    void expectTheCompiledFormsSamples (const char* path, ForEachChild&& forEachChild)
    {
        // The path serves as the name as well. No setting is made, so this compares the container
        // with its default parameters.
        const Row row { path, path, nodes(), {} };

        for (const double rate : sampleRates)
        {
            for (const int blockSize : blockSizes)
            {
                SCOPED_TRACE (traceOf (path, rate, blockSize).toStdString());

                // Network and compiled form are both made anew for each size, so no filter state
                // is left over from the previous comparison.
                ContainerNetwork n (networkOf (row).toRawUTF8());
                n.prepare (rate, blockSize, numChannels);
                ASSERT_TRUE (n.network->getErrors (nullptr).isEmpty()) << n.errorText ("c");

                // Allocated before the counter below starts, as are the two signals.
                auto compiled = std::make_unique<Compiled>();
                // The lambda ties the child visitor to this object, so prepareLikeANetwork() needs
                // no knowledge of whether the children sit in the container itself or inside a
                // wrapper.
                prepareLikeANetwork (*compiled, { rate, blockSize, numChannels }, [&] (auto&& f) { forEachChild (*compiled, f); });

                // Both are filled by the same formula and so start out identical. Each is then
                // overwritten by its own form.
                Signal interpreted (blockSize * 3), reference (blockSize * 3);
                // block() writes stamps into the events and hands out a pointer that can be
                // written through, so each form gets its own array and cannot see the other's
                // changes.
                kobu::KobuEvent events[] = { noteAt (0) }, compiledEvents[] = { noteAt (0) };
                kobu::test::ScopedAllocationCounter allocations;

                {
                    kobu::ScopedRealtimeContext realtime;

                    // Three blocks in a row compare the state carried from block to block too.
                    // With 441 samples they start at 0, 441 and 882.
                    for (int start = 0; start < blockSize * 3; start += blockSize)
                    {
                        auto a = interpreted.block (start, blockSize, events, 1);
                        auto b = reference.block (start, blockSize, compiledEvents, 1);
                        EXPECT_TRUE (n.network->process (a));
                        compiled->process (b);
                    }
                }

                if (kobu::test::ScopedAllocationCounter::canCount())
                {
                    EXPECT_EQ (allocations.getCount(), 0);
                }

                for (int c = 0; c < numChannels; ++c)
                {
                    const auto& x = interpreted.samples[(size_t) c];
                    // Comparing bytes is stricter than comparing floats, since 0.0f and -0.0f
                    // count as different. Two equal NaN patterns would match, however, which is
                    // why isFinite() is checked separately below.
                    EXPECT_EQ (std::memcmp (x.data(), reference.samples[(size_t) c].data(), sizeof (float) * x.size()), 0)
                        << "channel " << c;
                }

                EXPECT_TRUE (interpreted.isFinite());
                // Two silent outputs would compare equal, so the last sample of the left channel
                // must not be zero.
                EXPECT_NE (interpreted.samples[0].back(), 0.0f) << "the signal passed";
            }
        }
    }

    /** Calls f for the two children of a compiled container (gain, filter). */
    struct TwoChildren
    {
        // The visitor is called twice, so it is passed as an lvalue and not forwarded. The order,
        // gain then filter, is the order of the template arguments.
        template <typename C, typename F>
        void operator() (C& c, F&& f) const { f (c.template get<0>()); f (c.template get<1>()); }
    };

    /** Calls f for the two children inside a compiled wrapper's chain. */
    struct WrappedChain
    {
        // getObject() gives the chain inside the wrapper, and the two children are then reached as
        // in a plain chain.
        template <typename W, typename F>
        void operator() (W& w, F&& f) const { TwoChildren() (w.getObject(), f); }
    };
} // namespace

TEST (ContainerRealtime, TheCompiledFormsGiveTheSameSamplesWithoutTheHeap)
{
    using Serial = container::chain<Empty, Gain, Svf>;

    {
        SCOPED_TRACE ("chain");
        expectTheCompiledFormsSamples<Serial> ("container.chain", TwoChildren());
    }
    {
        SCOPED_TRACE ("split");
        expectTheCompiledFormsSamples<container::split<Empty, Gain, Svf>> ("container.split", TwoChildren());
    }
    {
        SCOPED_TRACE ("multi");
        // A multi needs children that state how many channels they take. Each wrap::fix<1> takes
        // one, which adds up to the two channels of the signal.
        expectTheCompiledFormsSamples<container::multi<Empty, wrap::fix<1, Gain>, wrap::fix<1, Svf>>> ("container.multi", TwoChildren());
    }
    {
        SCOPED_TRACE ("fix8_block");
        // Lengths that are not multiples of 8 must be cut at the same places in both forms, or the
        // filter and gain could differ: 7 stays one piece, and 441 ends with a piece of 1.
        expectTheCompiledFormsSamples<wrap::fix_block<8, Serial>> ("container.fix8_block", WrappedChain());
    }
    {
        SCOPED_TRACE ("fix256_block");
        expectTheCompiledFormsSamples<wrap::fix_block<256, Serial>> ("container.fix256_block", WrappedChain());
    }
    {
        SCOPED_TRACE ("frame2_block");
        expectTheCompiledFormsSamples<wrap::frame_x<2, Serial>> ("container.frame2_block", WrappedChain());
    }
    {
        SCOPED_TRACE ("framex_block");
        // The same compiled type as for frame2_block: framex_block takes its width from the
        // preparation, which is two channels here, so frame_x<2> is its counterpart.
        expectTheCompiledFormsSamples<wrap::frame_x<2, Serial>> ("container.framex_block", WrappedChain());
    }
}

} // namespace vantra::containertest
