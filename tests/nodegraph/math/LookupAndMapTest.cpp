// The map node (ranges, clamping, falling and empty ranges) and the look-up nodes over tables
// and slider packs (interpolation, the ends, the display position, no data, a table shorter
// than its 512 values, and a block that arrives while another thread writes the data).

#include "nodegraph/math/complex_data_lut.h"
#include "nodegraph/math/map.h"
#include "support/MessageLoop.h"
#include "complexdata/SliderPackData.h"
#include "complexdata/Table.h"
#include "../core/NodeTestBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vantra::math_tests
{

using node_tests::NodeTestBuffer;

// Sends x through the node twice, as a block of one channel and one sample and as a one-channel
// frame, and returns the block's result, so a caller that checks one number has checked both
// paths. The comparison is exact: a difference in the last bit fails, and so would NaN, which is
// unequal to itself.
float mapOnce (math::map& m, float x)
{
    NodeTestBuffer b (1, 1, x);
    b.processWith (m);

    // The frame starts from x again because the block was processed in place: b now holds the
    // output, not the input.
    span<1> frame { x };
    m.processFrame (frame);
    EXPECT_EQ (frame[0], b[0][0]) << "frame and block agree";
    return b[0][0];
}

TEST (MapNode, StretchesTheInputRangeOntoTheOutputRangeAndHoldsTheEnds)
{
    // With the input range 0.25 ... 0.75, x = 0.5 gives (0.5 - 0.25) / 0.5 = 0.5, and 0.1 and 0.9
    // are held at the ends. A falling input range is not held that way: 1.5 over 1 ... 0 gives
    // (1.5 - 1) / (0 - 1) = -0.5, below the output range, while 0.5 gives the output start.
    const struct { float inStart, inEnd, outStart, outEnd, x, y; } cases[] = {
        { 0.0f, 1.0f, 0.0f, 1.0f, 0.3f, 0.3f },      // defaults pass 0 ... 1
        { 0.0f, 1.0f, 0.0f, 1.0f, 1.7f, 1.0f },      // and clamp the rest
        { 0.0f, 1.0f, 0.0f, 1.0f, -0.2f, 0.0f },
        { 0.25f, 0.75f, 0.0f, 1.0f, 0.5f, 0.5f },
        { 0.25f, 0.75f, 0.0f, 1.0f, 0.1f, 0.0f },
        { 0.25f, 0.75f, 0.0f, 1.0f, 0.9f, 1.0f },
        { 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f },      // a falling output
        { 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f },
        { 0.4f, 0.4f, 0.2f, 0.9f, 0.7f, 0.2f },      // equal input ends: OutputStart
        { 1.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.0f },      // a falling input range
        { 1.0f, 0.0f, 0.0f, 1.0f, 1.5f, -0.5f },
    };

    for (const auto& c : cases)
    {
        // A new node for each row, so no range is left over from the row before.
        math::map m;
        m.setParameter<0> (c.inStart);
        m.setParameter<1> (c.inEnd);
        m.setParameter<2> (c.outStart);
        m.setParameter<3> (c.outEnd);

        EXPECT_FLOAT_EQ (mapOnce (m, c.x), c.y) << c.inStart << ".." << c.inEnd << " -> " << c.outStart << ".." << c.outEnd << " at " << c.x;
    }
}

//==============================================================================
TEST (LookupNodes, APackInterpolatesBetweenItsSliders)
{
    kobu::SliderPackData::Ptr data = new kobu::SliderPackData();
    data->setNumSliders (4);

    // The sliders alternate 0, 1, 0, 1, so a result between two neighbours shows the fraction of
    // the position directly.
    for (int i = 0; i < 4; ++i)
        data->setValue (i, (float) (i % 2), juce::dontSendNotification);

    math::pack p;
    p.setExternalData (brel::ExternalData (data.get()), 0);

    // The position is x times the number of sliders: 0.125 * 4 = 0.5 lies halfway between sliders
    // 0 and 1, and 0.5 * 4 = 2 hits slider 2. For 0.8 the position 3.2 is past the last slider,
    // which is held; wrapping round to slider 0 would give 0.8 instead of 1.
    const struct { float x, y; } cases[] = { { 0.125f, 0.5f }, { 0.5f, 0.0f }, { 0.8f, 1.0f }, { 1.0f, 1.0f } };

    for (const auto& c : cases)
    {
        NodeTestBuffer b (2, 3, c.x);
        b.processWith (p);
        EXPECT_FLOAT_EQ (b[0][2], c.y) << c.x;
        EXPECT_FLOAT_EQ (b[1][0], c.y) << "every channel";
    }

    NodeTestBuffer b (1, 4, 0.6f);
    data->setNumSliders (10);
    // The pack is handed over again after the resize, so the check does not rest on the node
    // following a new size by itself. The display position is then 0.6 * 10 = 6.
    p.setExternalData (brel::ExternalData (data.get()), 0);
    b.processWith (p);
    EXPECT_FLOAT_EQ (data->getLastDisplayIndex(), 6.0f) << "the position of the first sample";

    data->setNumSliders (1);
    data->setValue (0, 0.3f, juce::dontSendNotification);
    p.setExternalData (brel::ExternalData (data.get()), 0);

    // One slider has no neighbour to interpolate with, so inputs below, inside and above the range
    // must all end on index 0.
    for (const float x : { -1.0f, 0.2f, 5.0f })
    {
        NodeTestBuffer one (1, 1, x);
        one.processWith (p);
        EXPECT_FLOAT_EQ (one[0][0], 0.3f) << "one slider: every input gives it";
    }
}

TEST (LookupNodes, ATableReadsItsValuesOverTheInputRange)
{
    std::vector<float> values (512);

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = (float) i * 0.01f;

    // The description is filled by hand and points straight into the vector, which is declared
    // before the node and so outlives it.
    brel::ExternalData d;
    d.dataType = brel::ExternalData::DataType::Table;
    d.numSamples = 512;
    d.numChannels = 1;
    d.data = values.data();

    math::table t;
    t.setExternalData (d, 0);

    // 0.5 * 512 = 256 hits a value exactly; 0.9999 * 512 = 511.95 and anything above hold the last
    // one. Just below zero the first slope is carried on: position -0.5 gives 0 - 0.01 * 0.5 =
    // -0.005. Further down, at -0.01 * 512 = -5.12, the first value is held.
    const struct { float x, y; } cases[] = {
        { 0.5f, values[256] }, { 0.9999f, values[511] }, { 2.0f, values[511] },
        { -0.5f / 512.0f, values[0] - (values[1] - values[0]) * 0.5f }, { -0.01f, values[0] },
    };

    for (const auto& c : cases)
    {
        NodeTestBuffer b (1, 1, c.x);
        b.processWith (t);
        EXPECT_NEAR (b[0][0], c.y, 1.0e-5f) << c.x;
    }
}

TEST (LookupNodes, ATableShorterThan512ValuesIsReadOverWhatItHas)
{
    // A table that came with fewer values must not be read past its end.
    std::vector<float> values (100, 0.0f);
    // The last value alone is not zero, so an output of 1 shows that index 99 was read.
    values[99] = 1.0f;

    brel::ExternalData d;
    d.dataType = brel::ExternalData::DataType::Table;
    d.numSamples = (int) values.size();
    d.numChannels = 1;
    d.data = values.data();

    math::table t;
    t.setExternalData (d, 0);
    EXPECT_EQ (t.getNumValues(), 100);

    // Positions must scale with the 100 values present: 1.0 gives 100, held at 99, and 0.995 gives
    // 99.5, between the last value and itself. Scaled by 512, the second would be position 509,
    // far past the end.
    NodeTestBuffer b (1, 2, 1.0f);
    b[0][1] = 0.995f;
    b.processWith (t);
    EXPECT_EQ (b[0][0], 1.0f) << "the last of its values";
    EXPECT_EQ (b[0][1], 1.0f);
}

TEST (LookupNodes, WithoutDataTheSignalPasses)
{
    math::table t;
    math::pack p;

    NodeTestBuffer b (2, 16, 0.37f);
    b.processWith (t).processWith (p);
    EXPECT_EQ (b[0], std::vector<float> (16, 0.37f));

    kobu::SampleLookupTable::Ptr table = new kobu::SampleLookupTable();
    t.setExternalData (brel::ExternalData (table.get()), 0);
    // The empty description replaces the table while the table is still alive, so the block below
    // passes only if the node lets go of its data when told to. The buffer still holds 0.37 from
    // the run above.
    t.setExternalData (brel::ExternalData(), 0);
    b.processWith (t);
    EXPECT_EQ (b[1], std::vector<float> (16, 0.37f)) << "the data was taken away";
}

TEST (LookupNodes, ABlockThatMeetsAWriterLeavesTheSignalUnchanged)
{
    kobu::SampleLookupTable::Ptr table = new kobu::SampleLookupTable();
    math::table t;
    t.setExternalData (brel::ExternalData (table.get()), 0);

    // Shows first that this table does change 1.5; without that, an unchanged signal under the
    // lock would prove nothing.
    NodeTestBuffer before (1, 8, 1.5f);
    before.processWith (t);
    ASSERT_NE (before[0][0], 1.5f) << "the table changes the signal while nobody writes";

    std::atomic<bool> holding { false }, release { false };

    std::thread writer ([&]
    {
        // The lock is taken before holding is set and kept until release is seen, so once holding
        // is true the data stays locked for as long as the test needs.
        kobu::ReadWriteSpinLock::ScopedWriteLock sl (table->getDataLock());
        holding = true;

        while (! release)
            std::this_thread::yield();
    });

    // Without this wait the block could run before the writer has the lock and find the data free.
    ASSERT_TRUE (kobu::test::waitUntil ("the writer to hold the lock", [&] { return holding.load(); }));

    NodeTestBuffer b (1, 8, 1.5f);
    // The lock is released only after both calls return, so a node that waited for it would hang
    // here instead of passing the signal through.
    b.processWith (t);
    span<2> frame { 1.5f, 1.5f };
    t.processFrame (frame);

    // Must come before join, as the writer spins until it sees the flag.
    release = true;
    writer.join();

    EXPECT_EQ (b[0], std::vector<float> (8, 1.5f));
    EXPECT_EQ (frame[0], 1.5f);
    EXPECT_EQ (frame[1], 1.5f);
}

} // namespace vantra::math_tests
