#include "modules/sampler/ModulatorSampler.h"

#include "core/modulation/ModulatorChain.h"
#include "core/settings/GlobalSettingManager.h"
#include "frontend/OverlayMessageBroadcaster.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/SampleManager.h"
#include "identifiers/SharedIdentifiers.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"
#include "modules/sampler/SampleMap.h"
#include "ui/complexdata/Table.h"

#include <cmath>
#include <limits>

namespace kobu
{

namespace samplerIds
{
    const juce::Identifier attributeIds[] = { "PreloadSize", "BufferSize", "VoiceAmount", "RRGroupAmount",
                                              "SamplerRepeatMode", "PitchTracking", "OneShot", "CrossfadeGroups",
                                              "Purged", "Reversed", "UseStaticMatrix", "LowPassEnvelopeOrder",
                                              "Timestretching" };

    const juce::Identifier editorStateIds[] = { "SampleStartChainShown", "SettingsShown", "WaveformShown", "MapPanelShown",
                                                "TableShown", "MidiSelectActive", "CrossfadeTableShown", "BigSampleMap",
                                                "ChannelShown" };

    const juce::Identifier NumChannels ("NumChannels");
    const juce::Identifier channels ("channels");
    const juce::Identifier channelDataType ("channelData");
    const juce::Identifier enabled ("enabled");
    const juce::Identifier level ("level");
    const juce::Identifier suffix ("suffix");
    const juce::Identifier samplemap ("samplemap");
    const juce::Identifier SampleMapID ("SampleMapID");

    /** The other sender's slot that tells editors about the sound list. */
    constexpr uint8_t sampleListSlot = 4;

    juce::String decibelText (float value)
    {
        const float db = value > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (value)) : -100.0f;
        return juce::String (db, 1) + " dB";
    }
} // namespace samplerIds

//==============================================================================
juce::ValueTree ModulatorSampler::ChannelData::exportAsValueTree() const
{
    using namespace samplerIds;

    juce::ValueTree v (samplerIds::channelDataType);
    v.setProperty (samplerIds::enabled, enabled, nullptr);
    v.setProperty (samplerIds::level, level > 0.0f ? juce::jmax (-100.0, 20.0 * std::log10 ((double) level)) : -100.0, nullptr);
    v.setProperty (samplerIds::suffix, suffix, nullptr);
    return v;
}

void ModulatorSampler::ChannelData::restoreFromValueTree (const juce::ValueTree& v)
{
    enabled = (bool) v.getProperty (samplerIds::enabled, false);

    const auto db = (double) v.getProperty (samplerIds::level, 0.0);
    level = std::isfinite (db) && db > -100.0 ? (float) std::pow (10.0, juce::jmin (db, 100.0) * 0.05) : 0.0f;

    suffix = v.getProperty (samplerIds::suffix, juce::String()).toString();
}

//==============================================================================
ModulatorSampler::SoundIterator::SoundIterator (const ModulatorSampler& s)
    : sampler (s),
      state (s.soundLock.tryEnterRead())
{
}

ModulatorSampler::SoundIterator::~SoundIterator()
{
    if (state == ReadWriteSpinLock::ReadState::counted)
        sampler.soundLock.exitRead();
}

ModulatorSamplerSound* ModulatorSampler::SoundIterator::getNextSound()
{
    if (! canIterate())
        return nullptr;

    while (index < sampler.getNumSounds())
    {
        if (auto* s = dynamic_cast<ModulatorSamplerSound*> (sampler.getSound (index++).get()))
            return s;
    }

    return nullptr;
}

//==============================================================================
ModulatorSampler::Documentation::Documentation()
{
    name = "Sampler";
    description = "A Sampler is a synthesiser which allows playback of samples.\n\n"
                  "### Features\n\n"
                  "- Disk Streaming with fast MemoryMappedFile reading\n"
                  "- Looping with crossfades & sample start modulation\n"
                  "- Round - Robin groups\n"
                  "- Application - wide sample pool with reference counting to ensure minimal memory usage.\n"
                  "- Different playback modes(pitch tracking / one shot, etc.)\n";

    auto add = [this] (int index, const char* id, const char* displayName, const char* text)
    {
        attributes.add ({ index, juce::Identifier (id), displayName, text, {} });
    };

    add (PreloadSize, "PreloadSize", "Preload Size", "The preload size in samples for all samples that are loaded into the sampler. If the preload size is -1, then the whole sample will be loaded into memory.");
    add (BufferSize, "BufferSize", "Buffer Size", "The buffer size of the streaming buffers (2 per voice) in samples. One buffer is read from disk while the other one is played.");
    add (VoiceAmount, "VoiceAmount", "Soft Limit", "The amount of voices that the sampler can play.");
    add (RRGroupAmount, "RRGroupAmount", "RR Groups", "The number of groups that are cycled in a round robin manier. Groups can also be used as another mapping dimension; round robin is their default use.");
    add (SamplerRepeatMode, "SamplerRepeatMode", "Retrigger", "Determines how the sampler treats repeated notes.");
    add (PitchTracking, "PitchTracking", "PitchTracking", "Enables pitch ratio modification for different notes than the root note.");
    add (OneShot, "OneShot", "OneShot", "Plays the whole sample (ignores the note off) if set to enabled.");
    add (CrossfadeGroups, "CrossfadeGroups", "Group XF", "If enabled, the groups are played simultanously and can be crossfaded with the Group-Fade Modulation Chain.");
    add (Purged, "Purged", "Purged", "If *Enabled*, it will unload all preload buffers and deactivate the sample playback to save memory. The **Lazy load** option unloads all preload buffers and preloads a sample when it is first triggered.");
    add (Reversed, "Reversed", "Reversed", "If this is true, the samples will be fully loaded into preload buffer and reversed");
    add (UseStaticMatrix, "UseStaticMatrix", "UseStaticMatrix", "If this is true, then the routing matrix will not be resized when you load a sample map with another mic position amount.");

    auto addChain = [this] (int index, const char* id, const char* displayName, const char* text)
    {
        childChains.add ({ index, juce::Identifier (id), displayName, text, {} });
    };

    addChain (SampleStartModulation, "SampleStartModulation", "Sample Start", "Allows modification of the sample start if the sound allows this. The range depends on the *SampleStartMod* value of each sample.");
    addChain (CrossFadeModulation, "CrossFadeModulation", "Group Fade", "Fades between the RR groups. This can be used for crossfading dynamics samples.");
}

//==============================================================================
ModulatorSampler::ModulatorSampler (MainController* mc, const juce::String& id, int numVoices)
    : ModulatorSynth (mc, id, numVoices),
      LookupTableProcessor (mc, numCrossfadeTables),
      SampleManager::PreloadTarget (mc->getSampleManager())
{
    preloadScaleFactor.store (mc->getSampleManager().isUsingDiskMode() ? 2 : 1);

    requestedVoiceLimit.store (juce::jmax (2, numVoices));
    voiceAmount.store (juce::jlimit (1, stackCapacity, numVoices));

    sampleMap = std::make_unique<SampleMap> (this);

    modChains.addDeclaration (this, "Sample Start", ModulatorChainList::Kind::VoiceStartOnly, Modulation::Gain);
    modChains.addDeclaration (this, "Group Fade", ModulatorChainList::Kind::Normal, Modulation::Gain);
    finaliseModChains();

    sampleStartChain = modChains.getChain (2);
    crossFadeChain = modChains.getChain (3);

    setInternalAttribute (Gain, 1.0f);

    for (const auto& attributeId : samplerIds::attributeIds)
        addAttributeIds ({ attributeId });

    for (const auto& stateId : samplerIds::editorStateIds)
        addEditorStateId (stateId);

    setEditorState (juce::Identifier ("MapPanelShown"), true);
    setEditorState (juce::Identifier ("BigSampleMap"), true);

    std::fill (std::begin (noteVelocities), std::end (noteVelocities), (uint8_t) 0);
    setVoiceAmount (numVoices);

    for (int i = 0; i < numCrossfadeTables; ++i)
        if (auto* t = getTable (i))
            t->setYTextConverter (samplerIds::decibelText);

    recomputeVoiceLimit();
}

ModulatorSampler::~ModulatorSampler()
{
    setSoundCollector (nullptr);
    sampleMap.reset();
    shuttingDown.store (true);
    deleteAllSounds();
}

ProcessorDocumentation* ModulatorSampler::createDocumentation() const
{
    return new Documentation();
}

//==============================================================================
float ModulatorSampler::getAttribute (int index) const
{
    if (index < numModulatorSynthParameters)
    {
        if (index == VoiceLimit)
            return (float) requestedVoiceLimit.load();

        return ModulatorSynth::getAttribute (index);
    }

    switch (index)
    {
        case PreloadSize:           return (float) preloadSize.load();
        case BufferSize:            return (float) bufferSize.load();
        case VoiceAmount:           return (float) voiceAmount.load();
        case RRGroupAmount:         return (float) rrGroupAmount.load();
        case SamplerRepeatMode:     return (float) repeatMode.load();
        case PitchTracking:         return pitchTrackingEnabled.load() ? 1.0f : 0.0f;
        case OneShot:               return oneShotEnabled.load() ? 1.0f : 0.0f;
        case CrossfadeGroups:       return crossfadeGroups.load() ? 1.0f : 0.0f;
        case Purged:                return playFromPurge.load() ? 2.0f : (purged.load() ? 1.0f : 0.0f);
        case Reversed:              return reversed.load() ? 1.0f : 0.0f;
        case UseStaticMatrix:       return useStaticMatrix.load() ? 1.0f : 0.0f;
        case LowPassEnvelopeOrder:  return (float) (lowPassOrder.load() * 6);
        default:                    return -1.0f;
    }
}

void ModulatorSampler::setInternalAttribute (int index, float newValue)
{
    if (index < numModulatorSynthParameters)
    {
        ModulatorSynth::setInternalAttribute (index, newValue);
        return;
    }

    // Stored values are whole numbers: a value from a damaged state must not be undefined
    // behaviour when it is converted.
    const auto toInt = [] (float v) { return std::isfinite (v) ? (int) juce::jlimit (-2.0e9f, 2.0e9f, v) : 0; };

    switch (index)
    {
        case PreloadSize:           setPreloadSizeAsync (toInt (newValue)); break;

        case BufferSize:            bufferSize.store (toInt (newValue)); break;
        case VoiceAmount:           setVoiceAmount (toInt (newValue)); break;
        case RRGroupAmount:         setRRGroupAmount (toInt (newValue)); break;
        case SamplerRepeatMode:     repeatMode.store (juce::jlimit (0, (int) numRepeatModes - 1, toInt (newValue))); break;
        case PitchTracking:         pitchTrackingEnabled.store (newValue > 0.5f); break;
        case OneShot:               oneShotEnabled.store (newValue > 0.5f); break;
        case CrossfadeGroups:       crossfadeGroups.store (newValue > 0.5f); recomputeVoiceLimit(); break;
        case Purged:                setPurgedInternal (juce::roundToInt (std::isfinite (newValue) ? juce::jlimit (-10.0f, 10.0f, newValue) : 0.0f)); break;
        case Reversed:
        {
            const bool shouldBeReversed = newValue > 0.5f;

            if (shouldBeReversed != reversed.load())
            {
                callWithVoicesKilled ([shouldBeReversed] (Processor* p)
                {
                    if (auto* s = dynamic_cast<ModulatorSampler*> (p))
                    {
                        s->reversed.store (shouldBeReversed);

                        // Reversing waits for a writer of the list instead of skipping sounds.
                        ReadWriteSpinLock::ScopedReadLock sl (s->soundLock);

                        for (int i = 0; i < s->getNumSounds(); ++i)
                            if (auto* sound = s->getSamplerSound (i))
                                sound->setReversed (shouldBeReversed);

                        s->refreshMemoryUsage (false);
                    }

                    return SafeFunctionCall::succeeded;
                }, true);
            }

            break;
        }

        case UseStaticMatrix:       useStaticMatrix.store (newValue > 0.5f); break;
        case LowPassEnvelopeOrder:  lowPassOrder.store (juce::jmax (0, juce::roundToInt ((double) toInt (newValue) / 6.0))); break;
        default:                    break;
    }
}

void ModulatorSampler::setPurgedInternal (int value)
{
    if (value == 2)
    {
        purgeAllSamples (false, false);

        if (playFromPurge.exchange (true))
            return;

        // Each voice loads its sample when it starts: the sounds keep no preload.
        callWithVoicesKilled ([] (Processor* p)
        {
            if (auto* s = dynamic_cast<ModulatorSampler*> (p))
            {
                s->refreshPreloadSizesOrMarkPending();
                s->refreshMemoryUsage (false);
            }

            return SafeFunctionCall::succeeded;
        }, true);

        return;
    }

    // Leaving play-from-purge: the opposite state first, so that the purge below always runs.
    if (playFromPurge.exchange (false))
        purged.store (value != 1);

    purgeAllSamples (value == 1, true);
}

void ModulatorSampler::purgeAllSamples (bool shouldBePurged, bool asynchronous)
{
    if (shouldBePurged == purged.load())
        return;

    getMainController()->getDebugLogger().logMessage ((shouldBePurged ? "**Purging samples** from " : "**Unpurging samples** from ") + getId());

    const auto apply = [shouldBePurged] (ModulatorSampler& s)
    {
        s.purged.store (shouldBePurged);
        SoundIterator it (s);

        while (auto* sound = it.getNextSound())
            sound->setPurged (shouldBePurged);
    };

    if (! asynchronous)
    {
        apply (*this);
        return;
    }

    callWithVoicesKilled ([apply] (Processor* p)
    {
        if (auto* s = dynamic_cast<ModulatorSampler*> (p))
        {
            apply (*s);
            s->refreshPreloadSizesOrMarkPending();
            s->refreshMemoryUsage (false);
        }

        return SafeFunctionCall::succeeded;
    }, true);
}

//==============================================================================
void ModulatorSampler::setPreloadSizeAsync (int newPreloadSize)
{
    callWithVoicesKilled ([newPreloadSize] (Processor* p)
    {
        if (auto* s = dynamic_cast<ModulatorSampler*> (p))
        {
            if (newPreloadSize != 0 && newPreloadSize != s->preloadSize.load())
            {
                s->preloadSize.store (newPreloadSize);
                s->refreshPreloadSizesOrMarkPending();
            }

            s->refreshMemoryUsage (false);
        }

        return SafeFunctionCall::succeeded;
    }, true);
}

void ModulatorSampler::refreshPreloadSizesOrMarkPending()
{
    if (getNumSounds() == 0)
        return;

    if (getMainController()->getSampleManager().isPreloading())
        preloadRefreshPending.store (true);
    else
        refreshPreloadSizes();
}

void ModulatorSampler::refreshPreloadSizes()
{
    callWithVoicesKilled ([] (Processor* p)
    {
        auto* s = dynamic_cast<ModulatorSampler*> (p);
        return s != nullptr ? s->preloadAllSounds() : SafeFunctionCall::succeeded;
    }, true);
}

SafeFunctionCall::Status ModulatorSampler::preloadAllSounds()
{
    const int stored = preloadSize.load();

    // -1 loads whole samples, in any disk mode.
    const int size = playFromPurge.load() ? 0 : (stored < 0 ? -1 : (int) juce::jmin ((juce::int64) std::numeric_limits<int>::max(),
                                                                                    (juce::int64) stored * preloadScaleFactor.load()));

    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* v = getVoiceAt (i))
            v->resetVoice();

    preloading.store (true);

    auto& manager = getMainController()->getSampleManager();
    const double total = (double) juce::jmax (1, numChannels * getNumSounds());
    int index = 0;

    SoundIterator it (*this);

    while (auto* sound = it.getNextSound())
    {
        if (manager.getPreloadJob().shouldStop())
            return SafeFunctionCall::aborted;

        sound->recheckMissingFiles();

        for (int j = 0; j < (numChannels == 1 ? juce::jmin (1, sound->getNumMultiMicSamples()) : sound->getNumMultiMicSamples()); ++j)
        {
            auto* mic = sound->getReferenceToSound (j);

            if (mic == nullptr)
                continue;

            manager.getPreloadProgress() = (double) index++ / total;

            if (numChannels > 1 && ! channelData[(size_t) juce::jlimit (0, maxNumChannels - 1, j)].enabled)
            {
                mic->setPurged (true);
                continue;
            }

            if (! preloadMic (*mic, size))
                return SafeFunctionCall::aborted;
        }

        sound->setReversed (reversed.load());
    }

    refreshReleaseStartFlag();
    refreshMemoryUsage (false);
    preloading.store (false);
    preloadRefreshPending.store (false);
    sendSampleListChange();
    return SafeFunctionCall::succeeded;
}

bool ModulatorSampler::preloadMic (StreamingSamplerSound& mic, int size)
{
    try
    {
        mic.setPreloadSize (mic.isMissing() || mic.isPurged() ? 0 : size, true);
        return true;
    }
    catch (const StreamingSamplerSound::LoadingError& e)
    {
        const auto message = "Error at preloading sample " + e.fileName + ": " + e.errorDescription;
        auto* mc = getMainController();
        mc->getDebugLogger().logMessage (message);

        if (auto* overlay = dynamic_cast<OverlayMessageBroadcaster*> (mc))
            overlay->sendOverlayMessage (OverlayMessageBroadcaster::CustomErrorMessage, message);

        return false;
    }
}

void ModulatorSampler::diskModeChanged (bool useDiskMode)
{
    preloadScaleFactor.store (useDiskMode ? 2 : 1);
    refreshPreloadSizesOrMarkPending();
}

void ModulatorSampler::preloadIfPending()
{
    if (preloadRefreshPending.load())
        refreshPreloadSizes();
}

//==============================================================================
Processor* ModulatorSampler::getChildProcessor (int index)
{
    switch (index)
    {
        case SampleStartModulation: return sampleStartChain;
        case CrossFadeModulation:   return crossFadeChain;
        default:                    return ModulatorSynth::getChildProcessor (index);
    }
}

const Processor* ModulatorSampler::getChildProcessor (int index) const
{
    return const_cast<ModulatorSampler*> (this)->getChildProcessor (index);
}

int ModulatorSampler::getNumActiveVoices() const
{
    if (purged.load())
        return 0;

    int numEnabled = 0;

    for (int i = 0; i < numChannels; ++i)
        numEnabled += channelData[(size_t) i].enabled ? 1 : 0;

    return ModulatorSynth::getNumActiveVoices() * numEnabled;
}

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
    if (getMainController()->getSampleManager().hasPendingFunction (this))
        callWithVoicesKilled (job, true);
    else
        job (this);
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
        LockHelpers::ScopedLock sl (getMainController()->getEngineLocks(), LockHelpers::Type::SampleLock);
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
        LockHelpers::ScopedLock sl (getMainController()->getEngineLocks(), LockHelpers::Type::SampleLock);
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

    refreshMemoryUsage (false);
    sendSampleListChange();
}

void ModulatorSampler::refreshMemoryUsage (bool fastMode)
{
    juce::ignoreUnused (fastMode);

    juce::int64 bytes = 0;
    SoundIterator it (*this);

    while (auto* s = it.getNextSound())
    {
        for (int i = 0; i < s->getNumMultiMicSamples(); ++i)
        {
            if (auto* mic = s->getReferenceToSound (i))
            {
                const auto& b = mic->getPreloadBuffer();
                bytes += (juce::int64) b.getNumSamples() * b.getNumChannels() * (b.isFloatingPoint() ? 4 : 2);
            }
        }
    }

    memoryUsage.store (bytes);
    sendSampleListChange();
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

//==============================================================================
void ModulatorSampler::setRRGroupAmount (int newGroupAmount)
{
    const int amount = juce::jmax (1, newGroupAmount);
    rrGroupAmount.store (amount);

    allNotesOff (1, true);

    while (groupGains.size() < amount)
        groupGains.add (1.0f);

    groupGainsActive = false;
    recomputeVoiceLimit();
}

float ModulatorSampler::getGroupGain (int groupIndex) const
{
    return groupGainsActive && juce::isPositiveAndBelow (groupIndex, groupGains.size()) ? groupGains[groupIndex] : 1.0f;
}

void ModulatorSampler::setVoiceLimit (int newLimit)
{
    requestedVoiceLimit.store (juce::jmax (2, newLimit));
    recomputeVoiceLimit();
}

void ModulatorSampler::recomputeVoiceLimit()
{
    const int multiplier = crossfadeGroups.load() ? rrGroupAmount.load()
                                                  : juce::jmax (1, (int) currentSelection.groupCount);

    // 64-bit: a large request times many groups must not overflow before it is limited.
    const auto limit = juce::jlimit ((juce::int64) 2, (juce::int64) stackCapacity,
                                     (juce::int64) requestedVoiceLimit.load() * multiplier);

    ModulatorSynth::setVoiceLimit ((int) limit);
}

void ModulatorSampler::setVoiceAmount (int newVoiceAmount)
{
    int amount = juce::jlimit (1, stackCapacity, newVoiceAmount);

    if (auto* group = getGroup())
        amount = juce::jlimit (1, stackCapacity, group->getVoiceAmount());

    voiceAmount.store (amount);
}

void ModulatorSampler::setNumChannels (int newNumChannels)
{
    numChannels = juce::jlimit (1, maxNumChannels, newNumChannels);

    if (! useStaticMatrix.load())
    {
        auto& matrix = getMatrix();
        matrix.setNumSourceChannels (2 * numChannels);

        for (int i = 0; i < matrix.getNumSourceChannels(); ++i)
            if (const int d = matrix.getConnectionForSourceChannel (i); d >= 0)
                matrix.removeConnection (i, d);

        matrix.refreshConnectedChannels();

        const bool stereoOutput = matrix.getNumDestinationChannels() == 2;

        for (int i = 0; i < matrix.getNumSourceChannels(); ++i)
            matrix.addConnection (i, stereoOutput ? i % 2 : i);
    }

    const int previousAmount = voiceAmount.load();
    voiceAmount.store (-1);
    setVoiceAmount (previousAmount);
    recomputeVoiceLimit();

    for (int i = 0; i < maxNumChannels; ++i)
    {
        auto& c = channelData[(size_t) i];
        c.suffix = {};

        if (i >= numChannels)
            c.enabled = false;

        c.level = c.enabled ? 1.0f : 0.0f;
    }
}

void ModulatorSampler::refreshRRMap()
{
    for (auto& row : rrMap)
        row.fill (0);

    SoundIterator it (*this);

    while (auto* s = it.getNextSound())
    {
        if (s->isPurged())
            continue;

        bool usable = s->getNumMultiMicSamples() > 0;

        for (int i = 0; i < s->getNumMultiMicSamples(); ++i)
        {
            auto* mic = s->getReferenceToSound (i);
            usable = usable && mic != nullptr && ! mic->isMissing();
        }

        if (! usable)
            continue;

        const int group = juce::jlimit (0, 255, (int) s->getSampleProperty (SamplePropertyIds::RRGroup));
        const int loKey = juce::jlimit (0, 127, (int) s->getSampleProperty (SamplePropertyIds::LoKey));
        const int hiKey = juce::jlimit (0, 127, (int) s->getSampleProperty (SamplePropertyIds::HiKey));
        const int loVel = juce::jlimit (0, 127, (int) s->getSampleProperty (SamplePropertyIds::LoVel));
        const int hiVel = juce::jlimit (0, 127, (int) s->getSampleProperty (SamplePropertyIds::HiVel));

        for (int key = loKey; key <= hiKey; ++key)
            for (int vel = loVel; vel <= hiVel; ++vel)
                rrMap[(size_t) key][(size_t) vel] = (uint8_t) juce::jmax ((int) rrMap[(size_t) key][(size_t) vel], group);
    }
}

int ModulatorSampler::getRRGroupsForMessage (int noteNumber, int velocity) const
{
    if (! juce::isPositiveAndBelow (noteNumber, 128) || ! juce::isPositiveAndBelow (velocity, 128))
        return 0;

    return rrMap[(size_t) noteNumber][(size_t) velocity];
}

//==============================================================================
juce::ValueTree ModulatorSampler::storeAsValueTree() const
{
    using namespace samplerIds;

    auto v = ModulatorSynth::storeAsValueTree();

    const int order[] = { PreloadSize, BufferSize, VoiceAmount, SamplerRepeatMode, RRGroupAmount, PitchTracking,
                          OneShot, CrossfadeGroups, Purged, Reversed };

    for (int index : order)
        v.setProperty (samplerIds::attributeIds[index - PreloadSize], (double) getAttribute (index), nullptr);

    v.setProperty (NumChannels, numChannels, nullptr);
    v.setProperty (samplerIds::attributeIds[UseStaticMatrix - PreloadSize], (double) getAttribute (UseStaticMatrix), nullptr);

    juce::ValueTree channelTree (channels);

    for (int i = 0; i < numChannels; ++i)
        channelTree.appendChild (channelData[(size_t) i].exportAsValueTree(), nullptr);

    v.appendChild (channelTree, nullptr);

    auto* self = const_cast<ModulatorSampler*> (this);

    for (int i = 0; i < numCrossfadeTables; ++i)
        if (auto* t = self->getTable (i))
            v.setProperty ("Group" + juce::String (i) + "Table", t->exportData(), nullptr);

    const auto mapTree = sampleMap->getValueTree();
    const bool hasReference = sampleMap->hasPoolEntry();

    if (hasReference)
    {
        if (sampleMap->hasUnsavedChanges())
            v.appendChild (mapTree.createCopy(), nullptr);
        else
            v.setProperty (SampleMapID, sampleMap->getReference().getReferenceString(), nullptr);
    }
    else if (mapTree.isValid() && mapTree.getNumChildren() > 0)
    {
        v.appendChild (mapTree.createCopy(), nullptr);
    }
    else if (sampleMap->hasUnsavedChanges())
    {
        v.appendChild (mapTree.createCopy(), nullptr);
    }
    else
    {
        v.setProperty (SampleMapID, juce::String(), nullptr);
    }

    return v;
}

void ModulatorSampler::restoreFromValueTree (const juce::ValueTree& v)
{
    using namespace samplerIds;

    auto* mc = getMainController();
    mc->getSampleManager().setPreloadMessage ("Loading " + getId());

    const auto read = [&v] (int index, const juce::var& defaultValue)
    {
        return (float) (double) v.getProperty (samplerIds::attributeIds[index - PreloadSize], defaultValue);
    };

    setInternalAttribute (PreloadSize, read (PreloadSize, false));
    setInternalAttribute (UseStaticMatrix, read (UseStaticMatrix, false));
    setInternalAttribute (BufferSize, read (BufferSize, defaultBufferSize));
    setInternalAttribute (PitchTracking, read (PitchTracking, false));
    setInternalAttribute (OneShot, read (OneShot, false));

    if (const int n = (int) v.getProperty (NumChannels, 1); n != numChannels)
        setNumChannels (n);

    const auto channelTree = v.getChildWithName (channels);

    for (int i = 0; i < numChannels; ++i)
        channelData[(size_t) i].restoreFromValueTree (channelTree.getChild (i));

    setVoiceAmount ((int) v.getProperty (samplerIds::attributeIds[VoiceAmount - PreloadSize], voiceAmount.load()));

    setInternalAttribute (Reversed, read (Reversed, false));
    setInternalAttribute (SamplerRepeatMode, read (SamplerRepeatMode, false));
    setInternalAttribute (Purged, read (Purged, false));

    if (const auto embedded = v.getChildWithName (samplemap); embedded.isValid())
    {
        // The map is read from a copy: the state tree stays as the caller gave it.
        const auto copy = embedded.createCopy();

        callWithVoicesKilled ([copy] (Processor* p)
        {
            if (auto* s = dynamic_cast<ModulatorSampler*> (p))
                s->loadEmbeddedValueTree (copy);

            return SafeFunctionCall::succeeded;
        }, false);
    }
    else
    {
        const auto text = v.getProperty (SampleMapID, juce::String()).toString();

        if (text.isNotEmpty())
        {
            const PoolHelpers::Reference ref (mc, text, FileHandlerBase::SampleMaps);
            const bool usable = ref.getMode() != PoolHelpers::Reference::Invalid
                                 && (ref.getMode() != PoolHelpers::Reference::AbsoluteFile || ref.getFile().existsAsFile());

            if (usable)
            {
                callWithVoicesKilled ([ref] (Processor* p)
                {
                    if (auto* s = dynamic_cast<ModulatorSampler*> (p))
                        s->loadSampleMap (ref);

                    return SafeFunctionCall::succeeded;
                }, false);
            }
        }
    }

    setInternalAttribute (CrossfadeGroups, read (CrossfadeGroups, false));
    setInternalAttribute (RRGroupAmount, read (RRGroupAmount, false));

    for (int i = 0; i < numCrossfadeTables; ++i)
        if (auto* t = getTable (i))
            t->restoreData (v.getProperty ("Group" + juce::String (i) + "Table", juce::String()).toString());

    ModulatorSynth::restoreFromValueTree (v);
}

} // namespace kobu
