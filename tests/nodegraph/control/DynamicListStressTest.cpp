// Rebuilding the outputs of a multi-output list while another thread sends through them: a
// send must never reach an output that a rebuild deletes (run under ThreadSanitizer in the
// stress leg; in the ordinary build a use after free shows as a crash or garbage counts).

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/dynamic_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vantra::control_tests
{

namespace
{
struct ListOwner : public ObjectWithValueTree
{
    juce::ValueTree getValueTree() const override       { return tree; }
    juce::UndoManager* getUndoManager() const override  { return nullptr; }

    juce::ValueTree tree { "Node" };
};

std::atomic<int> valuesReceived { 0 };

void countValue (void*, double)     { valuesReceived.fetch_add (1, std::memory_order_relaxed); }

/** Waits until the condition holds; false after the time-out. */
template <typename F>
bool waitFor (F&& condition, std::chrono::seconds timeOut = std::chrono::seconds (30))
{
    const auto end = std::chrono::steady_clock::now() + timeOut;

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        std::this_thread::yield();
    }

    return true;
}
} // namespace

TEST (DynamicListStress, OutputsAreRebuiltWhileAnotherThreadSends)
{
    NodePropertyRegistry::ScopedReference registry;
    ListOwner owner;
    parameter::dynamic_list list;
    list.initialise (&owner);

    auto numParameters = [&owner] { return owner.tree.getChildWithName ("Properties").getChildWithProperty ("ID", "NumParameters"); };
    parameter::dynamic_base::Ptr target (new parameter::dynamic_base (nullptr, countValue));

    auto connectAll = [&]
    {
        for (int i = 0; i < list.getNumOutputs(); ++i)
            if (auto* holder = list.getOutputHolder (i))
                holder->setParameter (target.get());
    };

    numParameters().setProperty ("Value", 8, nullptr);
    connectAll();

    std::atomic<bool> stop { false };
    std::atomic<int> sends { 0 };

    std::thread sender ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            list.callAt (i % 8, (double) (i % 100) * 0.01);
            list.call<3> (0.5);
            sends.fetch_add (1);
        }
    });

    ASSERT_TRUE (waitFor ([&] { return sends.load() > 100; })) << "the sender never started";

    for (int round = 0; round < 300; ++round)
    {
        numParameters().setProperty ("Value", 1 + round % 8, nullptr);
        connectAll();

        if (round % 50 == 0)
        {
            const int before = sends.load();
            ASSERT_TRUE (waitFor ([&] { return sends.load() > before + 10; })) << "the sender stalled in round " << round;
        }
    }

    stop = true;
    sender.join();

    EXPECT_EQ (list.getNumOutputs(), 1 + 299 % 8);
    EXPECT_GT (valuesReceived.load(), 0);
    EXPECT_LE (list.getNumLastValues(), 8);
}

} // namespace vantra::control_tests
