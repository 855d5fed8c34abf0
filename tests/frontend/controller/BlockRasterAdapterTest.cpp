// The block raster adapter: host blocks of any length become engine blocks of whole multiples
// of 8 samples, with a continuous output and the events in the right blocks.

#include "ControllerTestHelpers.h"

#include <algorithm>
#include <random>

namespace kobu::test
{

using BlockRaster = ControllerTest;

TEST_F (BlockRaster, OddBlockRendersAheadAndCarriesTheRest)
{
    mc.prepareToPlay (44100.0, 104);

    // 100 samples: the engine renders 104 and carries 4.
    auto first = renderHostBlock (100);
    EXPECT_EQ (synth->lastBlockLength.load(), 104);
    EXPECT_EQ (mc.getBlockRasterAdapter().getNumCarriedSamples(), 4);
    EXPECT_EQ (first[0], 0.0f);
    EXPECT_EQ (first[99], 99.0f);

    // The next 100: the 4 carried samples first, then 96 newly rendered ones.
    auto second = renderHostBlock (100);
    EXPECT_EQ (synth->lastBlockLength.load(), 96);
    EXPECT_EQ (mc.getBlockRasterAdapter().getNumCarriedSamples(), 0);

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (second[(size_t) i], (float) (100 + i)) << i;
}

TEST_F (BlockRaster, BlockCoveredByCarriedSamplesIsAbsorbedAndItsMidiWaits)
{
    mc.prepareToPlay (44100.0, 104);
    renderHostBlock (100);   // carries 4

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 1);

    const auto callsBefore = synth->numRenderCalls.load();
    auto absorbed = renderHostBlock (3, midi);

    EXPECT_EQ (synth->numRenderCalls.load(), callsBefore);
    EXPECT_EQ (absorbed, (std::vector<float> { 100.0f, 101.0f, 102.0f }));
    EXPECT_EQ (mc.getBlockRasterAdapter().getNumCarriedSamples(), 1);
    ASSERT_EQ (mc.getBlockRasterAdapter().getStoredEvents().getNumUsed(), 1);
    EXPECT_EQ (mc.getBlockRasterAdapter().getStoredEvents().getEvent (0).getTimestamp(), 1);
    EXPECT_EQ (mc.getBlockRasterAdapter().getShift(), 3);

    // The stored note comes first in the next rendered block, at its position (1, on the
    // raster 0); the block's own host events move by the absorbed block's length (16 + 3 = 19,
    // on the raster 16).
    juce::MidiBuffer next;
    next.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 16);
    synth->numRecorded = 0;
    renderHostBlock (64, next);

    ASSERT_EQ (synth->numRecorded, 2);
    EXPECT_EQ (synth->recorded[0].event.getNoteNumber(), 60);
    EXPECT_EQ (synth->recorded[1].event.getNoteNumber(), 62);
    EXPECT_EQ (synth->recorded[0].event.getTimestamp(), 0);
    EXPECT_EQ (synth->recorded[1].event.getTimestamp(), 16);
    EXPECT_TRUE (mc.getBlockRasterAdapter().getStoredEvents().isEmpty());
    EXPECT_EQ (mc.getBlockRasterAdapter().getShift(), 0);
}

TEST_F (BlockRaster, EventsPlayOnTheNearestRasterStepOfTheBlockTheyCameIn)
{
    struct Case
    {
        const char* what;
        std::vector<int> blockSizes;               // the host blocks before the one with the events
        int numSamples;                            // the block with the events
        std::vector<int> positions, expected;      // in that block, and as the engine gets them
    };

    const Case cases[] = {
        // A block of 64: t - (t mod 8), 8 more from t mod 8 = 5 on, back by 8 at the block's end.
        { "a block of 64", {}, 64, { 3, 4, 5, 13, 61 }, { 0, 0, 8, 16, 56 } },
        // 100 after 100: 4 samples carried, 96 rendered; positions kept, capped at the 96 new
        // samples, and back by 8 at the end of the rendered block.
        { "a block of 100 after 100", { 100 }, 100, { 3, 20, 21, 95, 99 }, { 0, 16, 24, 88, 88 } },
        // 100 after 60: 4 carried, 96 new samples rendered; positions within them are kept.
        { "a block of 100 after 60", { 60 }, 100, { 0, 60, 61 }, { 0, 56, 64 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MainController controller;
        RampSynth ramp (&controller);
        controller.setMainSynthChain (&ramp);
        controller.prepareToPlay (44100.0, 104);

        for (auto n : c.blockSizes)
        {
            juce::AudioBuffer<float> buffer (2, n);
            juce::MidiBuffer none;
            controller.getBlockRasterAdapter().processHostBlock (buffer, none);
        }

        juce::MidiBuffer midi;

        for (size_t i = 0; i < c.positions.size(); ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + (int) i, (juce::uint8) 100), c.positions[i]);

        const auto callsBefore = ramp.numRenderCalls.load();
        juce::AudioBuffer<float> buffer (2, c.numSamples);
        controller.getBlockRasterAdapter().processHostBlock (buffer, midi);

        EXPECT_EQ (ramp.numRenderCalls.load(), callsBefore + 1) << "one rendered block";
        ASSERT_EQ (ramp.numRecorded, (int) c.expected.size());

        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ (ramp.recorded[i].event.getNoteNumber(), 60 + (int) i);
            EXPECT_EQ (ramp.recorded[i].event.getTimestamp(), c.expected[i]) << "the note at " << c.positions[i];
        }

        controller.setMainSynthChain (nullptr);
    }
}

TEST_F (BlockRaster, EveryEventReachesTheEngineOnceNearItsPlaceWhateverTheBlockSizes)
{
    // Notes at places in the stream on and off the raster, near the ends of blocks of 8 and
    // of 512, in one host block and in the next. However the host cuts the stream, each one
    // reaches the engine once, in order, at most 7 samples before its place (a step at the
    // end of a block moves back) and at most 10 after it (up to 7 carried samples and a
    // step of 3).
    const int places[] = { 0, 1, 4, 5, 7, 8, 13, 100, 505, 508, 511, 512, 517, 1020, 1024, 2047, 3001 };
    const std::vector<std::vector<int>> sequences { { 512 }, { 1 }, { 7 }, { 8 }, { 24 }, { 441 }, { 4096 },
                                                    { 1, 4096, 7, 512 }, { 3, 100, 5, 13 } };

    for (const auto& sizes : sequences)
    {
        SCOPED_TRACE (testing::Message() << "blocks " << ::testing::PrintToString (sizes));
        MainController controller;
        RampSynth ramp (&controller);
        controller.setMainSynthChain (&ramp);
        controller.prepareToPlay (44100.0, *std::max_element (sizes.begin(), sizes.end()));

        for (int position = 0, block = 0; position < 3200; ++block)
        {
            const auto n = sizes[(size_t) block % sizes.size()];
            juce::MidiBuffer midi;

            for (const auto place : places)
                if (place >= position && place < position + n)
                    midi.addEvent (juce::MidiMessage::noteOn (1, place % 128, (juce::uint8) 100), place - position);

            juce::AudioBuffer<float> buffer (2, n);
            buffer.clear();
            controller.getBlockRasterAdapter().processHostBlock (buffer, midi);
            position += n;
        }

        ASSERT_EQ (ramp.numRecorded, (int) std::size (places));

        for (size_t i = 0; i < std::size (places); ++i)
        {
            const auto& r = ramp.recorded[i];
            const auto played = r.blockStart + r.event.getTimestamp();
            EXPECT_EQ (r.event.getNoteNumber(), places[i] % 128);
            EXPECT_EQ (r.event.getTimestamp() % BlockRasterAdapter::raster, 0);
            EXPECT_LT (r.event.getTimestamp(), r.blockLength);
            EXPECT_GE (played, places[i] - 7) << "the note at " << places[i];
            EXPECT_LE (played, places[i] + 10) << "the note at " << places[i];
        }

        controller.setMainSynthChain (nullptr);
    }
}

TEST_F (BlockRaster, LongBlockIsSplitIntoChunksWithTheirOwnEvents)
{
    juce::MidiBuffer midi;

    for (auto position : { 0, 600, 1040 })
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + position % 100, (juce::uint8) 100), position);

    synth->numRecorded = 0;
    auto out = renderHostBlock (1100, midi);

    ASSERT_EQ (synth->numRecorded, 3);

    // Chunks of 512, 512 and 76 (the last one rendered as 80 and carried): each event lands
    // in its chunk at its position inside it.
    EXPECT_EQ (synth->recorded[0].blockStart, 0);
    EXPECT_EQ (synth->recorded[0].event.getTimestamp(), 0);
    EXPECT_EQ (synth->recorded[1].blockStart, 512);
    EXPECT_EQ (synth->recorded[1].event.getTimestamp(), 88);
    EXPECT_EQ (synth->recorded[2].blockStart, 1024);
    EXPECT_EQ (synth->recorded[2].event.getTimestamp(), 16);
    EXPECT_EQ (synth->recorded[2].blockLength, 80);
    EXPECT_EQ (mc.getBlockRasterAdapter().getNumCarriedSamples(), 4);
    EXPECT_EQ (mc.getChunkOffset(), 0);

    for (int i = 0; i < 1100; ++i)
        ASSERT_EQ (out[(size_t) i], (float) i) << i;
}

TEST_F (BlockRaster, OutputStaysContinuousForEveryBlockSize)
{
    // Prepared for the largest host block; every size from 1 to 4096 follows, odd ones
    // included, in a shuffled order, and then some random ones. The output must equal one
    // long render of the ramp.
    mc.prepareToPlay (44100.0, 4096);

    std::vector<int> sizes;

    for (int n = 1; n <= 4096; n += (n < 64 ? 1 : 37))
        sizes.push_back (n);

    std::mt19937 random (17);
    std::shuffle (sizes.begin(), sizes.end(), random);

    for (int i = 0; i < 200; ++i)
        sizes.push_back (1 + (int) (random() % 4096));

    int position = 0;

    for (auto n : sizes)
    {
        juce::AudioBuffer<float> buffer (2, n);
        buffer.clear();
        juce::MidiBuffer midi;
        mc.getBlockRasterAdapter().processHostBlock (buffer, midi);

        for (int i = 0; i < n; ++i)
        {
            // The ramp stays exact in single precision below 2^24 samples.
            ASSERT_EQ (buffer.getSample (0, i), (float) (position + i)) << "block of " << n << " at " << i;
            ASSERT_EQ (buffer.getSample (1, i), (float) (position + i));
        }

        position += n;
    }

    EXPECT_LE (synth->renderedSamples.load() - position, 7);
}

TEST_F (BlockRaster, NothingIsWrittenPastTheHostBuffer)
{
    // Prepared directly with a size that is not a multiple of 8: the engine still renders
    // whole raster blocks, inside storage of its own.
    mc.prepareToPlay (44100.0, 100);
    EXPECT_EQ (mc.getProcessingBlockSize(), 104);

    juce::HeapBlock<float> guarded (2 * 100 + 16, true);
    const float sentinel = 12345.0f;

    for (int i = 0; i < 8; ++i)
    {
        guarded[100 + i] = sentinel;
        guarded[208 + i] = sentinel;
    }

    float* channels[] = { guarded.get(), guarded.get() + 108 };
    juce::AudioBuffer<float> host (channels, 2, 100);
    juce::MidiBuffer midi;

    for (int block = 0; block < 5; ++block)
        mc.getBlockRasterAdapter().processHostBlock (host, midi);

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (guarded[100 + i], sentinel);
        EXPECT_EQ (guarded[208 + i], sentinel);
    }

    EXPECT_EQ (host.getSample (0, 99), 499.0f);
}

TEST_F (BlockRaster, HostWithMoreChannelsThanTheEngineGetsSilenceOnTheRest)
{
    mc.prepareToPlay (44100.0, 104);
    synth->channelOffset = 1000.0f;

    juce::AudioBuffer<float> buffer (4, 100);
    buffer.setSample (3, 10, 5.0f);
    juce::MidiBuffer midi;
    mc.getBlockRasterAdapter().processHostBlock (buffer, midi);

    EXPECT_EQ (buffer.getSample (1, 10), 1010.0f);
    EXPECT_EQ (buffer.getMagnitude (2, 0, 100), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (3, 0, 100), 0.0f);
}

} // namespace kobu::test
