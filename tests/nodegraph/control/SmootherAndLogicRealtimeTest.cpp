// The send paths of the smoothing, reset and logic nodes: once prepared, parameter changes,
// processing by block and frame, resets and the sends into a connected target never touch the
// heap (the heap-call counter in the ordinary build, RealtimeSanitizer in its build), in the
// one-voice and the 256-voice forms, within a voice and outside one.

#include "LogicNodeNetwork.h"
#include "ControlTestHelpers.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "update/RealtimeContext.h"
#include "nodegraph/interpreted/InterpretedCableNode.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace vantra::control
{

using namespace controltest;

TEST (SmootherAndLogicNodeRealtime, PreparedNodesSendWithoutTheHeap)
{
    NodePropertyRegistry::ScopedReference registry;

    for (const bool poly : { false, true })
    {
        LogicNodeNetwork net (poly);

        for (const auto* id : { "smoothed_parameter", "smoothed_parameter_unscaled", "resetter", "minmax", "blend", "bipolar" })
        {
            SCOPED_TRACE (juce::String (id) + (poly ? ", 256 voices" : ""));

            auto* node = net.create (id, poly);
            ASSERT_NE (node, nullptr);
            auto* source = dynamic_cast<ModulationSourceNode*> (node);
            ASSERT_NE (source, nullptr);

            // Switch the smoothers to a mode that is still moving after a block or two.
            if (auto mode = node->getValueTree().getChildWithName ("Properties").getChildWithProperty ("ID", "Mode"); mode.isValid())
                mode.setProperty ("Value", "Low Pass", nullptr);

            brel::Types::PolyHandler voice { true };
            node->prepare ({ 48000.0, 512, 2, &voice });

            ValueRecorder recorder;
            recorder.connect (*source->getParameterHolder());

            auto* opaque = [&]() -> OpaqueNode*
            {
                if (auto* mod = dynamic_cast<InterpretedModNode*> (node))
                    return &mod->getOpaqueNode();

                return &static_cast<InterpretedCableNode*> (node)->getOpaqueNode();
            }();

            std::vector<float> left (512), right (512);
            float* channels[] = { left.data(), right.data() };

            kobu::test::ScopedAllocationCounter allocations;

            {
                kobu::ScopedRealtimeContext realtime;

                for (const int v : { -1, 3 })
                {
                    voice.setVoiceIndex (v);

                    for (int p = 0; p < opaque->getNumParameters(); ++p)
                        opaque->setParameter (p, 0.7);

                    opaque->setParameter (0, 0.2);

                    for (const int numSamples : { 512, 37, 1 })
                    {
                        ProcessData d;
                        d.channels = channels;
                        d.numChannels = 2;
                        d.numSamples = numSamples;
                        node->process (d);
                    }

                    span<2> stereo { 0.5f, 0.5f };
                    span<1> mono { 0.5f };

                    for (int i = 0; i < 16; ++i)
                    {
                        node->processStereoFrame (stereo);
                        node->processMonoFrame (mono);
                    }

                    node->reset();
                }
            }

            if (kobu::test::ScopedAllocationCounter::canCount())
            {
                EXPECT_EQ (allocations.getCount(), 0);
            }

            EXPECT_GT (recorder.numValues, 0);
        }
    }
}

} // namespace vantra::control
