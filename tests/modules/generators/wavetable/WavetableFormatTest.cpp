/*
 * Checks the wavetable format from child trees and bank files through stored cycles to the
 * rendered keyboard levels and the post effects. The helpers build valid input in memory; several
 * tests then damage a property or a few bytes and expect a refusal. The code under test reports
 * that in three ways: WavetableSound::create returns null and fills an error string, the bank
 * readers use juce::Result, and readCycleStore returns false. The tests share no state, so their
 * order is free. Many expected sizes and byte offsets follow from the layouts that the helpers
 * write, so a change there has to be carried over to the numbers here.
 */
#include "WavetableTestHelpers.h"

#include "modules/generators/wavetable/WavetableBank.h"
#include "core/synth/WavetableSound.h"

#include <gtest/gtest.h>

namespace kobu::test
{

TEST (WavetableSound, NoteRangesAndFrequenciesFollowTheKeysAndTheRoot)
{
    struct Case
    {
        int root, lo, hi;
        int firstNote, lastNote;
        double lowest, highest;
    };

    // The helper leaves out LoKey and HiKey when its arguments are negative, so the -1 row tests a
    // child without these properties, not one that holds -1. The frequencies are those of the
    // first and last playable notes in equal temperament with A4 at 440 Hz: 60 gives 261.6256 and
    // 71 gives 493.8833.
    const Case cases[] =
    {
        { 66, 60, 71, 60, 71, 261.6256, 493.8833 },
        { 66, 70, 60, 66, 66, 369.9944, 369.9944 },    // LoKey above HiKey: the root alone
        { 48, -1, -1, 48, 48, 130.8128, 130.8128 },    // no keys: the root alone
    };

    for (const auto& c : cases)
    {
        juce::String error;
        WavetableSound::Ptr s (WavetableSound::create (makeWavetableChild (4, 256, c.root, c.lo, c.hi), 44100.0, error));
        ASSERT_NE (s, nullptr) << error;

        // Going through the whole MIDI range catches notes wrongly added outside the key range as
        // well as notes missing inside it.
        for (int note = 0; note < 128; ++note)
            EXPECT_EQ (s->appliesToNote (note), note >= c.firstNote && note <= c.lastNote) << c.root << " " << note;

        EXPECT_FALSE (s->appliesToNote (-1));
        EXPECT_NEAR (s->getLowestFrequency(), c.lowest, 1.0e-3);
        EXPECT_NEAR (s->getHighestFrequency(), c.highest, 1.0e-3);
        EXPECT_EQ (s->getTableSize(), 256);
        EXPECT_EQ (s->getNumTables(), 4);
    }
}

TEST (WavetableSound, TheNoteNumberStandsInForTheRootAndTheDefaultsApply)
{
    // 64 tables are built on purpose: once "amount" is removed, the default of 64 still divides
    // the 131072 samples into tables of 2048.
    auto child = makeWavetableChild (64, 2048, 48);
    child.removeProperty (SamplePropertyIds::Root, nullptr);
    child.removeProperty ("amount", nullptr);
    child.setProperty ("noteNumber", 69, nullptr);

    juce::String error;
    WavetableSound::Ptr s (WavetableSound::create (child, 44100.0, error));
    ASSERT_NE (s, nullptr) << error;

    EXPECT_EQ (s->getRootNote(), 69);
    EXPECT_EQ (s->getNumTables(), 64);          // "amount" missing: 64
    EXPECT_EQ (s->getTableSize(), 2048);
    // The child carries no sample rate, so 48000 is the default for the data; the 44100 given to
    // create is the playback rate.
    EXPECT_EQ (s->getSampleRate(), 48000.0);
    // Table samples to advance per output sample: one table of 2048 holds one period, so note 69
    // needs 2048 * 440 / 44100, about 20.43. The playback rate enters here, not the 48000 of the
    // data.
    EXPECT_NEAR (s->getPitchRatio(), 2048.0 * 440.0 / 44100.0, 1.0e-9);
    // 64 * 2048 samples at 4 bytes per float.
    EXPECT_EQ (s->getMemoryUsage(), 131072 * 4);
    EXPECT_FALSE (s->isStereo());
    EXPECT_EQ (s->isReversed(), 0.0f);

    // The last table is the loudest one (its peak is 1).
    EXPECT_NEAR (s->getTableMaximum(), 1.0f, 1.0e-6f);
    // The helper scales table k by (k + 1) / 64, so the last one has full gain. Its peak is the
    // magnitude of its first sample, -1; the positive end stops at 1 - 2 / 2048.
    EXPECT_NEAR (s->getTablePeaks().getLast(), 1.0f, 1.0e-6f);
}

TEST (WavetableSound, ChildrenThatAVoiceCouldNotPlayAreRefused)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::ValueTree&)> damage;
    };

    // The undamaged child holds 4 * 256 = 1024 floats. An amount of 3 gives 341 samples per table
    // with one left over, and 5000 gives less than one sample per table. The 100 floats of "data1"
    // fall short of the 1024 in "data".
    const Case cases[] =
    {
        { "amount 0", [] (juce::ValueTree& c) { c.setProperty ("amount", 0, nullptr); } },
        { "negative amount", [] (juce::ValueTree& c) { c.setProperty ("amount", -3, nullptr); } },
        { "table size 341", [] (juce::ValueTree& c) { c.setProperty ("amount", 3, nullptr); } },
        { "more tables than samples", [] (juce::ValueTree& c) { c.setProperty ("amount", 5000, nullptr); } },
        { "no data", [] (juce::ValueTree& c) { c.removeProperty ("data", nullptr); } },
        { "data not binary", [] (juce::ValueTree& c) { c.setProperty ("data", "text", nullptr); } },
        { "data1 shorter than data", [] (juce::ValueTree& c) { c.setProperty ("data1", rawTableData (std::vector<float> (100)), nullptr); } },
        { "compressed data that is no FLAC", [] (juce::ValueTree& c) { c.setProperty ("useCompression", true, nullptr); } },
    };

    for (const auto& c : cases)
    {
        // Built anew for each case: copies of a juce::ValueTree share their properties, so damage
        // done to a common child would carry over to the next case.
        auto child = makeWavetableChild (4, 256, 60);
        c.damage (child);

        juce::String error;
        WavetableSound::Ptr s (WavetableSound::create (child, 44100.0, error));
        EXPECT_EQ (s, nullptr) << c.name;
        EXPECT_TRUE (error.isNotEmpty()) << c.name;
    }

    // Keys far outside MIDI are limited to it rather than sizing the note set by them.
    auto child = makeWavetableChild (4, 256, 1000000);
    // Set directly because the helper skips a negative LoKey. Together with the root of 1000000,
    // the three key values lie outside 0 to 127.
    child.setProperty (SamplePropertyIds::LoKey, -5, nullptr);
    child.setProperty (SamplePropertyIds::HiKey, 2000000000, nullptr);
    juce::String error;
    WavetableSound::Ptr s (WavetableSound::create (child, 44100.0, error));
    ASSERT_NE (s, nullptr) << error;
    EXPECT_TRUE (s->appliesToNote (0));
    EXPECT_TRUE (s->appliesToNote (127));
}

TEST (WavetableSound, RawDataIsFloatsAndAStereoChildHasTwoChannels)
{
    // Two tables of 512 floats make 1024 * 4 = 4096 bytes per channel, and both channels together
    // the 8192 bytes of storage checked below.
    auto child = makeWavetableChild (2, 512, 60, 0, 127, true);
    EXPECT_EQ (WavetableSound::decodeTableData (child, 0).getSize(), (size_t) 4096);
    EXPECT_EQ (WavetableSound::decodeTableData (child, 1).getSize(), (size_t) 4096);

    juce::String error;
    WavetableSound::Ptr s (WavetableSound::create (child, 48000.0, error));
    ASSERT_NE (s, nullptr);
    EXPECT_TRUE (s->isStereo());
    EXPECT_EQ (s->getStorageSize(), 8192);
    // The helper writes the same samples to "data" and "data1", so the last sample of the first
    // table has to match across the channels.
    EXPECT_EQ (s->getWaveTableData (1)[511], s->getWaveTableData (0)[511]);
}

//==============================================================================
TEST (WavetableBank, TheHeaderListsTheEntriesOfTheProductsBank)
{
    const auto bank = makeBank ("Product", { "Saw", "Square" }, { juce::ValueTree ("wavetableData"), juce::ValueTree ("other") });

    // With false the stream reads the block in place without copying it, so the block has to
    // outlive the stream.
    juce::MemoryInputStream in (bank, false);
    juce::Array<WavetableBank::Entry> entries;
    ASSERT_TRUE (WavetableBank::readHeader (in, "Product", entries).wasOk());
    ASSERT_EQ (entries.size(), 2);
    EXPECT_EQ (entries[0].name, "Saw");
    EXPECT_EQ (entries[1].name, "Square");
    EXPECT_EQ (entries[0].offset, 0);

    juce::MemoryInputStream other (bank, false);
    // A bank of another name counts as a success without entries, not as an error. The array still
    // holds the two entries of the first read, so this also shows that the reader clears it.
    EXPECT_TRUE (WavetableBank::readHeader (other, "Another", entries).wasOk());
    EXPECT_TRUE (entries.isEmpty());

    struct Case { int index; const char* type; };
    // The entry index starts at 1. The indices 0 and 3 lie outside the two entries and give an
    // invalid tree while the result stays ok.
    const Case cases[] = { { 1, "wavetableData" }, { 2, "other" }, { 3, nullptr }, { 0, nullptr } };

    for (const auto& c : cases)
    {
        juce::MemoryInputStream stream (bank, false);
        auto result = juce::Result::ok();
        const auto tree = WavetableBank::readEntry (stream, "Product", c.index, result);
        EXPECT_TRUE (result.wasOk()) << c.index;
        EXPECT_EQ (tree.isValid(), c.type != nullptr) << c.index;

        if (c.type != nullptr)
        {
            EXPECT_EQ (tree.getType().toString(), c.type);
        }
    }
}

TEST (WavetableBank, ADamagedHeaderIsRefusedWithAMessage)
{
    const auto bank = makeBank ("Product", { "Saw", "Square" }, { juce::ValueTree ("a"), juce::ValueTree ("b") });

    struct Case
    {
        const char* name;
        std::function<juce::MemoryBlock()> make;
    };

    // The offsets follow the bytes makeBank writes: the index end in bytes 0 to 7, a zero byte,
    // the name length in byte 9, "Product" in bytes 10 to 16, and the first entry from byte 17. A
    // cut to 12 bytes leaves "Pr" of the name; a cut to 20 ends within "Saw".
    const Case cases[] =
    {
        { "cut inside the entries", [&] { return juce::MemoryBlock (bank.getData(), 20); } },
        { "cut inside the name", [&] { return juce::MemoryBlock (bank.getData(), 12); } },
        { "empty", [] { return juce::MemoryBlock(); } },
        { "index end beyond the file", [&]
            {
                auto b = bank;
                // The value has to be 64 bits wide, since it overwrites the whole index end at the
                // front of the file.
                const juce::int64 far = 1 << 30;
                std::memcpy (b.getData(), &far, 8);
                return b;
            } },
        { "name of 200 bytes", [&]
            {
                auto b = bank;
                static_cast<juce::uint8*> (b.getData())[9] = 200;
                return b;
            } },
    };

    for (const auto& c : cases)
    {
        // Kept in a named variable because the stream refers to these bytes without a copy.
        const auto bytes = c.make();
        juce::MemoryInputStream in (bytes, false);
        juce::Array<WavetableBank::Entry> entries;
        const auto r = WavetableBank::readHeader (in, "Product", entries);
        EXPECT_TRUE (r.failed()) << c.name;
        EXPECT_TRUE (r.getErrorMessage().contains ("damaged")) << c.name;
        EXPECT_TRUE (entries.isEmpty()) << c.name;
    }

    // An entry whose tree is cut off is refused too.
    juce::MemoryBlock cut (bank.getData(), bank.getSize() - 2);
    // The trees come last in the file, so losing two bytes damages the tree of entry 2 and leaves
    // the header readable. The failure therefore comes from reading the tree.
    juce::MemoryInputStream in (cut, false);
    auto result = juce::Result::ok();
    EXPECT_FALSE (WavetableBank::readEntry (in, "Product", 2, result).isValid());
    EXPECT_TRUE (result.failed());
}

//==============================================================================
TEST (WavetableCycleStore, CyclesRoundTripAndAWrongMagicNumberChangesNothing)
{
    auto set = makeSawSet (8, 2048, 48000.0, 2);

    // The gains run from 0.5 to 0.85, so cycles restored in the wrong order would not pass the
    // comparison.
    for (int k = 0; k < 8; ++k)
        set.cycles[(size_t) k].applyGain (0.5f + 0.05f * (float) k);

    const auto store = set.createCycleStore();
    EXPECT_EQ (static_cast<const juce::uint8*> (store.getData())[0], 0xAF);
    EXPECT_EQ (static_cast<const juce::uint8*> (store.getData())[1], 0xBE);

    WavetableCycleSet restored;
    ASSERT_TRUE (restored.readCycleStore (store.getData(), store.getSize()));
    ASSERT_EQ (restored.cycles.size(), (size_t) 8);
    EXPECT_EQ (restored.numChannels, 2);
    EXPECT_EQ (restored.sampleRate, 48000.0);

    for (int k = 0; k < 8; ++k)
        for (int i = 0; i < 2048; i += 97)
            EXPECT_NEAR (restored.cycles[(size_t) k].getSample (1, i), set.cycles[(size_t) k].getSample (1, i), 1.0e-6f);

    auto wrong = store;
    // A change of one bit in the first byte, 0xAF to 0xAE, is enough for a refusal.
    static_cast<juce::uint8*> (wrong.getData())[0] = 0xAE;
    EXPECT_FALSE (restored.readCycleStore (wrong.getData(), wrong.getSize()));
    // These are the 8 cycles of the successful read above: a failed read must not clear or partly
    // replace them.
    EXPECT_EQ (restored.cycles.size(), (size_t) 8);

    // Damaged or hostile stores leave the set as it is.
    const juce::MemoryBlock cut (store.getData(), 20);
    EXPECT_FALSE (restored.readCycleStore (cut.getData(), cut.getSize()));

    auto huge = store;
    const int count = 1 << 30;
    // The cycle count is the 32-bit integer at byte 4, after the magic number. Here it claims 2^30
    // cycles, far more than the data holds.
    std::memcpy (static_cast<char*> (huge.getData()) + 4, &count, 4);
    EXPECT_FALSE (restored.readCycleStore (huge.getData(), huge.getSize()));
    EXPECT_EQ (restored.cycles.size(), (size_t) 8);

    // An empty set is the magic number and a count of 0.
    EXPECT_EQ (WavetableCycleSet().createCycleStore().getSize(), (size_t) 8);
}

TEST (WavetableCycleStore, SamplesBeyondTheLastWholeCycleAreDropped)
{
    // 8 cycles in 16,484 samples: 2,060 each, and the last 4 samples are dropped.
    auto set = makeSawSet (1, 8 * 2048 + 100, 44100.0);
    // The set stores one long cycle of 16,484 samples. Raising the count to 8 leaves the sample
    // data as it is, so the reader has to work out the cycle length from the size: 16,484 / 8,
    // rounded down to 2,060.
    auto store = set.createCycleStore();
    const int count = 8;
    std::memcpy (static_cast<char*> (store.getData()) + 4, &count, 4);

    WavetableCycleSet restored;
    ASSERT_TRUE (restored.readCycleStore (store.getData(), store.getSize()));
    ASSERT_EQ (restored.cycles.size(), (size_t) 8);
    EXPECT_EQ (restored.cycles[0].getNumSamples(), 2060);
    // Sample 2,059 of the last cycle is source sample 16,479, the last one kept. A wrong cycle
    // length would shift this position.
    EXPECT_NEAR (restored.cycles[7].getSample (0, 2059), set.cycles[0].getSample (0, 7 * 2060 + 2059), 1.0e-6f);
}

TEST (WavetableResynthesisOptions, TheDefaultsGiveTheirJSON)
{
    const auto json = WavetableResynthesisOptions().toJSONText();
    // Compared as text, so the order of the keys, their spelling, the spacing and the number
    // format are all fixed by this test.
    EXPECT_EQ (json, "{\"PhaseMode\": \"StaticPhase\", \"MipMapSize\": 12, \"CycleMultiplier\": 4, \"UseTransientMode\": true, "
                     "\"NumCycles\": -1, \"ForceResynthesis\": false, \"UseLoris\": false, \"ReverseOrder\": false, "
                     "\"RemoveNoise\": true, \"DenoiseSettings\": {\"SlowFFTOrder\": 13, \"FastFFTOrder\": 9, "
                     "\"FreqResolution\": 500.0, \"TimeResolution\": 0.2, \"CalculateTransients\": true, "
                     "\"SlowTransientTreshold\": [0.8, 0.7], \"FastTransientTreshold\": [0.85, 0.75]}, \"RootNote\": -1}");

    WavetableResynthesisOptions o;
    o.phaseMode = 7;
    // A phase mode without a name is written as an empty string.
    EXPECT_EQ (o.toJSON()["PhaseMode"].toString(), "");

    WavetableResynthesisOptions changed;
    changed.fromJSON (juce::JSON::parse ("{\"PhaseMode\": \"DynamicPhase\", \"NumCycles\": 100, \"DenoiseSettings\": {\"FastTransientTreshold\": [0.5, 0.25]}}"));
    EXPECT_EQ (changed.phaseMode, (int) WavetableResynthesisOptions::DynamicPhase);
    EXPECT_EQ (changed.numCycles, 100);
    EXPECT_EQ (changed.denoiseSettings.fastThresholds[1], 0.25);
    EXPECT_NE (changed.toJSONText(), json);
}

//==============================================================================
TEST (WavetableMipMaps, LevelsCoverTheKeyboardWithShrinkingTables)
{
    auto set = makeSawSet (256, 2048, 48000.0);
    // Levels of 12 notes need 11 steps to cover 128 keys, as 128 / 12 is 10.67. The roots sit 6
    // above the low key: 6 for the keys 0 to 11, and 126 for the last level, whose high key of 131
    // goes past the keyboard.
    ASSERT_TRUE (set.renderMipMaps (12, false, false).wasOk());
    ASSERT_EQ (set.wavetableData.getNumChildren(), 11);

    for (const auto& level : set.wavetableData)
    {
        const int root = level[SamplePropertyIds::Root];
        const int expectedSize = WavetableCycleSet::getTableSizeForRoot (root, 48000.0);
        EXPECT_EQ ((int) level["amount"], 256);
        EXPECT_EQ (level["data"].getBinaryData()->getSize(), (size_t) (256 * expectedSize) * sizeof (float)) << root;
        EXPECT_EQ ((int) level[SamplePropertyIds::LoKey], root - 6);
        EXPECT_EQ ((int) level[SamplePropertyIds::HiKey], root + 5);
    }

    // The loop above takes its expected sizes from this same function, so fixed numbers are needed
    // to pin it down. The sizes shrink as the root rises, but roots 78 and 126 share 128.
    EXPECT_EQ (WavetableCycleSet::getTableSizeForRoot (6, 48000.0), 2048);
    EXPECT_EQ (WavetableCycleSet::getTableSizeForRoot (66, 48000.0), 256);
    EXPECT_EQ (WavetableCycleSet::getTableSizeForRoot (78, 48000.0), 128);
    EXPECT_EQ (WavetableCycleSet::getTableSizeForRoot (126, 48000.0), 128);

    // The level of root 6 is a plain copy of the cycles.
    const auto first = set.wavetableData.getChild (0);
    const auto* data = static_cast<const float*> (first["data"].getBinaryData()->getData());
    // Tables lie end to end in the block, so cycle 5 starts at 5 * 2048. Cycle and table both have
    // 2048 samples here, which is why the values can be compared exactly.
    EXPECT_EQ (data[2048 * 5 + 100], set.cycles[5].getSample (0, 100));

    struct Case { int mipMapSize; bool ok; int levels; };
    // Levels are counted by rounding up: 128 / 5 = 25.6 gives 26. A size of 300 succeeds without
    // levels, while 0 and negative sizes are errors.
    const Case cases[] = { { 1, true, 128 }, { 5, true, 26 }, { 300, true, 0 }, { 0, false, 0 }, { -4, false, 0 } };

    for (const auto& c : cases)
    {
        auto other = makeSawSet (2, 256, 48000.0);
        EXPECT_EQ (other.renderMipMaps (c.mipMapSize, false, false).wasOk(), c.ok) << c.mipMapSize;
        EXPECT_EQ (other.wavetableData.getNumChildren(), c.levels) << c.mipMapSize;
    }

    WavetableCycleSet empty;
    empty.sampleRate = 48000.0;
    EXPECT_TRUE (empty.renderMipMaps (12, false, false).wasOk());
    EXPECT_EQ (empty.wavetableData.getNumChildren(), 0);
}

TEST (WavetableMipMaps, TheBandLimiterKeepsTheHarmonicsBelowHalfTheRate)
{
    struct Case { double limit; int note; int keptBins; };
    // keptBins is the first bin that must be silent. Note 69 is 440 Hz: half of 44100 divided by
    // 440 is 50.1, and bins 1 to 49 remain. Half of 200 lies below the fundamental itself, so
    // nothing remains.
    const Case cases[] = { { 44100.0, 69, 50 }, { 200.0, 69, 0 } };

    for (const auto& c : cases)
    {
        const auto saw = makeSawCycle (2048);
        std::vector<float> limited (2048);
        WavetableCycleSet::bandLimitCycle (saw.getReadPointer (0), limited.data(), 2048, c.note, c.limit);

        // An order of 11 means 2048 points, exactly one cycle, so harmonic k falls into bin k
        // without leaking into others. The transform works in place and needs a buffer of twice
        // its size.
        juce::dsp::FFT fft (11);
        std::vector<float> spectrum (4096);
        std::copy (limited.begin(), limited.end(), spectrum.begin());
        fft.performFrequencyOnlyForwardTransform (spectrum.data());

        for (int k = 1; k < 1024; ++k)
        {
            if (k < c.keptBins)
            {
                // Harmonic k of this sawtooth has a magnitude of about 652 / k, so even bin 49
                // comes to about 13, well above the threshold.
                EXPECT_GT (spectrum[(size_t) k], 1.0f) << c.limit << " " << k;
            }
            else
            {
                EXPECT_LT (spectrum[(size_t) k], 1.0e-2f) << c.limit << " " << k;
            }
        }
    }
}

TEST (WavetablePostFX, ValuesFollowTheRangeStepSkewAndTable)
{
    WavetablePostFXProcessor p;
    p.minimum = 0.0;
    p.maximum = 10.0;
    p.step = 2.0;
    // 0.75 of the range is 7.5, which the step takes down to 6 and not to the nearer 8.
    EXPECT_DOUBLE_EQ (p.getValue (0.75), 6.0);

    WavetablePostFXProcessor skewed;
    skewed.skew = 0.5;
    skewed.inverted = true;
    // The inversion comes before the skew: 1 - 0.25 = 0.75, then 0.75 to the power 1 / 0.5 gives
    // 0.5625. Skewing first would give another value.
    EXPECT_NEAR (skewed.getValue (0.25), 0.5625, 1.0e-12);

    // A table shapes the position with its own look-up, index factor included, and is limited
    // to 0 ... 1 before the range applies.
    WavetablePostFXProcessor shaped;
    shaped.table = new SampleLookupTable();
    const Table::GraphPoint ramp[] = { { 0.0f, 0.0f, 0.5f }, { 1.0f, 1.0f, 0.5f } };
    shaped.table->setGraphPoints (ramp, 2, juce::dontSendNotification);
    shaped.table->setLookupScale (0.5);
    // With the look-up scale of 0.5, position 1 reads entry 256.
    EXPECT_DOUBLE_EQ (shaped.getValue (1.0), (double) shaped.table->getReadPointer()[256]);

    const Table::GraphPoint high[] = { { 0.0f, 1.0f, 0.5f }, { 1.0f, 1.0f, 0.5f } };
    shaped.table->setGraphPoints (high, 2, juce::dontSendNotification);
    shaped.maximum = 4.0;
    // The table is flat at 1, so the position 0.3 has no influence and the result is the maximum.
    EXPECT_DOUBLE_EQ (shaped.getValue (0.3), 4.0);

    // Three cycles get the positions 0, 0.5 and 1; then the set is normalised.
    auto set = makeSawSet (3, 128, 48000.0);
    std::vector<double> seen;
    WavetablePostFXProcessor record;
    // The function holds a reference to seen, which therefore has to be declared first and outlive
    // the processor.
    record.function = [&seen] (float* data, int n, double value)
    {
        seen.push_back (value);
        juce::FloatVectorOperations::multiply (data, 0.25f, n);
    };

    set.applyPostFX ({ record });
    // The position is k / (3 - 1) for cycle k. These values are exact in binary, so they can be
    // compared without a tolerance; a set with one channel gives one call per cycle.
    EXPECT_EQ (seen, (std::vector<double> { 0.0, 0.5, 1.0 }));
    // The function reduced the peak from 1 to 0.25, so a magnitude of 1 shows that normalising ran
    // after the effects.
    EXPECT_NEAR (set.cycles[0].getMagnitude (0, 0, 128), 1.0f, 1.0e-6f);
}

} // namespace kobu::test
