// The fuzz target of wavetable data: bank files, kwt files (wavetable data trees) and cycle
// stores.
//
// runWavetableInput() reads the bytes in the form that the first byte picks: a bank (each of
// its first entries), a tree as a kwt file holds it, or a cycle store. Every tree that comes out
// is turned into sounds. A reader either refuses the bytes or gives what a voice can play: a
// sound with a power-of-two table size whose tables lie within its data, a cycle set whose
// cycles share one length. Anything else aborts. The test run calls it over a corpus of damaged
// inputs (WavetableFuzzTest.cpp); compiled with KOBU_WAVETABLE_FUZZER, this file also provides
// the entry point of a libFuzzer binary.

#include "modules/generators/wavetable/WavetableBank.h"
#include "modules/generators/wavetable/WavetableCycleSet.h"
#include "core/synth/WavetableSound.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace kobu::fuzz
{

namespace
{
    /** Builds the sounds of a tree; returns how many were playable. */
    int makeSounds (const juce::ValueTree& tree)
    {
        int made = 0;

        for (const auto& child : tree)
        {
            juce::String error;
            WavetableSound::Ptr s (WavetableSound::create (child, 48000.0, error));

            if (s == nullptr)
            {
                if (error.isEmpty())
                    std::abort();

                continue;
            }

            const int size = s->getTableSize();

            if (size < 1 || ! juce::isPowerOfTwo (size) || s->getNumTables() < 1
                || (juce::int64) size * s->getNumTables() * (s->isStereo() ? 2 : 1) * 4 > s->getMemoryUsage())
                std::abort();

            // Read the last sample of the last table of each channel, as a voice would.
            const auto last = (size_t) size * (size_t) s->getNumTables() - 1;
            volatile float sink = s->getWaveTableData (0)[last] + (s->isStereo() ? s->getWaveTableData (1)[last] : 0.0f);
            juce::ignoreUnused (sink);
            ++made;
        }

        return made;
    }
} // namespace

/** Reads the bytes after the first one as a bank (first byte 0), a kwt tree (1) or a cycle
    store (2); returns the number of sounds or cycles that came out.
*/
int runWavetableInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;

    const auto kind = data[0] % 3;
    const auto* bytes = data + 1;
    const auto numBytes = size - 1;

    if (kind == 0)
    {
        int made = 0;

        for (int index = 0; index <= 3; ++index)
        {
            juce::MemoryInputStream in (bytes, numBytes, false);
            auto result = juce::Result::ok();
            const auto tree = WavetableBank::readEntry (in, "Product", index, result);

            if (result.failed() && (tree.isValid() || result.getErrorMessage().isEmpty()))
                std::abort();

            made += makeSounds (tree);
        }

        return made;
    }

    if (kind == 1)
        return makeSounds (WavetableBank::readTree (bytes, numBytes));

    WavetableCycleSet set;

    if (! set.readCycleStore (bytes, numBytes))
    {
        if (! set.cycles.empty())
            std::abort();

        return 0;
    }

    for (const auto& c : set.cycles)
        if (c.getNumSamples() != set.cycles.front().getNumSamples() || c.getNumChannels() != set.numChannels)
            std::abort();

    // Small sets go on into mip-maps and sounds, as the load job takes them.
    if (set.cycles.size() <= 4 && ! set.cycles.empty() && set.cycles.front().getNumSamples() <= 4096)
    {
        if (set.renderMipMaps (24, false, false).failed())
            std::abort();

        if (makeSounds (set.wavetableData) != set.wavetableData.getNumChildren())
            std::abort();
    }

    return (int) set.cycles.size();
}

} // namespace kobu::fuzz

#if defined (KOBU_WAVETABLE_FUZZER)
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    kobu::fuzz::runWavetableInput (data, size);
    return 0;
}
#endif
