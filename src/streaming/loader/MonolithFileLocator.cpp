/*
 * Works out channel file names from a sample map, finds them in the sample roots and opens single
 * samples inside them. The constructor reads the naming data from the map; the caller sets the
 * roots before asking for files. getFile depends on the current micIndex and partIndex, which
 * getAllFiles steps through and so overwrites.
 */
#include "streaming/loader/MonolithFileLocator.h"

#include "streaming/codec/KobuLosslessAudioFormatReader.h"

namespace kobu
{

MonolithFileLocator::MonolithFileLocator (const juce::ValueTree& sampleMap)
{
    referenceId = sampleMap.hasProperty ("MonolithReference") ? sampleMap.getProperty ("MonolithReference").toString()
                                                               : sampleMap.getProperty ("ID").toString();
    numParts = (int) sampleMap.getProperty ("MonolithSplitAmount", 0);
    // The first sample tells the microphones: a "Layers" child before it is no sample.
    numMicPositions = juce::jmax (1, sampleMap.getChildWithName ("sample").getNumChildren());
    monolithSaveMode = (int) sampleMap.getProperty ("SaveMode", 0) == 2;
}

juce::String MonolithFileLocator::getExtension() const
{
    juce::String extension ("ch");

    // With several microphones the number is the microphone and the letter the part: micIndex 1
    // and partIndex 1 give ch2b. With one microphone the number is the part instead, so partIndex
    // 1 gives ch2.
    if (numMicPositions >= 2)
    {
        extension << juce::String (micIndex + 1);

        if (numParts > 0 && partIndex != -1)
            extension << juce::String::charToString ((juce::juce_wchar) ('a' + juce::jlimit (0, 26, partIndex)));
    }
    else
    {
        extension << juce::String (numParts > 0 ? partIndex + 1 : 1);
    }

    return extension;
}

juce::File MonolithFileLocator::getFile()
{
    if (sampleRoots.isEmpty() && ! allowMissingFiles)
        throw juce::Result::fail ("No sample directory specified");

    const auto fileName = referenceId.replaceCharacter ('/', '_') + "." + getExtension();
    // Declared outside the loop so that the error below can name the path tried in the last root.
    juce::File candidate;

    for (const auto& root : sampleRoots)
    {
        candidate = root.getChildFile (fileName);

        if (candidate.existsAsFile())
            return candidate;
    }

    if (allowMissingFiles)
        return {};

    throw juce::Result::fail (candidate.getFullPathName() + " can't be found");
}

juce::Array<juce::File> MonolithFileLocator::getAllFiles()
{
    juce::Array<juce::File> files;
    micIndex = 0;
    partIndex = 0;

    const auto addCurrent = [&]
    {
        const auto f = getFile();

        // An empty File stands for a missing one when missing files are allowed, and is left out
        // of the list.
        if (f != juce::File() && ! files.contains (f))
            files.add (f);
    };

    // The loop advances before it adds, so the first combination is added here.
    addCurrent();

    for (;;)
    {
        if (numParts > 0)
        {
            // Parts advance fastest: two microphones with two parts give ch1a, ch1b, ch2a, ch2b.
            // When the parts wrap, the next microphone starts, or the loop ends if there is none.
            if (++partIndex >= numParts)
            {
                partIndex = 0;

                if (numMicPositions < 2 || ++micIndex >= numMicPositions)
                    break;
            }
        }
        else if (++micIndex >= numMicPositions)
        {
            break;
        }

        addCurrent();
    }

    micIndex = 0;
    partIndex = 0;
    return files;
}

bool MonolithFileLocator::matchesReference (const MavoMonolithInfo& info, const juce::String& id)
{
    // getFile makes the same replacement, so ids that differ only in this way lead to the same
    // file names.
    return info.getId().replaceCharacter ('/', '_') == id.replaceCharacter ('/', '_');
}

std::unique_ptr<juce::AudioSubsectionReader> MonolithFileLocator::createMonolithSubsectionReader (
    const juce::String& /*mapName*/, const MavoMonolithInfo& info, int sampleIndex, int micIndex, juce::int64 maxLength)
{
    const auto* sample = info.getSampleInfo (sampleIndex);

    if (sample == nullptr)
        return nullptr;

    // Files are counted microphone by microphone, as getAllFiles walks them: with two parts,
    // microphone 1 and part 1 give 1 * 2 + 1 = 3.
    const int fileIndex = info.getNumSplitParts() > 0 ? micIndex * info.getNumSplitParts() + sample->fileIndex : micIndex;
    const auto& files = info.getChannelFiles();

    if (fileIndex < 0 || fileIndex >= files.size() || ! files[fileIndex].existsAsFile())
        return nullptr;

    auto stream = files[fileIndex].createInputStream();

    if (stream == nullptr)
        return nullptr;

    auto reader = std::make_unique<mavo::KobuLosslessAudioFormatReader> (stream.release());

    if (! reader->isValid())
        return nullptr;

    reader->setFloatOutput (true);
    // The rate recorded in the sample table replaces the one the reader took from the file.
    reader->sampleRate = sample->sampleRate;

    const auto offset = juce::jmax ((juce::int64) 0, sample->offset);
    // The section ends at the shortest limit: with offset 900 in a file of 1000 frames, a sample
    // length of 200 and a maxLength of 150, 100 frames remain.
    const auto length = std::min ({ sample->length, maxLength, juce::jmax ((juce::int64) 0, reader->lengthInSamples - offset) });

    // The last argument makes the subsection reader delete the released reader. A negative length
    // becomes an empty section.
    return std::make_unique<juce::AudioSubsectionReader> (reader.release(), offset, juce::jmax ((juce::int64) 0, length), true);
}

MonolithFileLocator::KeyRange MonolithFileLocator::getKeyRange (const juce::ValueTree& sample)
{
    static const juce::Identifier loKey ("LoKey"), hiKey ("HiKey"), loVel ("LoVel"), hiVel ("HiVel"), root ("Root");

    KeyRange r;
    // A missing property reads as 0, so a sample without these properties gets a range of 0 to 0.
    r.loKey = (std::uint8_t) (int) sample.getProperty (loKey);
    r.hiKey = (std::uint8_t) (int) sample.getProperty (hiKey);
    r.loVel = (std::uint8_t) (int) sample.getProperty (loVel);
    r.hiVel = (std::uint8_t) (int) sample.getProperty (hiVel);
    r.root = (std::int32_t) (int) sample.getProperty (root);
    return r;
}

} // namespace kobu
