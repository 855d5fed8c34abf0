/*
 * Turns a reference text into sample data: it picks a file handler, loads through that handler's
 * audio pool with weak caching, and copies the entry into the result. An expansion that the text
 * names wins over the project's handler. Each load of a non-empty text also remembers its handler
 * in lastUsedPool, and getRootDirectory() falls back on it when no custom folder exists, so the
 * folder a browser opens in depends on what was loaded before.
 */
#include "resources/pools/PooledAudioFileDataProvider.h"

#include "frontend/controller/MainController.h"
#include "identifiers/SharedIdentifiers.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolCollection.h"

namespace kobu
{

PooledAudioFileDataProvider::PooledAudioFileDataProvider (MainController* mc)
    : ControlledObject (mc, false)
{
}

PooledAudioFileDataProvider::~PooledAudioFileDataProvider() = default;

FileHandlerBase* PooledAudioFileDataProvider::getHandlerForReference (const juce::String& referenceText) const
{
    auto* mc = const_cast<PooledAudioFileDataProvider*> (this)->getMainController();

    if (mc == nullptr)
        return nullptr;

    if (auto* expansions = mc->getExpansionHandler())
        if (auto* e = expansions->getExpansionForWildcardReference (referenceText))
            return e;

    return mc->getSampleManager().getProjectHandler();
}

MultiChannelAudioBuffer::LoadResult PooledAudioFileDataProvider::loadFile (const juce::String& referenceText)
{
    MultiChannelAudioBuffer::LoadResult result;

    if (referenceText.isEmpty())
        return result;

    PoolHelpers::Reference ref (getMainController(), referenceText, FileHandlerBase::AudioFiles);

    auto* handler = getHandlerForReference (referenceText);
    // Set before the checks below, so a load that fails also moves the browser's folder. A null
    // handler makes getRootDirectory() choose afresh.
    lastUsedPool = handler;

    if (handler == nullptr || handler->getPoolCollection() == nullptr)
        return result;

    // The handle holds a strong use of the entry until this method returns, so the entry outlives
    // the copying below even when nobody else uses the file.
    auto handle = handler->getPoolCollection()->getAudioSampleBufferPool().loadFromReference (ref, CacheWeak);

    if (auto* entry = handle.getEntry())
    {
        const auto properties = entry->additionalData;

        result.sampleRate = (double) properties.getProperty (PoolAudioMetadataIds::SampleRate, 0.0);

        // The pool keeps an empty entry for a file that no audio format reads: that is no
        // audio, and the buffer keeps what it has.
        if (! (result.sampleRate > 0.0))
        {
            result.sampleRate = 0.0;
            result.errorText = "No valid audio file: " + ref.getReferenceString();
            return result;
        }

        if ((bool) properties.getProperty (PoolAudioMetadataIds::LoopEnabled, false))
        {
            // The stored end is the loop's last sample; the range ends one past it.
            const int start = (int) properties.getProperty (PoolAudioMetadataIds::LoopStart, 0);
            const int end = (int) properties.getProperty (PoolAudioMetadataIds::LoopEnd, 0) + 1;
            // Stored points 100 and 199 give the range 100 to 200, which is 100 samples. A stored
            // end before the start gives an empty range at the start.
            result.loopRange = { start, juce::jmax (start, end) };
        }

        // A deep copy, because a reload of the same shape writes into the pool entry's memory in
        // place and would otherwise change this result too.
        result.buffer.makeCopyOf (entry->data);
        result.reference = ref.getReferenceString();
        result.ok = true;
    }

    return result;
}

juce::File PooledAudioFileDataProvider::parseFileReference (const juce::String& referenceText) const
{
    if (referenceText.isEmpty())
        return {};

    auto* mc = const_cast<PooledAudioFileDataProvider*> (this)->getMainController();
    return PoolHelpers::Reference (mc, referenceText, FileHandlerBase::AudioFiles).getFile();
}

juce::File PooledAudioFileDataProvider::getRootDirectory()
{
    if (customDefaultFolder.isDirectory())
        return customDefaultFolder;

    // The fallback is chosen once and then kept: a later change of the current expansion has no
    // effect here until loadFile() stores another handler.
    if (lastUsedPool == nullptr)
    {
        if (auto* mc = getMainController())
        {
            if (auto* expansions = mc->getExpansionHandler())
                lastUsedPool = expansions->getCurrentExpansion();

            if (lastUsedPool == nullptr)
                lastUsedPool = mc->getSampleManager().getProjectHandler();
        }
    }

    return lastUsedPool != nullptr ? lastUsedPool->getSubDirectory (FileHandlerBase::AudioFiles) : juce::File();
}

} // namespace kobu
