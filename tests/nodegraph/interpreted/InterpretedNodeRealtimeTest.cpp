// The audio path of the wrapper nodes: once created and prepared, blocks, frames of one and
// two channels, events, resets and the modulation values a mod node sends through its output
// never touch the heap (the heap-call counter in the ordinary build, RealtimeSanitizer in
// its build).

#include "InterpretedTestNodes.h"

#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantra
{

using namespace interpretedtest;

TEST (InterpretedNodeRealtime, PreparedWrapperNodesProcessWithoutTheHeap)
{
    DspNetwork network (juce::ValueTree ("Network"), nullptr);

    std::unique_ptr<NodeBase> plain (InterpretedNode::createNode<Scaler> (&network, wrapperTree ("test.scaler", "a")));
    std::unique_ptr<NodeBase> mod (InterpretedModNode::createNode<Stepper> (&network, wrapperTree ("test.stepper", "b")));

    parameter::dynamic_base::Ptr target = new parameter::dynamic_base();
    static_cast<InterpretedModNode&> (*mod).getParameterHolder()->setParameter (target.get());

    std::vector<float> left (256, 0.5f), right (256, -0.5f);
    float* channels[] = { left.data(), right.data() };
    kobu::KobuEvent events[2];

    for (auto* node : { plain.get(), mod.get() })
        node->prepare ({ 48000.0, 256, 2 });

    kobu::test::ScopedAllocationCounter allocations;

    {
        kobu::ScopedRealtimeContext realtime;

        for (auto* node : { plain.get(), mod.get() })
        {
            ProcessData d;
            d.channels = channels;
            d.numChannels = 2;
            d.numSamples = 256;
            d.events = events;
            d.numEvents = 2;

            for (int block = 0; block < 4; ++block)
                node->process (d);

            span<1> mono { 0.25f };
            span<2> stereo { 0.25f, 0.25f };

            for (int i = 0; i < 32; ++i)
            {
                node->processMonoFrame (mono);
                node->processStereoFrame (stereo);
                node->processFrame (stereo.data(), 2);
            }

            node->handleKobuEvent (events[0]);
            node->reset();
        }
    }

    if (kobu::test::ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (allocations.getCount(), 0);
    }

    // The mod node's values did arrive.
    EXPECT_GT (target->getDisplayValue(), 0.0);
}

} // namespace vantra
