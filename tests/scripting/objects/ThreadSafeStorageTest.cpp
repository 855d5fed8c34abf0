// The "ThreadSafeStorage" object: stores by reference and by copy, the reads that wait and the
// one that never does, and the previous value freed outside the lock.

#include "../api/ScriptApiTestHelpers.h"

#include "scripting/objects/ScriptThreadSafeStorage.h"

#include <future>

namespace kobu::test
{

using ScriptingObjects::ScriptThreadSafeStorage;

TEST_F (ScriptApiObjectTest, TheStorageKeepsAValueByReferenceOrAsACopy)
{
    struct Case { const char* code; const char* expression; const char* expected; };

    // Each case starts with a new storage "t" and an array "a".
    const Case cases[] = {
        { "",                                               "t.load()",             "" },
        { "t.store(a); a[0] = 9;",                          "t.load()[0]",          "9" },
        { "t.storeWithCopy(a); a[0] = 9;",                  "t.load()[0]",          "1" },
        { "t.storeWithCopy({ x: [a] }); a[0] = 9;",         "t.load().x[0][0]",     "1" },
        { "var s = \"text\"; t.storeWithCopy(s);",          "t.load()",             "text" },
        { "t.store(a); t.clear();",                         "t.load()",             "" },
        { "t.store(5);",                                    "t.tryLoad(-1)",        "5" },
    };

    for (const auto& c : cases)
    {
        run ("var t = Engine.createThreadSafeStorage(); var a = [1, 2];\n" + juce::String (c.code));
        EXPECT_EQ (eval (c.expression).toString(), c.expected) << c.code << " then " << c.expression;
    }

    // A value that cannot be copied (a cycle) is an error, and the stored value stays.
    run ("var cyclic = {}; cyclic.self = cyclic; t.store(3);");
    juce::String error;
    eval ("t.storeWithCopy(cyclic)", &error);
    EXPECT_TRUE (error.isNotEmpty());
    EXPECT_EQ ((int) eval ("t.load()"), 3);
    run ("cyclic.self = 0;");
}

TEST (ThreadSafeStorageReads, TryLoadGivesTheFallbackWhileAnotherThreadWrites)
{
    const juce::ReferenceCountedObjectPtr<ScriptThreadSafeStorage> storage (new ScriptThreadSafeStorage (nullptr));
    storage->store (7);

    std::promise<void> locked, release;
    auto released = release.get_future().share();

    std::thread writer ([&]
    {
        const ReadWriteSpinLock::ScopedWriteLock sl (storage->getLock());
        locked.set_value();
        released.wait();
    });

    locked.get_future().wait();
    EXPECT_EQ ((int) storage->tryLoad (-1), -1) << "another thread is inside an exchange";
    release.set_value();
    writer.join();

    EXPECT_EQ ((int) storage->tryLoad (-1), 7);
    EXPECT_EQ ((int) storage->load(), 7);
}

namespace
{
    /** Notes whether the lock of a storage was held while it was freed. */
    struct FreedValue : public juce::ReferenceCountedObject
    {
        FreedValue (ScriptThreadSafeStorage& s, std::atomic<int>& result) : storage (s), freedUnderLock (result) {}
        ~FreedValue() override  { freedUnderLock.store (storage.getLock().isWriteLockedByCurrentThread() ? 1 : 0); }

        ScriptThreadSafeStorage& storage;
        std::atomic<int>& freedUnderLock;
    };
} // namespace

TEST (ThreadSafeStorageReads, ThePreviousValueIsFreedAfterTheLock)
{
    const juce::ReferenceCountedObjectPtr<ScriptThreadSafeStorage> storage (new ScriptThreadSafeStorage (nullptr));

    struct Case { const char* what; std::function<void()> replace; };
    const Case cases[] = {
        { "store",         [&] { storage->store (1); } },
        { "storeWithCopy", [&] { storage->storeWithCopy (juce::var (juce::Array<juce::var> { 1 })); } },
        { "clear",         [&] { storage->clear(); } },
    };

    for (const auto& c : cases)
    {
        std::atomic<int> freedUnderLock { -1 };
        storage->store (juce::var (new FreedValue (*storage, freedUnderLock)));
        c.replace();
        EXPECT_EQ (freedUnderLock.load(), 0) << c.what;
    }

    EXPECT_EQ (storage->getObjectName().toString(), "ThreadSafeStorage");
}

} // namespace kobu::test
