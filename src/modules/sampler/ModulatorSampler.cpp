#include "modules/sampler/ModulatorSampler.h"

#include "core/modulation/ModulatorChain.h"
#include "modules/generators/GlobalModulatorContainer.h"
#include "core/settings/GlobalSettingManager.h"
#include "frontend/OverlayMessageBroadcaster.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/SampleManager.h"
#include "identifiers/SharedIdentifiers.h"
#include "core/effects/EffectProcessorChain.h"
#include "modules/sampler/EnvelopeFilterBank.h"
#include "modules/sampler/ModulatorSamplerAsyncPurger.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"
#include "modules/sampler/ModulatorSamplerVoice.h"
#include "modules/sampler/MultiMicModulatorSamplerVoice.h"
#include "modules/sampler/SampleMap.h"
#include "modules/sampler/SampleMapObserverLink.h"
#include "modules/sampler/groups/ComplexGroupManager.h"
#include "modules/sampler/groups/GroupedRoundRobinCollector.h"
#include "complexdata/Table.h"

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
juce::StringArray ModulatorSampler::TimestretchOptions::getModeNames()
{
    return { "Disabled", "VoiceStart", "TimeVariant", "TempoSynced" };
}

juce::var ModulatorSampler::TimestretchOptions::toJSON() const
{
    auto* obj = new juce::DynamicObject();
    const auto names = getModeNames();

    obj->setProperty ("Tonality", tonality);
    obj->setProperty ("SkipLatency", skipLatency);
    obj->setProperty ("Mode", juce::isPositiveAndBelow (mode, names.size()) ? names[mode] : juce::String());
    obj->setProperty ("NumQuarters", numQuarters);
    obj->setProperty ("PreferredEngine", preferredEngine);
    return juce::var (obj);
}

void ModulatorSampler::TimestretchOptions::fromJSON (const juce::var& object)
{
    const auto number = [&object] (const char* key)
    {
        const auto v = object.getProperty (key, 0.0);
        const double d = (double) v;
        return std::isfinite (d) ? d : 0.0;
    };

    tonality = juce::jlimit (0.0, 1.0, number ("Tonality"));
    skipLatency = (bool) object.getProperty ("SkipLatency", false);
    mode = getModeNames().indexOf (object.getProperty ("Mode", "Disabled").toString());
    numQuarters = number ("NumQuarters");
    preferredEngine = object.getProperty ("PreferredEngine", juce::String()).toString();
}

juce::ValueTree ModulatorSampler::TimestretchOptions::exportAsValueTree() const
{
    juce::ValueTree v ("TimestretchOptions");
    const auto json = toJSON();

    if (auto* obj = json.getDynamicObject())
        for (const auto& p : obj->getProperties())
            v.setProperty (p.name, p.value, nullptr);

    return v;
}

void ModulatorSampler::TimestretchOptions::restoreFromValueTree (const juce::ValueTree& v)
{
    if (! v.hasType ("TimestretchOptions"))
    {
        *this = TimestretchOptions();
        return;
    }

    auto* obj = new juce::DynamicObject();

    for (int i = 0; i < v.getNumProperties(); ++i)
        obj->setProperty (v.getPropertyName (i), v.getProperty (v.getPropertyName (i)));

    fromJSON (juce::var (obj));
}

bool ModulatorSampler::TimestretchOptions::operator== (const TimestretchOptions& other) const noexcept
{
    return mode == other.mode && tonality == other.tonality && skipLatency == other.skipLatency
        && numQuarters == other.numQuarters && preferredEngine == other.preferredEngine;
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
ModulatorSampler::ModulatorSampler (MainController* mc, const juce::String& id, int numVoices, int initialVoiceAmount)
    : ModulatorSynth (mc, id, numVoices),
      LookupTableProcessor (mc, numCrossfadeTables),
      SampleManager::PreloadTarget (mc->getSampleManager())
{
    preloadScaleFactor.store (mc->getSampleManager().isUsingDiskMode() ? 2 : 1);

    requestedVoiceLimit.store (juce::jmax (2, numVoices));

    // The voices point at the shared buffers from their creation on.
    temporaryVoiceBuffer = std::make_unique<mavo::MavoSampleBuffer> (true, 2, 0);
    temporaryStereoBuffer.setSize (2, 0);
    temporaryStretchBuffer.setSize (2, 0);

    sampleMap = std::make_unique<SampleMap> (this);
    asyncPurger = std::make_unique<AsyncPurger> (*this);

    // Tempo sync is off until options in "TempoSynced" mode switch it on.
    tempoSyncer.setVoiceHandler (&tempoVoiceHandler);
    tempoSyncer.setEnabled (false);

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

    // A state's restore sets its voice amount again (the same amount keeps the voices), so a
    // sampler made for it starts with that many rather than making the chain's count first.
    setVoiceAmount (initialVoiceAmount > 0 ? initialVoiceAmount : numVoices);

    for (int i = 0; i < numCrossfadeTables; ++i)
        if (auto* t = getTable (i))
            t->setYTextConverter (samplerIds::decibelText);

    recomputeVoiceLimit();
}

/** True when the calling thread holds the SampleLock or the lock order lets it take it now:
    the order's own rule for this kind (see LockHelpers), asked without a throw, as the audio
    thread may ask too.
*/
static bool mayTakeSampleLock (const EngineLocks& locks) noexcept
{
    using Type = LockHelpers::Type;

    if (locks.currentThreadHoldsLock (Type::SampleLock))
        return true;

    if (EngineLocks::holdsMessageManagerLockOffMessageThread())
        return false;

    return ! locks.currentThreadHoldsLock (Type::IteratorLock) && ! locks.currentThreadHoldsLock (Type::AudioLock);
}

ModulatorSampler::~ModulatorSampler()
{
    if (tempoSyncRegistered.exchange (false))
    {
        try
        {
            getMainController()->removeTempoListener (&tempoSyncer);
        }
        catch (const LockHelpers::BadLockException&)
        {
            // The registry holds it by weak reference: a dead entry is skipped and pruned.
        }
    }

    // Some plug-in wrappers destroy an instance on a thread of their own that holds the
    // message manager's lock, which the lock order refuses every kind. The sampler then goes
    // without the locks, as the synth's own destructor does: it is about to disappear, and the
    // front end stopped rendering it before. Detached, its voices are deleted without the
    // AudioLock; shutting down, its sounds without the SampleLock.
    if (! mayTakeSampleLock (getMainController()->getEngineLocks()))
        setAttachedToTree (false);

    asyncPurger.reset();
    setSoundCollector (nullptr);
    observerLinks.clear();
    sampleMap.reset();
    shuttingDown.store (true);
    deleteAllSounds();

    // The voices stream through the shared buffers: they go before them.
    deleteAllVoices();
}

//==============================================================================
ComplexGroupManager* ModulatorSampler::getComplexGroupManager() const noexcept
{
    return dynamic_cast<ComplexGroupManager*> (soundCollector.get());
}

ScriptableGroupManager* ModulatorSampler::getScriptableGroupManager() const
{
    return getComplexGroupManager();
}

void ModulatorSampler::setUseComplexGroupManager (bool shouldUse)
{
    if (shouldUse == (getComplexGroupManager() != nullptr))
        return;

    if (! shouldUse)
    {
        installSoundCollector (nullptr);
        return;
    }

    // Built aside, so that the audio thread only ever sees a finished collector.
    auto manager = std::make_unique<ComplexGroupManager> (*this);

    if (getSampleRate() > 0.0 && getLargestBlockSize() > 0)
        manager->prepare ({ getSampleRate(), getLargestBlockSize(), 2, nullptr });

    sampleMap->addListener (manager.get());
    installSoundCollector (std::move (manager));
}

void ModulatorSampler::installSoundCollector (std::unique_ptr<SoundCollectorBase> newCollector)
{
    ScopedAudioLock sl (*this);
    setSoundCollector (newCollector.release());
}

ModulatorSampler::GroupedRoundRobinCollector* ModulatorSampler::getGroupedRoundRobinCollector() const noexcept
{
    return dynamic_cast<GroupedRoundRobinCollector*> (soundCollector.get());
}

void ModulatorSampler::setSortByRRGroup (bool shouldSort)
{
    if (shouldSort == isSortedByRRGroup())
        return;

    // The collector sorts the sounds when it is made, before the audio thread can ask it.
    std::unique_ptr<SoundCollectorBase> collector;

    if (shouldSort)
        collector = std::make_unique<GroupedRoundRobinCollector> (*this);

    installSoundCollector (std::move (collector));
}

void ModulatorSampler::setGroupLayers (const juce::ValueTree& layers, bool fromSampleMap)
{
    if (! layers.isValid())
    {
        if (fromSampleMap && sampleMap->areLayersFromMap())
        {
            setUseComplexGroupManager (false);
            sampleMap->setLayersFromMap (false);
        }

        return;
    }

    setUseComplexGroupManager (true);
    sampleMap->setLayersFromMap (fromSampleMap);

    if (auto* manager = getComplexGroupManager())
    {
        ComplexGroupManager::ScopedUpdateDelayer sud (*manager);
        auto target = manager->getLayersTree();
        target.removeAllChildren (nullptr);

        for (const auto& child : layers)
            target.appendChild (child.createCopy(), nullptr);
    }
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

        case BufferSize:
            bufferSize.store (toInt (newValue));

            callWithVoicesKilled ([] (Processor* p)
            {
                if (auto* s = dynamic_cast<ModulatorSampler*> (p))
                    s->refreshVoiceBufferSizes();

                return SafeFunctionCall::succeeded;
            }, false);
            break;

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
                s->refreshVoiceBufferSizes();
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
            s->refreshVoiceBufferSizes();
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

            // A switched-off position is purged: nothing is loaded for it, and what it held is
            // given back.
            if (numChannels > 1 && ! channelData[(size_t) juce::jlimit (0, maxNumChannels - 1, j)].enabled)
                mic->setPurged (true);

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

    // A thread that the lock order refuses the SampleLock (a host thread that holds the message
    // manager's lock, a thread inside the AudioLock) cannot run a job that adds or removes
    // sounds: the job would be refused halfway through. It goes to the sample-loading thread,
    // which takes the locks in their order, also while no audio runs.
    if (! mayTakeSampleLock (mc->getEngineLocks()))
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
        // Only a sampler that is being destroyed goes on without the lock (see the destructor).
        auto& locks = getMainController()->getEngineLocks();
        LockHelpers::ScopedLock sl (locks, LockHelpers::Type::SampleLock, ! shuttingDown.load() || mayTakeSampleLock (locks));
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
        LockHelpers::ScopedLock sl (locks, LockHelpers::Type::SampleLock, ! shuttingDown.load() || mayTakeSampleLock (locks));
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

//==============================================================================
void ModulatorSampler::setRRGroupAmount (int newGroupAmount)
{
    // The groups a sample can name ("RRGroup" is 1 to 255): a larger amount from a damaged
    // state or a script would only grow the gain list.
    constexpr int maxNumGroups = 255;
    const int amount = juce::jlimit (1, maxNumGroups, newGroupAmount);

    // Ending the notes walks the voices and the gain list is read while rendering: both need
    // the AudioLock. A thread that the lock order refuses it (a host thread that holds the
    // message manager's lock) queues the change behind the pending loading jobs, which may be
    // rebuilding the voices or setting a map's own group amount right now.
    auto& locks = getMainController()->getEngineLocks();

    if (! locks.currentThreadHoldsLock (LockHelpers::Type::AudioLock) && ! mayTakeSampleLock (locks))
    {
        callWithVoicesKilled ([amount] (Processor* p)
        {
            if (auto* s = dynamic_cast<ModulatorSampler*> (p))
                s->setRRGroupAmount (amount);

            return SafeFunctionCall::succeeded;
        }, false);

        return;
    }

    rrGroupAmount.store (amount);

    {
        ScopedAudioLock sl (*this);
        allNotesOff (1, true);

        while (groupGains.size() < amount)
            groupGains.add (1.0f);

        groupGainsActive = false;
    }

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
    int amount = newVoiceAmount;

    if (auto* group = getGroup())
        amount = group->getVoiceAmount();

    if (amount == voiceAmount.load())
        return;

    amount = juce::jlimit (0, stackCapacity, amount);
    voiceAmount.store (amount);

    if (requestedVoiceLimit.load() > amount)
        setAttribute (VoiceLimit, (float) amount, dispatch::dispatchAsync);

    callWithVoicesKilled ([] (Processor* p)
    {
        if (auto* s = dynamic_cast<ModulatorSampler*> (p))
            s->createVoices();

        return SafeFunctionCall::succeeded;
    }, false);
}

void ModulatorSampler::createVoices()
{
    deleteAllVoices();

    {
        ScopedAudioLock sl (*this);

        for (int i = 0; i < voiceAmount.load(); ++i)
        {
            auto* v = numChannels == 1 ? new ModulatorSamplerVoice (this)
                                       : new MultiMicModulatorSamplerVoice (this, numChannels);
            addModulatorSynthVoice (v);

            v->connectToSharedBuffers();
            v->setLoaderBufferSize (bufferSize.load());
            v->setStreamingBufferDataType (temporaryVoiceBuffer->isFloatingPoint());

            if (getSampleRate() > 0.0)
                v->prepareToPlay (getSampleRate(), getLargestBlockSize());

            v->setTimestretchOptions (timestretchOptions);
            v->setNonRealtime (getMainController()->isNonRealtime());
        }
    }

    // The kill fade: a whole number of milliseconds, reaching 0.001 after that time.
    setAttribute (KillFadeTime, (float) (int) getAttribute (KillFadeTime), dispatch::dontDispatch);

    refreshMemoryUsage (false);
    refreshVoiceBufferSizes();
}

void ModulatorSampler::prepareSharedVoiceBuffers (int numSamples)
{
    if (numSamples <= 0)
        return;

    for (auto* b : { &sharedVoiceBuffer, &sharedScratchBuffer })
    {
        if (b->getNumSamples() < numSamples)
        {
            b->setSize (2, numSamples);
            b->clear();
        }
    }

    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* v = getSamplerVoice (i))
            v->referToSharedBuffers (sharedVoiceBuffer, sharedScratchBuffer);
}

void ModulatorSampler::refreshVoiceBufferSizes()
{
    const int size = preloadScaleFactor.load() * bufferSize.load();

    for (int i = 0; i < getNumVoices(); ++i)
    {
        if (auto* v = getSamplerVoice (i))
        {
            v->resetVoice();
            v->setLoaderBufferSize (size);
            v->setPlayFromPurge (playFromPurge.load());
        }
    }
}

ModulatorSamplerVoice* ModulatorSampler::getSamplerVoice (int index) const
{
    return dynamic_cast<ModulatorSamplerVoice*> (getVoiceAt (index));
}

void ModulatorSampler::setNumChannels (int newNumChannels)
{
    const int previousNumChannels = numChannels;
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

    // A voice is made for a channel count: only another count needs new ones (a map loads
    // with the count it already has far more often than with another).
    if (numChannels != previousNumChannels)
    {
        const int previousAmount = voiceAmount.load();
        voiceAmount.store (-1);
        setVoiceAmount (previousAmount);
    }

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

void ModulatorSampler::purgeMicPosition (int micIndex, bool shouldBePurged)
{
    if (! juce::isPositiveAndBelow (micIndex, numChannels))
        return;

    callAfterPendingJobs ([micIndex, shouldBePurged] (Processor* p)
    {
        if (auto* s = dynamic_cast<ModulatorSampler*> (p))
        {
            s->channelData[(size_t) micIndex].enabled = ! shouldBePurged;
            s->asyncPurger->triggerAsyncPurge();
        }

        return SafeFunctionCall::succeeded;
    });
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

    if (! (timestretchOptions == TimestretchOptions()))
        v.appendChild (timestretchOptions.exportAsValueTree(), nullptr);

    auto* self = const_cast<ModulatorSampler*> (this);

    for (int i = 0; i < numCrossfadeTables; ++i)
        if (auto* t = self->getTable (i))
            v.setProperty ("Group" + juce::String (i) + "Table", t->exportData(), nullptr);

    const auto mapTree = sampleMap->getValueTree();
    const bool hasReference = sampleMap->hasPoolEntry();

    // The embedded map is always stored as a "samplemap", the child a restore looks for: a map
    // loaded from a tree of another root type keeps its properties and samples.
    const auto embeddedMap = [&mapTree]
    {
        juce::ValueTree embedded (samplemap);
        embedded.copyPropertiesAndChildrenFrom (mapTree, nullptr);
        return embedded;
    };

    if (hasReference)
    {
        if (sampleMap->hasUnsavedChanges())
            v.appendChild (embeddedMap(), nullptr);
        else
            v.setProperty (SampleMapID, sampleMap->getReference().getReferenceString(), nullptr);
    }
    else if (mapTree.isValid() && mapTree.getNumChildren() > 0)
    {
        v.appendChild (embeddedMap(), nullptr);
    }
    else if (sampleMap->hasUnsavedChanges())
    {
        v.appendChild (embeddedMap(), nullptr);
    }
    else
    {
        v.setProperty (SampleMapID, juce::String(), nullptr);
    }

    // Layers that did not come with the map are part of the sampler's state.
    if (auto* manager = getComplexGroupManager(); manager != nullptr && ! sampleMap->areLayersFromMap()
                                                   && manager->getLayersTree().getNumChildren() > 0)
        v.appendChild (manager->getLayersTree().createCopy(), nullptr);

    return v;
}

int ModulatorSampler::getStoredVoiceAmount (const juce::ValueTree& state)
{
    const auto& id = samplerIds::attributeIds[VoiceAmount - PreloadSize];
    return state.hasProperty (id) ? (int) state.getProperty (id) : -1;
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

    if (const auto layers = v.getChildWithName (GroupManagerIds::Layers); layers.isValid())
    {
        // After the map's job, so that a legato layer finds the map's sounds.
        const auto copy = layers.createCopy();

        callWithVoicesKilled ([copy] (Processor* p)
        {
            if (auto* s = dynamic_cast<ModulatorSampler*> (p))
                s->setGroupLayers (copy, false);

            return SafeFunctionCall::succeeded;
        }, false);
    }

    {
        TimestretchOptions restored;
        restored.restoreFromValueTree (v.getChildWithName ("TimestretchOptions"));

        if (! (restored == timestretchOptions))
            setTimestretchOptions (restored);
    }

    setInternalAttribute (CrossfadeGroups, read (CrossfadeGroups, false));
    setInternalAttribute (RRGroupAmount, read (RRGroupAmount, false));

    for (int i = 0; i < numCrossfadeTables; ++i)
        if (auto* t = getTable (i))
            t->restoreData (v.getProperty ("Group" + juce::String (i) + "Table", juce::String()).toString());

    ModulatorSynth::restoreFromValueTree (v);
}

//==============================================================================
void ModulatorSampler::suspendStateChanged (bool shouldBeSuspended)
{
    if (sampleMap != nullptr)
        sampleMap->getNotifier().suspendStateChanged (shouldBeSuspended);
}

void ModulatorSampler::nonRealtimeModeChanged (bool isNonRealtime)
{
    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* v = getSamplerVoice (i))
            v->setNonRealtime (isNonRealtime);
}

void ModulatorSampler::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    ModulatorSynth::prepareToPlay (newSampleRate, samplesPerBlock);

    if (auto* manager = getComplexGroupManager(); manager != nullptr && newSampleRate > 0.0 && samplesPerBlock > 0)
    {
        manager->prepare ({ newSampleRate, samplesPerBlock, 2, nullptr });

        // Cross-fade layers on "GlobalMod" read the tree's first global modulator container.
        if (auto* container = GlobalModulatorContainer::findFirst (getMainController()->getMainSynthChain()))
            if (manager->getGlobalModulatorSource() != &container->getGroupFadeSource())
                manager->setGlobalModulatorSource (&container->getGroupFadeSource());
    }

    if (newSampleRate != -1.0 && samplesPerBlock > 0 && samplesPerBlock != lastPreparedBlockSize)
    {
        lastPreparedBlockSize = samplesPerBlock;

        {
            ScopedAudioLock sl (*this);
            refreshMemoryUsage (false);
        }

        if (getEnvelopeFilters() != nullptr)
            createEnvelopeFilters();
    }
    else if (auto* bank = getEnvelopeFilters(); bank != nullptr && newSampleRate > 0.0 && bank->getSampleRate() != newSampleRate)
    {
        createEnvelopeFilters();
    }
}

void ModulatorSampler::createEnvelopeFilters()
{
    auto bank = std::make_unique<EnvelopeFilterBank>();

    if (getSampleRate() > 0.0)
        bank->prepare (getSampleRate(), juce::jmax (1, getLargestBlockSize()), 2);

    {
        // No block renders while the bank changes hands.
        ScopedAudioLock sl (*this);
        envelopeFilters.store (bank.get());
        std::swap (ownedEnvelopeFilters, bank);
    }

    // The old bank (now in `bank`) goes here, outside the lock: no block can reach it.
}

void ModulatorSampler::renderWithModulators (juce::AudioBuffer<float>& outputAudio, KobuEventBuffer& inputEvents)
{
    if (purged.load())
        return;

    if (timestretchMode.load() == TimestretchOptions::TimeVariant)
    {
        for (auto* v : activeVoices)
            static_cast<ModulatorSamplerVoice*> (v)->setTimestretchRatio (getCurrentTimestretchRatio (v->getVoiceIndex()));
    }

    ModulatorSynth::renderWithModulators (outputAudio, inputEvents);

    if (numGroupSnapshots > 0)
    {
        const auto& last = groupSnapshots[numGroupSnapshots - 1];
        currentSelection.groupMask = last.groupMask;
        currentSelection.allGroups = last.allGroups;
        currentSelection.groupCount = last.groupCount;
        currentSelection.currentGroup = last.currentGroup;
        numGroupSnapshots = 0;
    }
}

bool ModulatorSampler::canRenderVoicesAcrossEvents() const
{
    if (groupGainsActive || isCrossfadeGroupsEnabled() || getComplexGroupManager() != nullptr)
        return false;

    if (auto* pitch = getPitchChain(); pitch != nullptr && ! pitch->isBypassed() && pitch->hasActiveModulators().load())
        return false;

    return ModulatorSynth::canRenderVoicesAcrossEvents();
}

void ModulatorSampler::preKobuEventCallback (const KobuEvent& e)
{
    if (soundCollector != nullptr)
        soundCollector->eventNotification (e);

    if (e.isNoteOn() && soundCollector == nullptr)
    {
        if (useRoundRobin.load())
        {
            auto next = (uint8_t) (currentSelection.currentGroup + 1);

            if ((int) next > rrGroupAmount.load())
                next = 1;

            currentSelection.currentGroup = next;
        }
        else
        {
            for (int i = 0; i < numGroupSnapshots; ++i)
            {
                const auto& snapshot = groupSnapshots[i];

                if (snapshot.eventId == e.getEventId())
                {
                    currentSelection.groupMask = snapshot.groupMask;
                    currentSelection.allGroups = snapshot.allGroups;
                    currentSelection.groupCount = snapshot.groupCount;
                    currentSelection.currentGroup = snapshot.currentGroup;
                    break;
                }
            }
        }
    }

    if (e.isNoteOnOrOff())
    {
        // A key transposed out of the MIDI range has no entry.
        const int key = e.getNoteNumber() + e.getTransposeAmount();

        if (juce::isPositiveAndBelow (key, 128))
            noteVelocities[key] = (uint8_t) (e.isNoteOn() ? juce::jlimit (0, 127, e.getVelocity()) : 0);

        sendSampleListChange();

        if (e.isNoteOff() && oneShotEnabled.load())
            return;
    }

    ModulatorSynth::preKobuEventCallback (e);
}

int ModulatorSampler::getNoteVelocity (int noteNumber) const noexcept
{
    return juce::isPositiveAndBelow (noteNumber, 128) ? (int) noteVelocities[noteNumber] : 0;
}

void ModulatorSampler::clearNoteVelocity (int noteNumber) noexcept
{
    if (juce::isPositiveAndBelow (noteNumber, 128))
        noteVelocities[noteNumber] = 0;
}

bool ModulatorSampler::soundCanBePlayed (ModulatorSynthSound* sound, int midiChannel, int midiNoteNumber, float velocity)
{
    if (! ModulatorSynth::soundCanBePlayed (sound, midiChannel, midiNoteNumber, velocity))
        return false;

    auto* s = dynamic_cast<ModulatorSamplerSound*> (sound);

    if (s == nullptr)
        return false;

    const auto group = s->getBitmask();

    if (! currentSelection.allGroups)
    {
        if (group > 63 || (currentSelection.groupMask & ((std::uint64_t) 1 << group)) == 0)
            return false;
    }
    else if (! crossfadeGroups.load() && group != (std::uint64_t) currentSelection.currentGroup)
    {
        return false;
    }

    if (playFromPurge.load())
        return true;

    for (int i = 0; i < s->getNumMultiMicSamples(); ++i)
        if (auto* mic = s->getReferenceToSound (i); mic != nullptr && ! mic->isPurged() && mic->getPreloadBuffer().getNumSamples() > 0)
            return true;

    return false;
}

void ModulatorSampler::killRetriggeredVoice (ModulatorSynthVoice* voice)
{
    switch (repeatMode.load())
    {
        case KillVoice:     voice->killVoice(); break;
        case ReleaseVoice:  voice->stopNote (1.0f, true); break;
        case KeepVoice:     break;

        case KillOlderVoices:
        default:
            for (auto* v : activeVoices)
                if (v != voice && v->isActive() && v->getCurrentlyPlayingNote() == voice->getCurrentlyPlayingNote()
                    && v->getStartTime() < voice->getStartTime())
                    v->killVoice();
            break;
    }
}

void ModulatorSampler::prepareVoiceStart (int voiceIndex, const KobuEvent& e)
{
    ModulatorSynth::prepareVoiceStart (voiceIndex, e);

    auto* v = getSamplerVoice (voiceIndex);

    if (v == nullptr)
        return;

    if (sampleStartChain != nullptr && ! sampleStartChain->isBypassed() && sampleStartChain->hasActiveModulators().load())
        v->setSampleStartModValue (sampleStartChain->getVoiceStartValueOfLastStart (voiceIndex));
    else
        v->setSampleStartModValue (-(float) e.getStartOffset());

    // "TempoSynced" voices work out their sound's tempo first, when they start (the sound is
    // theirs only then).
    const int mode = timestretchMode.load();

    if (mode == TimestretchOptions::VoiceStart || mode == TimestretchOptions::TimeVariant)
        v->setTimestretchRatio (getCurrentTimestretchRatio (voiceIndex));
}

namespace samplerHooks
{
    /** Whether the voice's sound jumps to a release start when the note ends. */
    inline bool usesReleaseStart (ModulatorSynthVoice* v) noexcept
    {
        auto* sv = dynamic_cast<ModulatorSamplerVoice*> (v);
        auto* sound = sv != nullptr ? sv->getCurrentSamplerSound() : nullptr;
        auto* first = sound != nullptr ? sound->getReferenceToSound (0) : nullptr;
        return first != nullptr && first->isReleaseStartActive();
    }
} // namespace samplerHooks

void ModulatorSampler::noteOff (const KobuEvent& e)
{
    // A release trigger of the group manager fades the voices of this note itself.
    if (auto* manager = getComplexGroupManager(); manager != nullptr && manager->isNoteOffConsumed (e))
        return;

    if (oneShotEnabled.load())
        return;

    if (anyReleaseStart.load())
    {
        for (auto* v : activeVoices)
        {
            if (v->getCurrentEvent().getEventId() != e.getEventId() || v->isSustainPedalDown() || v->isSostenutoPedalDown())
                continue;

            if (samplerHooks::usesReleaseStart (v))
                static_cast<ModulatorSamplerVoice*> (v)->triggerReleaseStart();
        }
    }

    ModulatorSynth::noteOff (e);
}

void ModulatorSampler::handleSustainPedal (int midiChannel, bool isDown)
{
    ModulatorSynth::handleSustainPedal (midiChannel, isDown);

    if (isDown || ! anyReleaseStart.load())
        return;

    for (auto* v : activeVoices)
        if (v->isPlayingChannel (midiChannel) && ! v->isKeyDown() && ! v->isSostenutoPedalDown() && samplerHooks::usesReleaseStart (v))
            static_cast<ModulatorSamplerVoice*> (v)->triggerReleaseStart();
}

void ModulatorSampler::setMultiGroupState (const int* values128, int numGroups, int eventId)
{
    if (eventId != -1)
    {
        const int n = numGroupSnapshots;
        GroupSelection snapshot;
        snapshot.eventId = (uint16_t) eventId;
        groupSnapshots[juce::jlimit (0, maxGroupSnapshots - 1, n)] = snapshot;
        numGroupSnapshots = juce::jmin (n, maxGroupSnapshots - 2) + 1;

        const auto& taken = groupSnapshots[numGroupSnapshots - 1];
        currentSelection.groupMask = taken.groupMask;
        currentSelection.allGroups = taken.allGroups;
        currentSelection.groupCount = taken.groupCount;
        currentSelection.currentGroup = taken.currentGroup;
    }

    for (int i = 0; i < 64; ++i)
    {
        const auto bit = (std::uint64_t) 1 << i;

        if (values128[i] != -1)
            currentSelection.groupMask |= bit;
        else
            currentSelection.groupMask &= ~bit;

        currentSelection.allGroups = currentSelection.groupMask == 0;
    }

    currentSelection.groupCount = (uint8_t) juce::jlimit (0, 255, numGroups);
}

//==============================================================================
void ModulatorSampler::setTimestretchOptions (const TimestretchOptions& newOptions)
{
    timestretchOptions.mode = newOptions.mode;
    timestretchOptions.tonality = newOptions.tonality;
    timestretchOptions.skipLatency = newOptions.skipLatency;
    timestretchOptions.numQuarters = newOptions.numQuarters;
    timestretchOptions.preferredEngine = newOptions.preferredEngine;

    callWithVoicesKilled ([] (Processor* p)
    {
        if (auto* s = dynamic_cast<ModulatorSampler*> (p))
            s->applyTimestretchOptions();

        return SafeFunctionCall::succeeded;
    }, true);
}

void ModulatorSampler::applyTimestretchOptions()
{
    const bool synced = timestretchOptions.mode == TimestretchOptions::TempoSynced;

    timestretchMode.store (timestretchOptions.mode);
    tempoSyncer.setEnabled (synced);

    if (synced)
    {
        tempoVoiceHandler.setEnabled (true);

        if (! tempoSyncRegistered.exchange (true))
            getMainController()->addTempoListener (&tempoSyncer);
    }
    else
    {
        tempoVoiceHandler.setEnabled (false);
        tempoVoiceHandler.setVoiceIndex (-1);
        tempoVoiceHandler.clearAllVoicesThread();

        if (tempoSyncRegistered.exchange (false))
            getMainController()->removeTempoListener (&tempoSyncer);
    }

    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* v = getSamplerVoice (i))
            v->setTimestretchOptions (timestretchOptions);
}

double ModulatorSampler::getCurrentTimestretchRatio (int voiceIndex) noexcept
{
    const brel::Types::PolyHandler::ScopedVoiceSetter voice (tempoVoiceHandler, voiceIndex);
    return tempoSyncer.getRatio (timestretchRatio.load());
}

double ModulatorSampler::updateTempoSyncSource (int voiceIndex, ModulatorSamplerSound& sound) noexcept
{
    const brel::Types::PolyHandler::ScopedVoiceSetter voice (tempoVoiceHandler, voiceIndex);
    auto* first = sound.getReferenceToSound (0);

    // Only a rate that preloading found already: the audio thread never opens the file.
    const double rate = first != nullptr ? first->getKnownSampleRate() : -1.0;
    const double length = first != nullptr ? (double) first->getSampleLength() : 0.0;
    const double quarters = sound.getNumQuarters() != 0.0 ? sound.getNumQuarters() : timestretchOptions.numQuarters;

    return tempoSyncer.setSourceForCurrentVoice (rate > 0.0 ? length : 0.0, rate, quarters);
}

void ModulatorSampler::setTimestretchRatio (double newRatio) noexcept
{
    timestretchRatio.store (std::isfinite (newRatio) ? juce::jlimit (StreamingSamplerVoice::minStretchRatio,
                                                                     StreamingSamplerVoice::maxStretchRatio, newRatio)
                                                     : 1.0);
}

} // namespace kobu
