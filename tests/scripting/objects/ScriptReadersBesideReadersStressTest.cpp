// The reads of a script's thread-safe storage ("tryLoad") and of a routing matrix's levels
// ("getSourceGainValue") never wait and give their fallback only while another thread writes:
// readers on other threads, which register for a moment in the same lock, never make a read
// give up. Every fallback is counted; with readers alone there must be none. Runs again under
// ThreadSanitizer.

#include "ModuleHandleTestHelpers.h"

#include "scripting/objects/ScriptRoutingMatrix.h"
#include "scripting/objects/ScriptThreadSafeStorage.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace kobu::test
{

class ScriptReadersBesideReadersStress : public ModuleHandleTest
{
protected:
    void SetUp() override
    {
        ModuleHandleTest::SetUp();

        compileOnInit ("const var storage = Engine.createThreadSafeStorage();\n"
                       "storage.store([1, 2, 3]);\n"
                       "const var matrix = Synth.getRoutingMatrix('Sine');\n");

        storage = dynamic_cast<ScriptingObjects::ScriptThreadSafeStorage*> (eval ("storage").getObject());
        matrix = dynamic_cast<ScriptingObjects::ScriptRoutingMatrix*> (eval ("matrix").getObject());
        ASSERT_NE (storage, nullptr);
        ASSERT_NE (matrix, nullptr);

        // A level of 0.5 on source 0, copied as it is.
        auto& data = sine->getMatrix();
        data.setPeakSmoothing (1.0f, 1.0f);
        float levels[RoutableProcessor::maxNumChannels] = { 0.5f, 0.25f };
        data.setPeakValues (levels, true);
        ASSERT_EQ (matrix->getSourceGainValue (0), 0.5);
    }

    /** Runs the read on each of the threads, the given number of times per thread; the number
        of reads that gave the fallback.
    */
    static int countFallbacks (int numThreads, int numReadsPerThread, std::function<bool()> readGaveFallback)
    {
        std::atomic<int> fallbacks { 0 }, ready { 0 };
        std::vector<std::thread> readers;

        for (int t = 0; t < numThreads; ++t)
        {
            readers.emplace_back ([&]
            {
                // All readers start together, so that they overlap.
                ready.fetch_add (1);

                while (ready.load() < numThreads)
                    ReadWriteSpinLock::pause();

                int own = 0;

                for (int i = 0; i < numReadsPerThread; ++i)
                    own += readGaveFallback() ? 1 : 0;

                fallbacks.fetch_add (own);
            });
        }

        for (auto& r : readers)
            r.join();

        return fallbacks.load();
    }

    ScriptingObjects::ScriptThreadSafeStorage* storage = nullptr;
    ScriptingObjects::ScriptRoutingMatrix* matrix = nullptr;
};

TEST_F (ScriptReadersBesideReadersStress, ReadersBesideReadersNeverGetTheFallback)
{
    constexpr int numReads = 100000;
    auto* s = storage;
    auto* m = matrix;

    for (const int numThreads : { 2, 4 })
    {
        EXPECT_EQ (countFallbacks (numThreads, numReads, [s] { return s->tryLoad (-1).isInt(); }), 0)
            << numThreads << " threads calling tryLoad";

        EXPECT_EQ (countFallbacks (numThreads, numReads, [m] { return m->getSourceGainValue (0) != 0.5; }), 0)
            << numThreads << " threads calling getSourceGainValue";
    }

    // A reader beside threads that wait for the value ("load") gives up no more than beside
    // other try-readers.
    std::atomic<bool> loading { true };
    std::thread loader ([s, &loading] { while (loading.load()) { auto v = s->load(); juce::ignoreUnused (v); } });
    EXPECT_EQ (countFallbacks (2, numReads, [s] { return s->tryLoad (-1).isInt(); }), 0);
    loading.store (false);
    loader.join();
}

TEST_F (ScriptReadersBesideReadersStress, OnlyAnotherThreadsWriteGivesTheFallback)
{
    const auto readOnAnotherThread = [this]
    {
        juce::var stored;
        double level = -1.0;
        std::thread reader ([&] { stored = storage->tryLoad (-1); level = matrix->getSourceGainValue (0); });
        reader.join();
        return std::make_pair (stored, level);
    };

    // A write in progress: the storage's and the matrix's write sides, held by this thread.
    for (auto* lock : { &storage->getLock(), &sine->getMatrix().getLock() })
    {
        ASSERT_EQ (lock->enterWrite(), ReadWriteSpinLock::WriteState::entered);

        const auto [stored, level] = readOnAnotherThread();
        const auto storageWrites = lock == &storage->getLock();
        EXPECT_EQ (stored.isInt(), storageWrites) << "the fallback while another thread writes the storage";
        EXPECT_EQ (level == 0.0, ! storageWrites) << "0.0 while another thread writes the matrix";

        // The writing thread itself reads at once.
        EXPECT_TRUE (storage->tryLoad (-1).isArray());
        EXPECT_EQ (matrix->getSourceGainValue (0), 0.5);

        lock->exitWrite();
    }

    const auto [stored, level] = readOnAnotherThread();
    EXPECT_TRUE (stored.isArray());
    EXPECT_EQ (level, 0.5);
}

} // namespace kobu::test
