// Damaged host state chunks: cut off, random, with flipped bytes, with counts far beyond the
// data and trees of other types. A chunk that is not a whole host state restores the
// defaults, and the instance keeps working.

#include "FrontendHostStateTestHelpers.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace kobu::test
{

TEST (FrontendHostStateFuzz, DamagedChunksRestoreTheDefaultsAndLeaveTheInstanceWorking)
{
    using namespace hostStateTest;

    auto fp = makeInstance();
    fp->prepareToPlay (44100.0, 512);

    auto reference = makeInstance();
    reference->setBpmOverride (120.0);

    // Earlier instances of this run may have left another channel setting in the settings file.
    reference->getRootChain()->getChannelFilter().channelFlagsFromBitMask (1);
    const auto valid = save (*reference);

    std::vector<juce::MemoryBlock> chunks;

    // Cut-off copies of a valid chunk.
    for (size_t length : { (size_t) 1, (size_t) 5, valid.getSize() / 3, valid.getSize() / 2, valid.getSize() - 1 })
        chunks.emplace_back (valid.getData(), length);

    // Random bytes, and a valid chunk with bytes flipped.
    std::mt19937 rng (17);

    for (int i = 0; i < 40; ++i)
    {
        juce::MemoryBlock garbage ((size_t) (1 + rng() % 600));

        for (size_t b = 0; b < garbage.getSize(); ++b)
            garbage[b] = (char) (rng() & 0xff);

        chunks.push_back (garbage);

        auto mutated = valid;

        for (int flips = 0; flips < 8; ++flips)
            mutated[rng() % mutated.getSize()] = (char) (rng() & 0xff);

        chunks.push_back (mutated);
    }

    // Counts far beyond the data: a type name, then a property count of 2^31 - 1.
    {
        juce::MemoryOutputStream out;
        out.writeString ("ControlData");
        out.writeCompressedInt (0x7fffffff);
        chunks.emplace_back (out.getData(), out.getDataSize());
    }

    // Trees of other types, with the children of a host state.
    for (const char* type : { "Preset", "Processor", "InterfaceData" })
    {
        auto other = decode (valid).createCopy();
        juce::ValueTree wrong (type);
        wrong.copyPropertiesAndChildrenFrom (other, nullptr);
        wrong.setProperty ("HostTempo", 77.0, nullptr);
        wrong.setProperty ("Program", 4, nullptr);

        juce::MemoryOutputStream out;
        wrong.writeToStream (out);
        chunks.emplace_back (out.getData(), out.getDataSize());
    }

    for (const auto& chunk : chunks)
    {
        fp->setBpmOverride (55.0);
        fp->setStateInformation (chunk.getData(), (int) chunk.getSize());

        // Whatever the bytes were, the restore has ended, and a chunk that is not a whole
        // host state gives the defaults.
        EXPECT_FALSE (fp->getKillStateHandler().isRestoringState());

        if (! decode (chunk).hasType ("ControlData"))
        {
            EXPECT_EQ (fp->getBpmOverride(), -1.0);
            EXPECT_EQ (fp->getCurrentProgramIndex(), 0);
        }
    }

    fp->setStateInformation (nullptr, 0);
    EXPECT_EQ (fp->getBpmOverride(), -1.0);

    settle();

    // The instance still takes a valid state and still renders.
    fp->setStateInformation (valid.getData(), (int) valid.getSize());
    settle();
    EXPECT_EQ (fp->getBpmOverride(), 120.0);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    float peak = 0.0f;

    for (int i = 0; i < 10; ++i)
    {
        midi.clear();

        // The first block starts the engine; the note comes with the second.
        if (i == 1)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), 0);

        fp->processBlock (buffer, midi);
        peak = juce::jmax (peak, buffer.getMagnitude (0, 512));
    }

    EXPECT_GT (peak, 0.0f);
}

} // namespace kobu::test
