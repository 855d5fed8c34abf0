#pragma once

// Wavetable data for the tests: child trees with raw sample data, cycle sets of sawtooth
// cycles, and bank files built byte by byte.

#include "identifiers/SharedIdentifiers.h"
#include "modules/generators/wavetable/WavetableCycleSet.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>

namespace kobu::test
{

/** The floats as the raw "data" block of a wavetable child. */
inline juce::MemoryBlock rawTableData (const std::vector<float>& samples)
{
    return juce::MemoryBlock (samples.data(), samples.size() * sizeof (float));
}

/** A child of numTables sawtooth tables of tableSize samples each. */
inline juce::ValueTree makeWavetableChild (int numTables, int tableSize, int root, int lo = -1, int hi = -1, bool stereo = false)
{
    std::vector<float> samples ((size_t) (numTables * tableSize));

    for (int k = 0; k < numTables; ++k)
        for (int i = 0; i < tableSize; ++i)
            samples[(size_t) (k * tableSize + i)] = (2.0f * (float) i / (float) tableSize - 1.0f) * (float) (k + 1) / (float) numTables;

    juce::ValueTree child ("wavetable");

    if (lo >= 0)
        child.setProperty (SamplePropertyIds::LoKey, lo, nullptr);

    if (hi >= 0)
        child.setProperty (SamplePropertyIds::HiKey, hi, nullptr);

    child.setProperty (SamplePropertyIds::Root, root, nullptr);
    child.setProperty ("amount", numTables, nullptr);
    child.setProperty ("data", rawTableData (samples), nullptr);

    if (stereo)
        child.setProperty ("data1", rawTableData (samples), nullptr);

    return child;
}

/** One sawtooth cycle of the length, band-limited by nothing. */
inline juce::AudioBuffer<float> makeSawCycle (int length, int numChannels = 1)
{
    juce::AudioBuffer<float> b (numChannels, length);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < length; ++i)
            b.setSample (c, i, 2.0f * (float) i / (float) length - 1.0f);

    return b;
}

/** A set of identical sawtooth cycles. */
inline WavetableCycleSet makeSawSet (int numCycles, int length, double sampleRate, int numChannels = 1)
{
    WavetableCycleSet set;
    set.sampleRate = sampleRate;
    set.numChannels = numChannels;

    for (int k = 0; k < numCycles; ++k)
        set.cycles.push_back (makeSawCycle (length, numChannels));

    return set;
}

/** A bank file: header for the name, the entries' trees in the data area. */
inline juce::MemoryBlock makeBank (const juce::String& bankName, const juce::StringArray& entryNames, const juce::Array<juce::ValueTree>& trees)
{
    juce::MemoryOutputStream entries;
    juce::MemoryOutputStream data;

    for (int i = 0; i < entryNames.size(); ++i)
    {
        entries.writeByte ((char) entryNames[i].length());
        entries.write (entryNames[i].toRawUTF8(), (size_t) entryNames[i].length());
        entries.writeInt64 ((juce::int64) data.getDataSize());
        entries.writeInt64 (0);
        trees[i].writeToStream (data);
    }

    juce::MemoryOutputStream bank;
    const auto headerSize = (juce::int64) (8 + 1 + 1 + bankName.length());
    bank.writeInt64 (headerSize + (juce::int64) entries.getDataSize());
    bank.writeByte (0);
    bank.writeByte ((char) bankName.length());
    bank.write (bankName.toRawUTF8(), (size_t) bankName.length());
    bank << entries.getMemoryBlock();
    bank.writeInt64 (0);
    bank << data.getMemoryBlock();
    return bank.getMemoryBlock();
}

} // namespace kobu::test
