/*
 * Carries one audio file's reference, used range and loop between the module's state tree and its
 * buffer slot. A pool reload goes through the same save and restore pair as the module's state, so
 * the used parts survive it. The listener's registration is tracked apart from the slot, because a
 * link can swap the buffer there and the registration must then move with it.
 */
#include "core/modulation/AudioSampleProcessor.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/SampleManager.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolCollection.h"

namespace kobu
{

namespace audioSampleIds
{
    const juce::Identifier fileName ("FileName");
    const juce::Identifier minId ("min");
    const juce::Identifier maxId ("max");
    const juce::Identifier loopStart ("loopStart");
    const juce::Identifier loopEnd ("loopEnd");
} // namespace audioSampleIds

namespace
{
    AudioSampleBufferPool* findAudioFilePoolInUse (MainController* mc)
    {
        if (mc == nullptr)
            return nullptr;

        // Expansions switched off, none current, or one without a collection all fall through to
        // the project's pool.
        if (auto* expansions = mc->getExpansionHandler(); expansions != nullptr && expansions->isEnabled())
            if (auto* e = expansions->getCurrentExpansion())
                if (auto* collection = e->getPoolCollection())
                    return &collection->getAudioSampleBufferPool();

        auto* project = mc->getSampleManager().getProjectHandler();
        auto* collection = project != nullptr ? project->getPoolCollection() : nullptr;
        return collection != nullptr ? &collection->getAudioSampleBufferPool() : nullptr;
    }
} // namespace

AudioSampleProcessor::AudioSampleProcessor (MainController* mc)
    : ProcessorWithSingleStaticExternalData (mc, DataType::AudioFile, 1),
      audioFilePool (findAudioFilePoolInUse (mc))
{
    // The pool is picked once, at construction; the destructor unregisters from this same one,
    // whatever expansion is current by then.
    if (auto* pool = audioFilePool.get())
        pool->addListener (this);
}

AudioSampleProcessor::~AudioSampleProcessor()
{
    if (auto* pool = audioFilePool.get())
        pool->removeListener (this);
}

void AudioSampleProcessor::poolEntryReloaded (PoolHelpers::Reference reference)
{
    auto* file = getAudioFileSlot();

    if (file == nullptr || file->toBase64String().isEmpty() || file->toBase64String() != reference.getReferenceString())
        return;

    // Loading sets the whole file as the range: the used parts are put back afterwards.
    juce::ValueTree used ("AudioFile");
    saveAudioFileState (used);
    file->reload();
    restoreAudioFileState (used);
}

MultiChannelAudioBuffer* AudioSampleProcessor::getAudioFileSlot() const
{
    return static_cast<MultiChannelAudioBuffer*> (getObject (DataType::AudioFile, 0));
}

void AudioSampleProcessor::followAudioFile (MultiChannelAudioBuffer::Listener& listener)
{
    // Must run before followedFile is overwritten, the only record here of where the listener is
    // registered.
    stopFollowingAudioFile();
    fileListener = &listener;
    followedFile = getAudioFileSlot();
    fileListener->listenTo (getAudioFileSlot());
}

void AudioSampleProcessor::stopFollowingAudioFile()
{
    if (fileListener != nullptr)
        fileListener->stopListeningTo (dynamic_cast<MultiChannelAudioBuffer*> (followedFile.get()));

    followedFile = nullptr;
}

void AudioSampleProcessor::dataObjectLinked (DataType t, int localIndex)
{
    ProcessorWithSingleStaticExternalData::dataObjectLinked (t, localIndex);

    // A link that leaves the same buffer in the slot ends here, so the listener is not registered
    // again and hears no bufferWasLinked().
    if (t != DataType::AudioFile || localIndex != 0 || fileListener == nullptr || followedFile == getAudioFileSlot())
        return;

    auto& listener = *fileListener;
    followAudioFile (listener);
    listener.bufferWasLinked();
}

void AudioSampleProcessor::saveAudioFileState (juce::ValueTree& v) const
{
    using namespace audioSampleIds;

    auto* file = getAudioFileSlot();

    if (file == nullptr)
        return;

    const auto range = file->getCurrentRange();
    const auto loop = file->getLoopRange();

    int start = range.getStart();
    int end = range.getEnd();

    // With a range of 100 to 1000, a loop of 50 to 400 is stored as 100 to 400, and one of 1200 to
    // 1500 as the whole range. A loop wholly before the range, 10 to 50, becomes the empty 100 to
    // 100.
    if (! (loop.getStart() == loop.getEnd() || loop.getStart() >= range.getEnd()))
    {
        start = juce::jmax (loop.getStart(), range.getStart());
        end = juce::jmax (start, juce::jmin (loop.getEnd(), range.getEnd()));
    }

    v.setProperty (fileName, file->toBase64String(), nullptr);
    v.setProperty (minId, range.getStart(), nullptr);
    v.setProperty (maxId, range.getEnd(), nullptr);
    v.setProperty (loopStart, start, nullptr);
    v.setProperty (loopEnd, juce::jmax (end, start), nullptr);
}

void AudioSampleProcessor::restoreAudioFileState (const juce::ValueTree& v)
{
    using namespace audioSampleIds;

    auto* file = getAudioFileSlot();

    if (file == nullptr)
        return;

    const auto reference = v.getProperty (fileName, juce::String()).toString();

    // Comes before the range and loop, since loading resets the range to the whole file.
    if (reference != file->toBase64String())
        file->fromBase64String (reference);

    // Missing properties read as 0, and a max below min gives an empty range at min: 500 and 200
    // become 500 to 500.
    const int rangeStart = (int) v.getProperty (minId, 0);
    const juce::Range<int> range (rangeStart, juce::jmax ((int) v.getProperty (maxId, 0), rangeStart));

    if (range != file->getCurrentRange())
        file->setRange (range);

    // The buffer clips the range to its length: the loop follows the range it ended up with.
    const auto used = file->getCurrentRange();

    // With a used range of 0 to 600, a stored loop of 300 to 900 becomes 300 to 600. One of 700 to
    // 900 gets the end 600 first, then its start is pulled back to it, leaving an empty loop at
    // 600.
    int start = juce::jmax ((int) v.getProperty (loopStart, 0), used.getStart());
    const int end = juce::jmin (juce::jmax ((int) v.getProperty (loopEnd, 0), start), used.getEnd());
    start = juce::jmin (start, end);

    if (juce::Range<int> (start, end) != file->getLoopRange())
        file->setLoopRange ({ start, end });
}

} // namespace kobu
