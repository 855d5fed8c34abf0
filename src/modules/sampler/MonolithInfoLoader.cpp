#include "modules/sampler/MonolithInfoLoader.h"

#include "frontend/OverlayMessageBroadcaster.h"
#include "frontend/controller/MainController.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"
#include "streaming/loader/StreamingSamplerSound.h"

#include <cmath>

namespace kobu
{

juce::String MonolithInfoLoader::getIdForFile (const juce::File& channelFile)
{
    return channelFile.getFileNameWithoutExtension().replaceCharacter ('_', '/');
}

MavoMonolithInfo::Ptr MonolithInfoLoader::createFromSampleMap (ModulatorSamplerSoundPool& pool,
                                                               const juce::ValueTree& sampleMap,
                                                               const juce::Array<juce::File>& monolithFiles)
{
    static const juce::Identifier monolithLength ("MonolithLength"), monolithOffset ("MonolithOffset"),
                                  monolithSplitIndex ("MonolithSplitIndex"), sampleRate ("SampleRate"),
                                  fileName ("FileName");

    pool.removeUnreferencedMonoliths();

    MavoMonolithInfo::Ptr info (new MavoMonolithInfo());
    info->setId (monolithFiles.isEmpty() ? juce::String() : getIdForFile (monolithFiles.getFirst()));

    for (const auto& f : monolithFiles)
        info->addChannelFile (f);

    pool.addMonolith (info);

    try
    {
        // A map cannot be split into more parts than it has files.
        const int numSplitParts = juce::jlimit (0, monolithFiles.size(), (int) sampleMap.getProperty ("MonolithSplitAmount", 0));
        info->setNumSplitParts (numSplitParts);

        // Every sample has as many microphone positions as the first one.
        const auto firstSample = sampleMap.getChildWithName ("sample");
        info->setNumChannels (firstSample.getNumChildren());
        const int numChannels = info->getNumChannels();

        for (const auto& child : sampleMap)
        {
            if (! child.hasType ("sample"))
                continue;

            const auto length = (juce::int64) child.getProperty (monolithLength, -1);
            const auto offset = (juce::int64) child.getProperty (monolithOffset, -1);
            const int splitIndex = numSplitParts > 0 ? (int) child.getProperty (monolithSplitIndex, 0) : 0;

            // A record that points before the start of its file, or at a part the map does not
            // have, is as unusable as a missing one.
            const bool partExists = numSplitParts == 0 || juce::isPositiveAndBelow (splitIndex, numSplitParts);

            if (! child.hasProperty (monolithLength) || ! child.hasProperty (monolithOffset)
                 || length < 0 || offset < 0 || ! partExists)
            {
                throw StreamingSamplerSound::LoadingError { child.getProperty (fileName).toString(),
                                                            "\nhas no monolith metadata (probably an export error)" };
            }

            MavoMonolithInfo::SampleInfo record;
            // Voices divide by the rate: a missing or unusable one reads as 44.1 kHz.
            const auto rate = (double) child.getProperty (sampleRate, 44100.0);
            record.sampleRate = std::isfinite (rate) && rate > 0.0 ? rate : 44100.0;
            record.length = length;
            record.offset = offset;
            record.fileIndex = splitIndex;

            // The names the sounds of the monolith go by: the sample's own with one position,
            // else that of each position's child (empty for a child that is missing).
            if (numChannels == 1)
                record.fileNames.add (child.getProperty (fileName).toString());
            else
                for (int mic = 0; mic < numChannels; ++mic)
                    record.fileNames.add (child.getChild (mic).getProperty (fileName).toString());

            info->addSample (record);
        }

        for (int i = 0; i < monolithFiles.size(); ++i)
        {
            const auto& f = monolithFiles.getReference (i);

            if (f.getFullPathName().isEmpty() || ! f.existsAsFile() || f.getSize() == 0)
                throw StreamingSamplerSound::LoadingError { f.getFullPathName(), "File is corrupt" };

            if (! info->openReader (i))
                throw StreamingSamplerSound::LoadingError { f.getFullPathName(), "Error at memory mapping" };
        }
    }
    catch (const StreamingSamplerSound::LoadingError& e)
    {
        const auto message = "Error at loading sample " + e.fileName + ": " + e.errorDescription;

        if (auto* mc = pool.getMainController())
        {
            mc->getDebugLogger().logMessage (message);

            if (auto* overlay = dynamic_cast<OverlayMessageBroadcaster*> (mc))
                overlay->sendOverlayMessage (OverlayMessageBroadcaster::CustomErrorMessage, message);
        }

        pool.removeMonolith (info.get());
        return nullptr;
    }

    pool.sendAsynchronousChangeMessage();
    return info;
}

} // namespace kobu
