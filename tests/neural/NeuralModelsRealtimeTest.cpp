// Every model kind on the audio path: once built and cloned, process() and a voice's reset()
// touch no heap and never wait, and process() returns at once, output untouched, while
// another thread holds the write side (the heap-call counter here, RealtimeSanitizer in its
// build).

#include "update/RealtimeContext.h"
#include "neural/DynamicModel.h"
#include "neural/TensorFlowModel.h"
#include "neural/nam/NAMModel.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <thread>

namespace kobu
{

namespace
{
    // Takes over the model and hands it to a new network. A null model is allowed: everyKind()
    // passes one and then gives that network its layers with build().
    NeuralNetwork::Ptr networkOf (std::unique_ptr<NeuralNetwork::ModelBase> m)
    {
        NeuralNetwork::Ptr n (new NeuralNetwork ("rt", nullptr));
        n->setModel (std::move (m));
        return n;
    }

    // Builds one network for each model kind. The EXPECT checks only record a failure, so a
    // network whose model failed to load still ends up in the list.
    std::vector<NeuralNetwork::Ptr> everyKind()
    {
        std::vector<NeuralNetwork::Ptr> list;
        list.push_back (new NeuralNetwork ("empty", nullptr));

        auto dynamic = networkOf (nullptr);
        EXPECT_TRUE (dynamic->build (DynamicModel::createModelJSONFromText ("(0): Linear(in_features=1, out_features=8)\n(1): Tanh()\n"
                                                                            "(2): Linear(in_features=8, out_features=1)\n")).wasOk());
        EXPECT_TRUE (dynamic->loadWeights (R"({ "0.weight": [[1],[2],[3],[4],[5],[6],[7],[8]], "0.bias": [0,0,0,0,0,0,0,0],
                                                "2.weight": [[0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1]], "2.bias": [0.5] })").wasOk());
        list.push_back (dynamic);

        // The LSTM has one input and 3 units, so k has one row and r has three, each 4 * 3 = 12
        // columns wide, and 12 biases follow. The dense layer then brings the 3 units down to one
        // output.
        const auto k = R"([[0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2]])";
        const auto r = R"([[0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1],[0.2,0.2,0.2,0.2,0.2,0.2,0.2,0.2,0.2,0.2,0.2,0.2],
                           [0.3,0.3,0.3,0.3,0.3,0.3,0.3,0.3,0.3,0.3,0.3,0.3]])";
        auto result = juce::Result::ok();
        auto tf = TensorFlowModel::createFromText (juce::String (R"({ "in_shape": [null, 1], "layers": [
            { "type": "lstm", "activation": "", "shape": [null, 3], "weights": [)") + k + "," + r
            + R"(, [0,0,0,0,0,0,0,0,0,0,0,0]] },
            { "type": "dense", "activation": "tanh", "shape": [null, 1], "weights": [[[1],[1],[1]], [0.1]] } ] })", result);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        list.push_back (networkOf (std::move (tf)));

        juce::Array<juce::var> weights;
        juce::Random rnd (3);

        for (int i = 0; i < NAMModel::numWeights; ++i)
            weights.add ((rnd.nextFloat() - 0.5f) * 0.2f);

        auto* obj = new juce::DynamicObject();
        obj->setProperty ("weights", weights);
        list.push_back (networkOf (std::make_unique<NAMModel> (juce::var (obj))));
        return list;
    }
} // namespace

TEST (NeuralModelsRealtime, ProcessAndVoiceResetTouchNoHeapForEveryKind)
{
    for (auto& shared : everyKind())
    {
        SCOPED_TRACE (shared->getId().toString().toStdString());

        // The copy a polyphonic stereo node makes: 2 channels of 8 voices here.
        auto copy = shared->clone (16);
        copy->processSilence (-1, 16);

        // Cloning and the first silent pass come before the counter exists, so heap use of theirs
        // is not counted.
        kobu::test::ScopedAllocationCounter allocations;

        {
            ScopedRealtimeContext realtime;

            // Each voice uses two neighbouring instances: voice 3 has 6 and 7, voice 7 has 14 and
            // 15, so all 16 clones run.
            for (int voice = 0; voice < 8; ++voice)
            {
                copy->reset (voice * 2);
                copy->reset (voice * 2 + 1);

                for (int i = 0; i < 256; ++i)
                {
                    // The input climbs from 0 to 1.5 in steps of 0.25. Both calls work in place,
                    // so the second instance is fed the output of the first.
                    float x = 0.25f * (float) (i % 7);
                    copy->process (voice * 2, &x, &x);
                    copy->process (voice * 2 + 1, &x, &x);
                }
            }
        }

        // Where heap calls can't be counted, the loop above has still run inside the realtime
        // context, but a count of zero would prove nothing.
        if (kobu::test::ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (allocations.getCount(), 0);
        }
    }
}

TEST (NeuralModelsRealtime, ProcessReturnsUntouchedWhileAnotherThreadWrites)
{
    for (auto& n : everyKind())
    {
        SCOPED_TRACE (n->getId().toString().toStdString());

        float x = 0.5f, y = -3.0f;
        // The lock outlives the join below, so the audio thread can't find it free. A process()
        // that waited for it would hang this test rather than fail it.
        ReadWriteSpinLock::ScopedWriteLock held (n->getLock());

        // The call needs a thread of its own, because the thread that holds the write lock is let
        // through.
        std::thread audio ([&]
        {
            ScopedRealtimeContext realtime;
            n->process (0, &x, &y);
        });

        audio.join();
        EXPECT_EQ (y, -3.0f);
    }
}

} // namespace kobu
