// The convolvers of the convolution engine: the two-stage convolver against a direct
// convolution over its head and last-stage parts, for uneven call lengths, in place,
// with and without a background thread; a reset that keeps the impulse; and the release of
// convolvers by the background thread.

#include "nodegraph/dsp/convolution/MultithreadedConvolver.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace kobu
{

namespace
{
std::vector<float> noise (int n, unsigned seed)
{
    std::vector<float> v ((size_t) n);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);

    for (auto& x : v)
        x = dist (rng);

    return v;
}

/** Runs the input through the convolver in calls of uneven lengths, in place. */
std::vector<float> convolveInPieces (MultithreadedConvolver& c, std::vector<float> signal, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_int_distribution<int> length (1, 700);

    for (size_t start = 0; start < signal.size();)
    {
        const auto n = std::min ((size_t) length (rng), signal.size() - start);
        c.process (signal.data() + start, signal.data() + start, (int) n);
        start += n;
    }

    return signal;
}

double direct (const std::vector<float>& impulse, const std::vector<float>& input, int i)
{
    double sum = 0.0;

    for (int k = 0; k <= i && k < (int) impulse.size(); ++k)
        sum += (double) impulse[(size_t) k] * input[(size_t) (i - k)];

    return sum;
}
} // namespace

TEST (MultithreadedConvolver, TwoStagesGiveTheDirectConvolution)
{
    const struct { int head, tail, impulseLength; } cases[] = {
        { 64, 1024, 500 },       // the head alone
        { 64, 1024, 1800 },      // head and first tail block
        { 64, 512, 5000 },       // all three stages
        { 7, 64, 300 },          // sizes rounded up to powers of two
        { 32, 1024, 20000 },     // the last stage spread thinly over 31 head blocks
        { 256, 512, 9000 },      // ... and in one large share
        { 64, 64, 1000 },        // tail blocks of the head size: the last stage every block
    };

    for (const bool withWorker : { false, true })
    {
        MultithreadedConvolver::BackgroundThread worker;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "head " << c.head << ", tail " << c.tail << ", impulse " << c.impulseLength
                                             << (withWorker ? ", on the background thread" : ""));
            const auto impulse = noise (c.impulseLength, 1);
            const auto input = noise (8000, 2);

            MultithreadedConvolver::Ptr convolver (new MultithreadedConvolver (5, withWorker ? &worker : nullptr));
            ASSERT_TRUE (convolver->init (c.head, c.tail, impulse.data(), c.impulseLength));
            EXPECT_EQ (convolver->hasBackgroundStage(), c.impulseLength > 2 * convolver->getTailBlockSize());

            const auto out = convolveInPieces (*convolver, input, 3);

            if (! withWorker)
            {
                EXPECT_FALSE (convolver->isBusy()) << "without a worker the tail is done inside the call";
            }

            for (int i = 0; i < (int) out.size(); i += 37)
                ASSERT_NEAR (out[(size_t) i], direct (impulse, input, i), 2e-4) << "sample " << i;

            // A reset drops the past and keeps the impulse: a unit impulse gives it back.
            convolver->reset();
            std::vector<float> unit { 1.0f };
            unit.resize ((size_t) c.impulseLength + 100, 0.0f);
            const auto response = convolveInPieces (*convolver, unit, 4);

            for (int i = 0; i < c.impulseLength; i += 11)
                ASSERT_NEAR (response[(size_t) i], impulse[(size_t) i], 1e-4) << "sample " << i;
        }
    }
}

TEST (TwoStageFFTConvolver, SpreadingTheLastStageComputesWhatItComputesAtOnce)
{
    // The last stage done whole when its tail block is full, as a worker thread does it.
    struct AtOnce : public TwoStageFFTConvolver
    {
        void startBackgroundProcessing() override   { doBackgroundProcessing(); }
        void waitForBackgroundProcessing() override {}
    };

    const struct { int head, tail, impulseLength; } cases[] = {
        { 64, 2048, 30000 },    // the back transform a head block before the wait
        { 64, 256, 3000 },      // ... with the partitions shared by two head blocks
        { 64, 512, 1100 },      // a last stage of one partition: nothing left to share
        { 128, 256, 4000 },     // one head block between: the back transform at the wait
        { 64, 64, 1000 },       // none between
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "head " << c.head << ", tail " << c.tail << ", impulse " << c.impulseLength);
        const auto impulse = noise (c.impulseLength, 5);
        auto spreadOut = noise (40000, 6), atOnceOut = spreadOut;

        TwoStageFFTConvolver spread;
        AtOnce atOnce;
        ASSERT_TRUE (spread.init (c.head, c.tail, impulse.data(), c.impulseLength));
        ASSERT_TRUE (atOnce.init (c.head, c.tail, impulse.data(), c.impulseLength));
        ASSERT_TRUE (spread.hasBackgroundStage());

        std::mt19937 rng (7);
        std::uniform_int_distribution<int> length (1, 300);

        for (size_t start = 0; start < spreadOut.size();)
        {
            const auto n = std::min ((size_t) length (rng), spreadOut.size() - start);
            spread.process (spreadOut.data() + start, spreadOut.data() + start, (int) n);
            atOnce.process (atOnceOut.data() + start, atOnceOut.data() + start, (int) n);
            start += n;
        }

        ASSERT_EQ (spreadOut, atOnceOut);
    }
}

TEST (MultithreadedConvolver, AnEmptyConvolverOutputsSilence)
{
    MultithreadedConvolver c;
    std::vector<float> signal (100, 0.5f);
    c.process (signal.data(), signal.data(), 100);
    EXPECT_EQ (signal[50], 0.0f);

    const auto impulse = noise (300, 1);
    c.init (64, 64, impulse.data(), 300);
    c.release();
    std::fill (signal.begin(), signal.end(), 0.5f);
    c.process (signal.data(), signal.data(), 100);
    EXPECT_EQ (signal[50], 0.0f);
    EXPECT_EQ (c.getImpulseLength(), 0);
}

TEST (MultithreadedConvolver, TheBackgroundThreadFreesWhatItIsHanded)
{
    MultithreadedConvolver::BackgroundThread worker;
    const auto before = MultithreadedConvolver::getNumInstances();

    // Not running: freed at once on the caller's thread.
    worker.releaseLater (new MultithreadedConvolver());
    EXPECT_EQ (MultithreadedConvolver::getNumInstances(), before);
    EXPECT_FALSE (worker.isThreadRunning());

    // What the audio thread hands over is never freed by the call, and the list never grows
    // there: without room the caller keeps its reference.
    int numKept = 0;

    for (int i = 0; i < 64; ++i)
    {
        MultithreadedConvolver::Ptr c (new MultithreadedConvolver());

        if (worker.releaseLaterWithoutFreeing (c))
        {
            EXPECT_EQ (c, nullptr);
        }
        else
        {
            ++numKept;
        }
    }

    EXPECT_GT (numKept, 0);
    EXPECT_EQ (worker.getNumWaitingForRelease(), 64 - numKept);
    EXPECT_EQ (MultithreadedConvolver::getNumInstances(), before + 64 - numKept);

    // The running thread frees them.
    worker.startIfNotRunning();
    EXPECT_TRUE (test::waitUntil ("the handed-over convolvers to be freed", [&] { return MultithreadedConvolver::getNumInstances() == before; }));

    worker.reserveReleasePlaces (100);
    MultithreadedConvolver::Ptr more (new MultithreadedConvolver());
    EXPECT_TRUE (worker.releaseLaterWithoutFreeing (more)) << "room made off the audio thread";
    EXPECT_TRUE (test::waitUntil ("the last one to be freed", [&] { return MultithreadedConvolver::getNumInstances() == before; }));
}

TEST (MultithreadedConvolver, AttachingCountsUsersAndStartsTheThread)
{
    MultithreadedConvolver::BackgroundThread worker;

    {
        MultithreadedConvolver a (5, &worker), b (5, nullptr);
        EXPECT_EQ (worker.getNumUsers(), 1);
        EXPECT_TRUE (worker.isThreadRunning());

        b.setBackgroundThread (&worker);
        b.setBackgroundThread (&worker);
        EXPECT_EQ (worker.getNumUsers(), 2);
        a.setBackgroundThread (nullptr);
        EXPECT_EQ (worker.getNumUsers(), 1);
    }

    EXPECT_EQ (worker.getNumUsers(), 0);
    EXPECT_TRUE (worker.isThreadRunning()) << "the thread keeps running";
}

} // namespace kobu
