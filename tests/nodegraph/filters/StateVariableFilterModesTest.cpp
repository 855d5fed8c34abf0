// The state-variable filter's blocks, which take the mode once per block, against the same
// filter fed frame by frame: the same numbers, bit for bit, in every mode, with the mode and the
// coefficients changed between blocks, on one, two and three channels, and blocks that start
// inside the buffer.

#include "nodegraph/filters/StateVariableFilterSubType.h"
#include "support/TestCaseName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

namespace kobu::filter_tests
{

namespace
{

// One row of the test table. modes must not be empty, because the block index is taken modulo its
// size. blockLength must be above zero, or the block loop would never advance. numChannels may be
// at most 3, the size of the test's frame array.
struct ModesCase
{
    const char* name;
    std::vector<int> modes;    // the mode of each block in turn, repeated
    int numChannels;
    int blockLength;
};

const ModesCase modesCases[] = {
    { "low pass stereo", { 0 }, 2, 512 },
    { "high pass mono in odd blocks", { 1 }, 1, 77 },
    { "band pass in blocks of one", { 2 }, 2, 1 },
    { "notch on three channels", { 3 }, 3, 300 },
    { "allpass stereo", { 4 }, 2, 128 },
    { "every mode in turn", { 0, 1, 2, 3, 4 }, 2, 64 },
    { "modes outside the list between", { 4, -1, 2, 5, 0 }, 1, 100 },
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ModesCase. Without it, a failing case would be printed as raw bytes.
void PrintTo (const ModesCase& c, std::ostream* os)  { *os << c.name; }

class StateVariableFilterModes : public ::testing::TestWithParam<ModesCase> {};

TEST_P (StateVariableFilterModes, BlocksPlayAsFrames)
{
    const auto& c = GetParam();
    constexpr double rate = 48000.0;
    constexpr int numSamples = 3000;

    // Both filters live through the whole run, so the state left by one block and mode carries
    // into the next.
    StateVariableFilterSubType inBlocks, inFrames;

    juce::Random random (11);
    juce::AudioBuffer<float> blocks (c.numChannels, numSamples), frames (c.numChannels, numSamples);

    for (int ch = 0; ch < c.numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            blocks.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    // Copied before any filtering, since both paths overwrite their input in place.
    frames.makeCopyOf (blocks);

    std::vector<float*> blockChannels, frameChannels;

    for (int ch = 0; ch < c.numChannels; ++ch)
    {
        blockChannels.push_back (blocks.getWritePointer (ch));
        frameChannels.push_back (frames.getWritePointer (ch));
    }

    int blockIndex = 0;

    for (int start = 0; start < numSamples; start += c.blockLength, ++blockIndex)
    {
        // The last block may be shorter: with 512, five blocks cover 2560 samples and the sixth
        // takes 440.
        const int length = juce::jmin (c.blockLength, numSamples - start);
        const int mode = c.modes[(size_t) blockIndex % c.modes.size()];
        // Frequency runs from 300 to 4083 and q from 0.5 to 4.1. Their cycles of 40 and 13 blocks
        // share no factor, so a pair comes back only after 520 blocks.
        const double frequency = 300.0 + 97.0 * (double) (blockIndex % 40);
        const double q = 0.5 + 0.3 * (double) (blockIndex % 13);

        for (auto* f : { &inBlocks, &inFrames })
        {
            f->setMode (mode);
            f->updateCoefficients (rate, frequency, q, 1.0, c.numChannels);
        }

        inBlocks.processBlock (blockChannels.data(), c.numChannels, start, length);

        for (int i = start; i < start + length; ++i)
        {
            // Refilled for each sample, as processFrame leaves its output in the same array.
            float frame[3] = {};

            for (int ch = 0; ch < c.numChannels; ++ch)
                frame[ch] = frameChannels[(size_t) ch][i];

            inFrames.processFrame (frame, c.numChannels);

            for (int ch = 0; ch < c.numChannels; ++ch)
                frameChannels[(size_t) ch][i] = frame[ch];
        }
    }

    // Comparing bytes also tells 0.0 from -0.0, which == would accept as equal.
    for (int ch = 0; ch < c.numChannels; ++ch)
        ASSERT_EQ (std::memcmp (blocks.getReadPointer (ch), frames.getReadPointer (ch), sizeof (float) * numSamples), 0)
            << c.name << ", channel " << ch;
}

INSTANTIATE_TEST_SUITE_P (Cases, StateVariableFilterModes, ::testing::ValuesIn (modesCases),
                          [] (const auto& info) { return test::toTestCaseName (info.param.name); });

} // namespace

} // namespace kobu::filter_tests
