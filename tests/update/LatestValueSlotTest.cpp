// The slot that hands the newest value from a writer to a reader: the reader takes each value
// once and only the newest of those published since, and the writer fills its buffer in place
// without touching the heap, getting back what the reader left.

#include "update/LatestValueSlot.h"
#include "support/AllocationCounter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <functional>

namespace kobu::test
{

TEST (LatestValueSlot, TheReaderTakesTheNewestValuePublishedSinceItsLastTake)
{
    LatestValueSlot<int> slot;
    EXPECT_FALSE (slot.hasNewValue());
    EXPECT_EQ (slot.take(), nullptr) << "nothing was published";

    const auto publish = [&slot] (int value)
    {
        slot.getWriteBuffer() = value;
        slot.publish();
    };

    publish (1);
    publish (2);
    ASSERT_TRUE (slot.hasNewValue());
    auto* taken = slot.take();
    ASSERT_NE (taken, nullptr);
    EXPECT_EQ (*taken, 2) << "the newer value replaces one that was not taken";
    EXPECT_EQ (slot.take(), nullptr) << "a value is taken once";

    // Published while the reader holds its buffer: the reader's buffer stays as it was.
    publish (3);
    EXPECT_EQ (*taken, 2);
    taken = slot.take();
    ASSERT_NE (taken, nullptr);
    EXPECT_EQ (*taken, 3);
}

TEST (LatestValueSlot, APublishKnowsWhetherItReplacesAValueThatWasNotTakenAtTheMomentItDoes)
{
    // The values count how many requests they carry: one of their own, and those of values
    // that they replace before the reader takes them. Every request reaches the reader once.
    LatestValueSlot<int> slot;
    int numFinishes = 0;

    const auto publish = [&] (const std::function<void()>& whileFinishing)
    {
        slot.publishReplacing ([&] (int& requests, bool replacesUntaken)
        {
            ++numFinishes;

            if (whileFinishing != nullptr && numFinishes == 1)
                whileFinishing();

            requests = 1 + (replacesUntaken ? 1 : 0);
        });
    };

    publish (nullptr);
    numFinishes = 0;
    publish (nullptr);
    EXPECT_EQ (numFinishes, 1);
    ASSERT_TRUE (slot.hasNewValue());

    int taken = 0;
    taken += *slot.take();
    EXPECT_EQ (taken, 2) << "the second carries the first one's request";

    // The reader takes the first value while the second is being finished: the second then
    // carries only its own request.
    publish (nullptr);
    numFinishes = 0;
    publish ([&] { taken += *slot.take(); });
    EXPECT_EQ (numFinishes, 2) << "finished again once the first value was taken";
    taken += *slot.take();
    EXPECT_EQ (taken, 4) << "no request reaches the reader twice";
}

TEST (LatestValueSlot, AnArrayIsFilledInPlaceAndComesBackAsTheReaderLeftIt)
{
    // The shape outlives the slot, so that the writer never releases the last reference to
    // a value that it replaces (which would free it).
    const juce::Array<juce::var> shape { "shape", "shape" };
    LatestValueSlot<juce::Array<juce::var>> slot (shape);
    const juce::String text ("shared text");

    for (int round = 0; round < 6; ++round)
    {
        auto& buffer = slot.getWriteBuffer();
        ASSERT_EQ (buffer.size(), 2);

        // The three buffers start as copies of the shape; from the fourth round on, each has
        // been the reader's, which moved the values out and left void ones.
        EXPECT_EQ (buffer[0].isVoid(), round >= 3) << round;
        EXPECT_EQ (buffer[1].isVoid(), round >= 3) << round;

        {
            ScopedAllocationCounter heapCalls;
            buffer.getReference (0) = round;
            buffer.getReference (1) = text;
            slot.publish();

            if (ScopedAllocationCounter::canCount())
            {
                EXPECT_EQ (heapCalls.getCount(), 0) << round;
            }
        }

        auto* taken = slot.take();
        ASSERT_NE (taken, nullptr);
        const auto first = std::move (taken->getReference (0));
        const auto second = std::move (taken->getReference (1));
        EXPECT_EQ ((int) first, round);
        EXPECT_EQ (second.toString(), text);
    }
}

} // namespace kobu::test
