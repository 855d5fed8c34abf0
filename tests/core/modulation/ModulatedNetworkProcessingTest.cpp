// The modulated network processing of script modules: slices of the modulation block size with
// their events made relative to the slice, and the mapping of a modulation value into a
// parameter's range.

#include "core/modulation/ModulatedNetworkProcessing.h"

#include <gtest/gtest.h>

#include <vector>

namespace kobu::test
{

namespace
{
    /** A root node that records the length and event timestamps of every block it processes. */
    struct RecordingNode
    {
        // The processing calls this once per slice. The timestamps are copied at that moment
        // because the caller's events get their own timestamps back afterwards; a kept pointer
        // would later show 130 instead of 2.
        void process (vantra::ProcessData& d)
        {
            lengths.push_back (d.numSamples);
            std::vector<int> stamps;

            for (int i = 0; i < d.numEvents; ++i)
                stamps.push_back (d.events[i].getTimestamp());

            timestamps.push_back (stamps);
        }

        // The two vectors run in parallel: entry i of each belongs to the slice processed as
        // number i, and a slice without events leaves an empty list.
        std::vector<int> lengths;
        std::vector<std::vector<int>> timestamps;
    };
} // namespace

TEST (ModulatedNetworkProcessing, SlicesTheBlockAndMakesEventsRelativeToTheirSlice)
{
    struct Case { const char* name; int blockSize; bool connected; std::vector<int> lengths; };

    // 200 samples in slices of 64 give three full slices and a rest of 8. A block size of zero,
    // one longer than the block, or a target with nothing connected leaves the block in one piece.
    const Case cases[] = {
        { "sliced",                    64, true,  { 64, 64, 64, 8 } },
        { "no modulation block size",  0,  true,  { 200 } },
        { "a longer modulation block", 256, true, { 200 } },
        { "nothing connected",         64, false, { 200 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        vantra::modulation::ParameterProperties properties;
        properties.modulationBlockSize = c.blockSize;
        properties.anyConnected = c.connected;

        std::vector<float> samples (200, 0.0f);
        float* channels[] = { samples.data() };

        // The third slice starts at 128 and the fourth at 192, so the events at 130 and 199 must
        // arrive at 130 - 128 = 2 and 199 - 192 = 7.
        KobuEvent events[] = { { KobuEvent::Type::NoteOn, 1, 60, 100 }, { KobuEvent::Type::NoteOff, 1, 60, 0 } };
        events[0].setTimestamp (130);
        events[1].setTimestamp (199);

        vantra::ProcessData data;
        data.channels = channels;
        data.numChannels = 1;
        data.numSamples = 200;
        data.events = events;
        data.numEvents = 2;

        ModulatorChain::ExtraModulatorRuntimeTargetSource source;
        RecordingNode node;
        int numParameterCalls = 0;

        // The callback would receive the modulated parameter values. It counts its calls, so that
        // a call made for a source without chains is noticed even though the slicing itself still
        // takes place.
        ModulatedNetworkProcessing::process (source, properties, node, data, 0, [&] (int, double) { ++numParameterCalls; });

        EXPECT_EQ (node.lengths, c.lengths);
        EXPECT_EQ (numParameterCalls, 0) << "the source has no chains";

        // The sliced case is the one with four lengths; the others process a single slice, so
        // indices 2 and 3 would be out of range for them.
        if (c.lengths.size() == 4)
        {
            EXPECT_EQ (node.timestamps[2], std::vector<int> ({ 2 })) << "the event at 130 reaches the third slice at 2";
            EXPECT_EQ (node.timestamps[3], std::vector<int> ({ 7 }));
            EXPECT_TRUE (node.timestamps[0].empty() && node.timestamps[1].empty());
        }

        // The events are handed back with their own timestamps.
        EXPECT_EQ (events[0].getTimestamp(), 130);
        EXPECT_EQ (events[1].getTimestamp(), 199);
    }
}

TEST (ModulatedNetworkProcessing, MapsModulationValuesIntoTheRange)
{
    using Range = ModulatedNetworkProcessing::TargetRange;

    struct Case { const char* name; Range range; double v; double expected; };

    // The step rounds down here: 0.37 gives 3.7, which becomes 3. The skew is applied as v to the
    // power of 1 / skew, so 0.25 with a skew of 0.5 is 0.0625, or 0.625 in a range of 10, and the
    // step of 1 is ignored. A zero must land exactly on the start of the range.
    const Case cases[] = {
        { "linear",                { 0.0, 10.0, 0.0, 1.0, false },  0.25, 2.5 },
        { "snapped to the step",   { 0.0, 10.0, 1.0, 1.0, false },  0.37, 3.0 },
        { "skewed, not snapped",   { 0.0, 10.0, 1.0, 0.5, false },  0.25, 0.625 },
        { "a skewed zero",         { 1.0, 10.0, 0.0, 0.5, false },  0.0,  1.0 },
        { "passed through",        { 0.0, 10.0, 0.0, 1.0, true },   0.25, 0.25 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (ModulatedNetworkProcessing::mapToRange (c.v, c.range), c.expected, 1e-9) << c.name;
}

} // namespace kobu::test
