#include "modules/sampler/ModulatorSampler.h"

#include "modules/sampler/ModulatorSamplerHelpers.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/SampleManager.h"
#include "modules/sampler/EnvelopeFilterBank.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"
#include "modules/sampler/MultiMicModulatorSamplerVoice.h"
#include "modules/sampler/SampleMap.h"

#include <cmath>

/*  The sound list: loading a sample map with the voices killed, adding and removing sounds, the memory they use and the buffers they share. */

namespace kobu
{

//==============================================================================
bool ModulatorSampler::callWithVoicesKilled (const SafeFunctionCall::Function& job, bool restrictToLoadingThread)
{
    auto* mc = getMainController();
    auto& handler = mc->getKillStateHandler();
    const auto threadClass = handler.getCurrentThread();

    const bool isWorker = threadClass == TargetThread::SampleLoadingThread
                           || (threadClass == TargetThread::ScriptingThread && ! restrictToLoadingThread);

    if (isWorker && (handler.currentThreadHoldsLock (LockHelpers::Type::SampleLock) || ! isAttachedToTree()))
    {
        job (this);
        return true;
    }

    // A thread that the lock order refuses the SampleLock (a host thread that holds the message
    // manager's lock, a thread inside the AudioLock) cannot run a job that adds or removes
    // sounds: the job would be refused halfway through. It goes to the sample-loading thread,
    // which takes the locks in their order, also while no audio runs.
    if (! ModulatorSamplerHelpers::mayTakeSampleLock (mc->getEngineLocks()))
    {
        mc->getSampleManager().addDeferredFunction (this, job);
        return false;
    }

    // Without audio the handler runs the job at once on this thread: the result says so.
    return handler.deferToThread (this, job, TargetThread::SampleLoadingThread);
}

void ModulatorSampler::loadSampleMap (const PoolHelpers::Reference& reference)
{
    sampleMap->loadFromPool (reference);
}

void ModulatorSampler::loadEmbeddedValueTree (const juce::ValueTree& tree)
{
    sampleMap->loadFromTree (tree);
}

void ModulatorSampler::reloadSampleMap()
{
    const auto reference = sampleMap != nullptr ? sampleMap->getReference() : PoolHelpers::Reference();

    if (! reference.isValid())
        return;

    callWithVoicesKilled ([reference] (Processor* p)
    {
        auto* s = static_cast<ModulatorSampler*> (p);
        const bool wasShuttingDown = s->shuttingDown.exchange (true);

        {
            ReadWriteSpinLock::ScopedWriteLock sl (s->soundLock);
            s->deleteAllSounds();
            s->sampleMap->clear (juce::dontSendNotification);
        }

        s->shuttingDown.store (wasShuttingDown);
        s->loadSampleMap (reference);
        return SafeFunctionCall::succeeded;
    }, true);
}

void ModulatorSampler::callAfterPendingJobs (const SafeFunctionCall::Function& job)
{
    auto* mc = getMainController();
    auto& samples = mc->getSampleManager();

    if (! samples.hasPendingFunction (this))
    {
        job (this);
        return;
    }

    // Any other thread queues the job behind the waiting ones: handed to the kill-state
    // handler it would run at once while no audio runs, before (and beside) them. Inside one
    // of the jobs, on the loading thread, it runs there with the voices still killed.
    if (mc->getKillStateHandler().getCurrentThread() == TargetThread::SampleLoadingThread)
        callWithVoicesKilled (job, true);
    else
        samples.addDeferredFunction (this, job);
}

//==============================================================================
ModulatorSamplerSound* ModulatorSampler::getSamplerSound (int index) const
{
    return dynamic_cast<ModulatorSamplerSound*> (getSound (index).get());
}

void ModulatorSampler::addSamplerSound (ModulatorSamplerSound* sound)
{
    LockHelpers::ScopedLock sl (getMainController()->getEngineLocks(), LockHelpers::Type::SampleLock);
    ReadWriteSpinLock::ScopedWriteLock wl (soundLock);
    addSound (sound);
}

void ModulatorSampler::removeSamplerSound (ModulatorSamplerSound* sound)
{
    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* v = getVoiceAt (i); v != nullptr && v->getCurrentlyPlayingSound().get() == sound)
            v->resetVoice();

    juce::SynthesiserSound::Ptr keepAlive (sound);

    {
        // Only a sampler that is being destroyed goes on without the lock (see the destructor).
        auto& locks = getMainController()->getEngineLocks();
        LockHelpers::ScopedLock sl (locks, LockHelpers::Type::SampleLock, ! shuttingDown.load() || ModulatorSamplerHelpers::mayTakeSampleLock (locks));
        ReadWriteSpinLock::ScopedWriteLock wl (soundLock);

        for (int i = 0; i < getNumSounds(); ++i)
        {
            if (getSound (i).get() == sound)
            {
                removeSound (i);
                break;
            }
        }
    }

    // The last reference may go here, outside the locks: a dying sound asks its pool for a
    // clean-up.
    keepAlive = nullptr;
}

void ModulatorSampler::deleteAllSounds()
{
    if (getNumSounds() == 0)
        return;

    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* v = getVoiceAt (i))
            v->resetVoice();

    juce::ReferenceCountedArray<juce::SynthesiserSound> removedSounds;

    {
        // Only a sampler that is being destroyed goes on without the lock (see the destructor).
        auto& locks = getMainController()->getEngineLocks();
        LockHelpers::ScopedLock sl (locks, LockHelpers::Type::SampleLock, ! shuttingDown.load() || ModulatorSamplerHelpers::mayTakeSampleLock (locks));
        ReadWriteSpinLock::ScopedWriteLock wl (soundLock);

        for (int i = 0; i < getNumSounds(); ++i)
        {
            if (auto* s = dynamic_cast<ModulatorSamplerSound*> (getSound (i).get()))
                s->setRemoved();

            removedSounds.add (getSound (i));
        }

        clearSounds();
    }

    removedSounds.clear();

    if (sampleMap != nullptr)
        if (auto* pool = sampleMap->getSoundPool())
            pool->removeUnreferencedMonoliths();

    // The low-pass envelope filters go with the sounds; a sound with a low-pass table builds
    // them again.
    if (ownedEnvelopeFilters != nullptr)
    {
        std::unique_ptr<EnvelopeFilterBank> old;

        {
            ScopedAudioLock sl (*this);
            envelopeFilters.store (nullptr);
            std::swap (old, ownedEnvelopeFilters);
        }
    }

    refreshMemoryUsage (false);
    sendSampleListChange();
}

void ModulatorSampler::refreshMemoryUsage (bool fastMode)
{
    if (sampleMap == nullptr || getLargestBlockSize() <= 0)
        return;

    if (! fastMode)
        refreshSharedBuffers();

    const bool monolith = sampleMap->isMonolith();
    juce::int64 bytes = 0;

    {
        SoundIterator it (*this);

        while (auto* s = it.getNextSound())
        {
            for (int i = 0; i < juce::jmin (numChannels, s->getNumMultiMicSamples()); ++i)
            {
                auto* mic = s->getReferenceToSound (i);

                if (mic == nullptr || mic->isMissing() || mic->isPurged())
                    continue;

                const auto& preload = mic->getPreloadBuffer();
                juce::int64 samples = (juce::int64) mic->getInternalPreloadSize() * preload.getNumChannels();

                if (auto* crossfade = mic->getCrossfadeBuffer())
                    samples += (juce::int64) crossfade->getNumSamples() * crossfade->getNumChannels();

                bytes += samples * (mic->getFileReader().isMonolith() ? 2 : 4);
            }
        }
    }

    // Every voice streams each microphone through two buffers.
    const juce::int64 bytesPerSample = monolith ? 2 : 4;
    bytes += (juce::int64) getNumVoices() * bufferSize.load() * 2 * bytesPerSample * numChannels * 2;

    memoryUsage.store (bytes);
    sendSampleListChange();

    if (auto* pool = sampleMap->getSoundPool())
        pool->sendAsynchronousChangeMessage();
}

void ModulatorSampler::refreshSharedBuffers()
{
    const int blockSize = getLargestBlockSize();

    if (blockSize <= 0)
        return;

    const bool needsFloat = sampleMap == nullptr || ! sampleMap->isMonolith();

    // The highest pitch a voice plays a sound at: 8 for streamed samples, more for samples
    // wholly in memory, times the ratio of the sample's rate to the playback rate.
    double highestRatio = StreamingSamplerVoice::maxStreamingPitch;

    {
        SoundIterator it (*this);

        while (auto* s = it.getNextSound())
        {
            double ratio = s->getReferenceToSound (0) != nullptr ? s->getHighestPitchRatio() : 1.0;

            if (auto* first = s->getReferenceToSound (0); first != nullptr && first->getKnownSampleRate() > 0.0 && getSampleRate() > 0.0)
                ratio *= juce::jmax (1.0, first->getKnownSampleRate() / getSampleRate());

            if (std::isfinite (ratio))
                highestRatio = juce::jmax (highestRatio, juce::jmin (ratio, 64.0));
        }
    }

    // What a voice needs for one block at that pitch (the work buffer holds the block's
    // advance, its fraction and the samples after it), with room for pitch modulation above
    // the highest key.
    int needed = StreamingSamplerVoice::getWorkBufferSize (blockSize);

    if (highestRatio > StreamingSamplerVoice::maxStreamingPitch)
        needed = juce::jmax (needed, juce::roundToInt ((double) blockSize * highestRatio * 1.2) + 4);

    bool replaced = false;

    if (temporaryVoiceBuffer == nullptr || temporaryVoiceBuffer->isFloatingPoint() != needsFloat
        || temporaryVoiceBuffer->getNumSamples() == 0 || temporaryVoiceBuffer->getNumSamples() < needed)
    {
        temporaryVoiceBuffer = std::make_unique<mavo::MavoSampleBuffer> (needsFloat, 2, needed);
        temporaryVoiceBuffer->clear();
        replaced = true;
    }

    if (temporaryStereoBuffer.getNumChannels() != 2 || temporaryStereoBuffer.getNumSamples() < needed)
    {
        temporaryStereoBuffer.setSize (2, needed);
        replaced = true;
    }

    if (const int stretchSize = StreamingSamplerVoice::getStretchBufferSize (blockSize);
        temporaryStretchBuffer.getNumChannels() != 2 || temporaryStretchBuffer.getNumSamples() < stretchSize)
    {
        temporaryStretchBuffer.setSize (2, stretchSize);
        replaced = true;
    }

    if (! replaced)
        return;

    const juce::ScopedLock sl (lock);

    for (int i = 0; i < getNumVoices(); ++i)
    {
        if (auto* v = getSamplerVoice (i))
        {
            v->setStreamingBufferDataType (needsFloat);
            v->connectToSharedBuffers();
        }
    }
}

void ModulatorSampler::refreshReleaseStartFlag()
{
    bool any = false;
    SoundIterator it (*this);

    while (auto* s = it.getNextSound())
    {
        if (auto* first = s->getReferenceToSound (0))
            any = any || first->isReleaseStartActive();
    }

    anyReleaseStart.store (any);
}

void ModulatorSampler::sendSampleListChange()
{
    if (auto* sender = getDispatcher().getSlotSender (dispatch::library::Processor::otherSenderIndex))
        sender->sendChangeMessage (samplerIds::sampleListSlot, dispatch::dispatchAsync);
}

} // namespace kobu
