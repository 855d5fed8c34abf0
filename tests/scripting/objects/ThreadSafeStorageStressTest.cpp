// One thread-safe storage object that an audio-like thread reads without waiting, a script-like
// thread fills with new arrays (by reference and as copies) and the message thread reads and
// fills with copies of what it read:
// every value read is whole (an array of its own signature, or the empty value), and none is
// freed while a reader holds it (under ThreadSanitizer: no data race either).

#include "scripting/objects/ScriptThreadSafeStorage.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kobu::test
{

namespace
{
    using ScriptingObjects::ScriptThreadSafeStorage;

    constexpr int numStores = 3000;

    /** An array of n + 1 elements, each n: a reader checks it whole. */
    juce::var makeSignedArray (int n)
    {
        juce::Array<juce::var> a;

        for (int i = 0; i <= n; ++i)
            a.add (n);

        return a;
    }

    /** True for the empty value and for an array whose elements all equal its size - 1. */
    bool isWhole (const juce::var& v)
    {
        if (v.isVoid())
            return true;

        auto* a = v.getArray();

        if (a == nullptr || a->isEmpty())
            return false;

        for (auto& e : *a)
            if ((int) e != a->size() - 1)
                return false;

        return true;
    }
} // namespace

TEST (ThreadSafeStorageStress, ReadersOnThreeThreadsOnlySeeWholeValues)
{
    const juce::ReferenceCountedObjectPtr<ScriptThreadSafeStorage> storage (new ScriptThreadSafeStorage (nullptr));
    std::atomic<bool> writing { true };
    std::atomic<int> torn { 0 }, audioReads { 0 }, fallbacks { 0 };

    std::thread script ([&]
    {
        for (int i = 0; i < numStores; ++i)
        {
            const auto n = i % 24;

            switch (i % 3)
            {
                case 0:  storage->store (makeSignedArray (n)); break;
                case 1:  storage->storeWithCopy (makeSignedArray (n)); break;
                default: storage->clear(); break;
            }
        }

        writing.store (false);
    });

    std::thread audio ([&]
    {
        do
        {
            const auto v = storage->tryLoad (juce::var ("fallback"));

            if (v.isString())
                fallbacks.fetch_add (1);
            else if (! isWhole (v))
                torn.fetch_add (1);

            audioReads.fetch_add (1);
        }
        while (writing.load());
    });

    int messageReads = 0, messageStores = 0;

    // The message thread reads and writes too: a copy of what it read, or a new array.
    ASSERT_TRUE (runMessageLoopUntil ("the writer to finish", [&]
    {
        for (int i = 0; i < 50; ++i, ++messageReads)
        {
            const auto v = storage->load();

            if (! isWhole (v))
                torn.fetch_add (1);

            if (i % 10 == 0)
            {
                if (v.isVoid())
                    storage->store (makeSignedArray (messageStores % 24));
                else
                    storage->storeWithCopy (v);

                ++messageStores;
            }
        }

        return ! writing.load();
    }));

    script.join();
    audio.join();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_GT (messageReads, 0);
    EXPECT_GT (audioReads.load(), 0);
    EXPECT_GT (messageStores, 0);
    EXPECT_TRUE (isWhole (storage->load()));
}

} // namespace kobu::test
