/*
 * Plays samples on top of ModulatorSynth: settings arrive as indexed attributes, and each note is
 * matched to a group of sounds before it reaches a voice. For a note-on, preKobuEventCallback
 * leaves the group choice in currentSelection, soundCanBePlayed tests sounds against it, and
 * prepareVoiceStart gives the voice its start offset and stretch ratio. A single soundCollector
 * slot may take over that choice, so installing one collector replaces the other. Settings shared
 * between threads are mostly atomics, while changes that reach into voices, sounds or the
 * collector run with the voices killed or under the AudioLock.
 */
#include "modules/sampler/ModulatorSampler.h"

#include "modules/sampler/ModulatorSamplerHelpers.h"
#include "core/modules/ProcessorHelpers.h"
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

//==============================================================================
ModulatorSampler::SoundIterator::SoundIterator (const ModulatorSampler& s)
    : sampler (s),
      state (s.soundLock.enterReadUnlessWriting())
{
}

ModulatorSampler::SoundIterator::~SoundIterator()
{
    // Only the counted state is paired with exitRead. Leaving in another state would take away a
    // reader that this iterator never added.
    if (state == ReadWriteSpinLock::ReadState::counted)
        sampler.soundLock.exitRead();
}

// Continues after the sound returned last, so one iterator walks the list once. A null result
// means either the end of the list or that iteration was not allowed, and the caller can't tell
// the two apart. The pointer returned carries no reference of its own.
ModulatorSamplerSound* ModulatorSampler::SoundIterator::getNextSound()
{
    if (! canIterate())
        return nullptr;

    while (index < sampler.getNumSounds())
    {
        // The index moves on before the cast is tested, so a sound of another type is skipped and
        // the loop still comes to its end.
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

    // The request never starts below two: numVoices of 1 gives 2, and 16 stays 16.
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

    // The chains are fetched by position below, as 2 and 3, so the order of these two declarations
    // matters, and so does the number of chains declared before them. Swapping them would exchange
    // sample start and group fade without any error.
    modChains.addDeclaration (this, "Sample Start", ModulatorChainList::Kind::VoiceStartOnly, Modulation::Gain);
    modChains.addDeclaration (this, "Group Fade", ModulatorChainList::Kind::Normal, Modulation::Gain);
    finaliseModChains();

    sampleStartChain = modChains.getChain (2);
    crossFadeChain = modChains.getChain (3);
    sampleStartChain->setColour (juce::Colour (0xff5e8127));
    crossFadeChain->setColour (juce::Colour (0xff884b29));

    setInternalAttribute (Gain, 1.0f);

    for (const auto& attributeId : samplerIds::attributeIds)
        addAttributeIds ({ attributeId });

    for (const auto& stateId : samplerIds::editorStateIds)
        addEditorStateId (stateId);

    setEditorState (juce::Identifier ("MapPanelShown"), true);
    setEditorState (juce::Identifier ("BigSampleMap"), true);

    // Zero stands for a key that is not held, the same value a note-off writes later.
    std::fill (std::begin (noteVelocities), std::end (noteVelocities), (uint8_t) 0);

    // A state's restore sets its voice amount again (the same amount keeps the voices), so a
    // sampler made for it starts with that many rather than making the chain's count first.
    setVoiceAmount (initialVoiceAmount > 0 ? initialVoiceAmount : numVoices);

    // A table that does not exist is passed over, so the constructor does not rely on each index
    // having one.
    for (int i = 0; i < numCrossfadeTables; ++i)
        if (auto* t = getTable (i))
            t->setYTextConverter (samplerIds::decibelText);

    recomputeVoiceLimit();
}

// Takes things down from the outside in: first the tempo callbacks, then the helpers that refer to
// this sampler, then the sounds and last the voices.
ModulatorSampler::~ModulatorSampler()
{
    // The exchange tests and clears the flag in one step, so the listener is removed only if
    // applyTimestretchOptions had added it.
    if (tempoSyncRegistered.exchange (false))
        getMainController()->removeTempoListener (&tempoSyncer);

    // Some plug-in wrappers destroy an instance on a thread of their own that holds the
    // message manager's lock, which the lock order refuses every kind. The sampler then goes
    // without the locks, as the synth's own destructor does: it is about to disappear, and the
    // front end stopped rendering it before. Detached, its voices are deleted without the
    // AudioLock; shutting down, its sounds without the SampleLock.
    if (! ModulatorSamplerHelpers::mayTakeSampleLock (getMainController()->getEngineLocks()))
        setAttachedToTree (false);

    // The purger holds a reference to this sampler, so it goes while the sounds and the sample map
    // still exist.
    asyncPurger.reset();
    // The collector may be a listener of the sample map (setUseComplexGroupManager adds it there),
    // so it is dropped while the map is still alive.
    setSoundCollector (nullptr);
    observerLinks.clear();
    sampleMap.reset();
    // Must be set before deleteAllSounds runs, since that call looks at it to decide about the
    // lock.
    shuttingDown.store (true);
    deleteAllSounds();

    // The voices stream through the shared buffers: they go before them.
    deleteAllVoices();
}

//==============================================================================
ComplexGroupManager* ModulatorSampler::getComplexGroupManager() const noexcept
{
    // Null covers both an empty slot and a collector of another type, so callers can use this as
    // the test for whether complex groups are in use.
    return dynamic_cast<ComplexGroupManager*> (soundCollector.get());
}

ScriptableGroupManager* ModulatorSampler::getScriptableGroupManager() const
{
    return getComplexGroupManager();
}

// Does nothing when the wanted state is already there, so an existing manager keeps its layers if
// this is called again with true. Switching on replaces whatever other collector was in the slot.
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

    // A sampler that has no rate or block size yet leaves the manager unprepared. prepareToPlay
    // then sees that its specs differ and prepares it.
    if (getSampleRate() > 0.0 && getLargestBlockSize() > 0)
        manager->prepare ({ getSampleRate(), getLargestBlockSize(), getMatrix().getNumSourceChannels(), nullptr });

    sampleMap->addListener (manager.get());
    installSoundCollector (std::move (manager));
}

// The lock keeps a block from rendering while the slot changes. release() gives up ownership here,
// so from then on the collector belongs to the slot and must not be deleted by the caller.
void ModulatorSampler::installSoundCollector (std::unique_ptr<SoundCollectorBase> newCollector)
{
    ScopedAudioLock sl (*this);
    setSoundCollector (newCollector.release());
}

ModulatorSampler::GroupedRoundRobinCollector* ModulatorSampler::getGroupedRoundRobinCollector() const noexcept
{
    return dynamic_cast<GroupedRoundRobinCollector*> (soundCollector.get());
}

// Uses the same slot as the complex group manager, so switching sorting on removes a manager, and
// switching it off leaves the slot empty.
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

// Replaces all layers with the children of the given tree. One refused layer does not stop the
// others: if two out of five are refused, three are made and the result fails with two lines of
// text. An invalid tree counts as success.
juce::Result ModulatorSampler::setGroupLayers (const juce::ValueTree& layers, bool fromSampleMap)
{
    if (! layers.isValid())
    {
        // A sample map without layers switches the group manager off, so layers of the previous
        // map do not linger. An invalid tree from elsewhere changes nothing.
        if (fromSampleMap)
        {
            setUseComplexGroupManager (false);
            sampleMap->setLayersFromMap (false);
        }

        return juce::Result::ok();
    }

    // Comes before the lookup below, which would otherwise find no manager and drop the layers.
    setUseComplexGroupManager (true);
    sampleMap->setLayersFromMap (fromSampleMap);

    juce::StringArray refusals;

    if (auto* manager = getComplexGroupManager())
    {
        // Lives until the end of this block, so clearing the old layers and adding the new ones
        // falls within one delayed update.
        ComplexGroupManager::ScopedUpdateDelayer sud (*manager);
        auto target = manager->getLayersTree();
        target.removeAllChildren (nullptr);

        // Each child is asked on its own: a refused layer stays a child of the tree (a later
        // change of its properties retries it) and the next ones are still made.
        for (const auto& child : layers)
        {
            // A ValueTree node can have only one parent. Adding the child itself would pull it out
            // of the tree this loop is walking, so a copy is added.
            const auto r = manager->addLayer (child.createCopy());

            if (r.failed())
                refusals.add ("layer " + ComplexGroupManager::getLayerId (child).toString() + ": " + r.getErrorMessage());
        }
    }

    for (const auto& text : refusals)
        getMainController()->getConsoleHandler().addConsoleMessage (getId() + ": " + text, MainController::CodeHandler::Error, this);

    return refusals.isEmpty() ? juce::Result::ok() : juce::Result::fail (refusals.joinIntoString ("\n"));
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
        // VoiceLimit is the one base parameter answered here, from the stored request instead of
        // the base class.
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
        // Two flags share one number: 2 for lazy loading, 1 for a plain purge, 0 for neither. Lazy
        // loading is tested first, so it wins when both are set. The value reports the request,
        // not the purged flag that stops rendering.
        case Purged:                return playFromPurge.load() ? 2.0f : (purgeRequested.load() ? 1.0f : 0.0f);
        case Reversed:              return reversed.load() ? 1.0f : 0.0f;
        case UseStaticMatrix:       return useStaticMatrix.load() ? 1.0f : 0.0f;
        // The order is held as a number of filter stages and reported as 6 per stage, so 3 stages
        // read back as 18. The setter divides by the same 6.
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
    const auto toInt = &ProcessorHelpers::attributeToInt;

    switch (index)
    {
        case PreloadSize:           setPreloadSizeAsync (toInt (newValue)); break;

        case BufferSize:
            // Stored before the job is queued, because the lambda captures nothing and can only
            // read what the sampler holds when it runs.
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
        // A number beyond the known modes becomes the last one and a negative number the first, so
        // killRetriggeredVoice gets a value within the enum.
        case SamplerRepeatMode:     repeatMode.store (juce::jlimit (0, (int) numRepeatModes - 1, toInt (newValue))); break;
        case PitchTracking:         pitchTrackingEnabled.store (newValue > 0.5f); break;
        case OneShot:               oneShotEnabled.store (newValue > 0.5f); break;
        case CrossfadeGroups:       crossfadeGroups.store (newValue > 0.5f); recomputeVoiceLimit(); break;
        // NaN and infinity become 0, and the rest is limited before rounding so that the result
        // fits an int: 1e20 becomes 10 and 0.6 becomes 1.
        case Purged:                setPurgedInternal (juce::roundToInt (std::isfinite (newValue) ? juce::jlimit (-10.0f, 10.0f, newValue) : 0.0f)); break;
        case Reversed:
        {
            const bool shouldBeReversed = newValue > 0.5f;

            // Stored at once, so that a change back made before the job has run is a change
            // too; the job gives the sounds the setting of the moment it runs.
            if (shouldBeReversed != reversed.exchange (shouldBeReversed))
            {
                callWithVoicesKilled ([] (Processor* p)
                {
                    if (auto* s = dynamic_cast<ModulatorSampler*> (p))
                    {
                        // Read when the job runs, not when it was queued. After two quick changes
                        // both jobs apply the latest setting.
                        const bool state = s->reversed.load();

                        // Reversing waits for a writer of the list instead of skipping sounds.
                        ReadWriteSpinLock::ScopedReadLock sl (s->soundLock);

                        for (int i = 0; i < s->getNumSounds(); ++i)
                            if (auto* sound = s->getSamplerSound (i))
                                sound->setReversed (state);

                        // Comes after the loop, so that the memory figures are worked out from
                        // sounds that already have their new direction.
                        s->refreshMemoryUsage (false);
                    }

                    return SafeFunctionCall::succeeded;
                }, true);
            }

            break;
        }

        case UseStaticMatrix:       useStaticMatrix.store (newValue > 0.5f); break;
        case LowPassEnvelopeOrder:
        {
            // One stage per 6 (dB per octave), to the nearest stage: 3.5 is one stage.
            const double stages = std::isfinite (newValue) ? std::round ((double) juce::jlimit (0.0f, 1.0e6f, newValue) / 6.0) : 0.0;
            // Halves round up: 9 / 6 is 1.5, which is stored as 2 and read back as 12. Negative,
            // NaN and infinite values end as 0 stages.
            lowPassOrder.store ((int) stages);
            break;
        }
        default:                    break;
    }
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
    // The cast lets both overloads share one switch. The lookup itself changes nothing.
    return const_cast<ModulatorSampler*> (this)->getChildProcessor (index);
}

// Counts each voice once per enabled mic channel, so 5 voices with 3 enabled channels give 15. The
// result can exceed the number of voices and must not be used as a bound for indexing them.
int ModulatorSampler::getNumActiveVoices() const
{
    // A purged sampler returns from renderWithModulators before any voice is rendered, so it
    // reports none.
    if (purged.load())
        return 0;

    int numEnabled = 0;

    for (int i = 0; i < numChannels; ++i)
        numEnabled += channelData[(size_t) i].enabled ? 1 : 0;

    return ModulatorSynth::getNumActiveVoices() * numEnabled;
}

//==============================================================================
float ModulatorSampler::getGroupGain (int groupIndex) const
{
    // Gives unity gain when gains are not in use or the index is outside the array, so the caller
    // can multiply without asking first. The range test stands before the lookup and guards it.
    return groupGainsActive && juce::isPositiveAndBelow (groupIndex, groupGains.size()) ? groupGains[groupIndex] : 1.0f;
}

int ModulatorSampler::getRRGroupsForMessage (int noteNumber, int velocity) const
{
    // Both numbers index rrMap directly, so anything outside 0 to 127 is answered with 0 instead
    // of being looked up.
    if (! juce::isPositiveAndBelow (noteNumber, 128) || ! juce::isPositiveAndBelow (velocity, 128))
        return 0;

    return rrMap[(size_t) noteNumber][(size_t) velocity];
}

//==============================================================================
void ModulatorSampler::suspendStateChanged (bool shouldBeSuspended)
{
    // The map is made partway through the constructor and reset in the destructor. A call outside
    // that span finds none.
    if (sampleMap != nullptr)
        sampleMap->getNotifier().suspendStateChanged (shouldBeSuspended);
}

void ModulatorSampler::nonRealtimeModeChanged (bool isNonRealtime)
{
    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* v = getSamplerVoice (i))
            v->setNonRealtime (isNonRealtime);
}

// Can be called repeatedly with the same values: each part compares the new rate or block size
// with what it used last and does its work only on a difference.
void ModulatorSampler::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    ModulatorSynth::prepareToPlay (newSampleRate, samplesPerBlock);

    if (auto* manager = getComplexGroupManager(); manager != nullptr && newSampleRate > 0.0 && samplesPerBlock > 0)
    {
        // Prepared again only when the block size, the rate or the matrix's source channels
        // changed (a new rate at the same block size must reach the layers too, or their fades
        // run at the old control rate).
        const auto& specs = manager->getProcessSpecs();
        const int numChannels = getMatrix().getNumSourceChannels();

        if (specs.blockSize != samplesPerBlock || specs.sampleRate != newSampleRate || specs.numChannels != numChannels)
            manager->prepare ({ newSampleRate, samplesPerBlock, numChannels, nullptr });

        // Cross-fade layers on "GlobalMod" read the tree's first global modulator container.
        if (auto* container = findFirstGlobalModulatorContainer<GlobalModulatorContainer> (getMainController()->getMainSynthChain()))
            if (manager->getGlobalModulatorSource() != &container->getGroupFadeSource())
                manager->setGlobalModulatorSource (&container->getGroupFadeSource());
    }

    // A new block size refreshes the memory figures and rebuilds the filters. If only the rate
    // changes, say from 44100 to 48000 at 512 samples, the branch below rebuilds just the filters.
    if (newSampleRate != -1.0 && samplesPerBlock > 0 && samplesPerBlock != lastPreparedBlockSize)
    {
        lastPreparedBlockSize = samplesPerBlock;

        {
            // The inner scope gives the lock back before createEnvelopeFilters, which builds its
            // bank unlocked and takes the lock itself for the exchange.
            ScopedAudioLock sl (*this);
            refreshMemoryUsage (false);
        }

        // Only renews a bank that is already there; preparing a sampler that uses no envelope
        // filters does not create one.
        if (getEnvelopeFilters() != nullptr)
            createEnvelopeFilters();
    }
    else if (auto* bank = getEnvelopeFilters(); bank != nullptr && newSampleRate > 0.0 && bank->getSampleRate() != newSampleRate)
    {
        createEnvelopeFilters();
    }
}

// Builds and prepares the new bank first, so the lock is held only for exchanging two pointers and
// not for the allocation.
void ModulatorSampler::createEnvelopeFilters()
{
    auto bank = std::make_unique<EnvelopeFilterBank>();

    // Without a sample rate the bank is installed unprepared, and prepareToPlay replaces it with a
    // prepared one once the rate is known.
    if (getSampleRate() > 0.0)
        bank->prepare (getSampleRate(), juce::jmax (1, getLargestBlockSize()), 2);

    {
        // No block renders while the bank changes hands.
        ScopedAudioLock sl (*this);
        // envelopeFilters is the pointer others read and ownedEnvelopeFilters is what keeps the
        // bank alive. Both change under the same lock, so the published pointer does not refer to
        // a bank that has lost its owner.
        envelopeFilters.store (bank.get());
        std::swap (ownedEnvelopeFilters, bank);
    }

    // The old bank (now in `bank`) goes here, outside the lock: no block can reach it.
}

void ModulatorSampler::renderWithModulators (juce::AudioBuffer<float>& outputAudio, KobuEventBuffer& inputEvents)
{
    // Returns without touching the output or the events, so nothing below, including the group
    // snapshots, is processed while purged.
    if (purged.load())
        return;

    // Only this mode follows ratio changes during a note, once per block. In VoiceStart mode a
    // voice keeps the ratio it got in prepareVoiceStart.
    if (timestretchMode.load() == TimestretchOptions::TimeVariant)
    {
        for (auto* v : activeVoices)
            static_cast<ModulatorSamplerVoice*> (v)->setTimestretchRatio (getCurrentTimestretchRatio (v->getVoiceIndex()));
    }

    ModulatorSynth::renderWithModulators (outputAudio, inputEvents);

    if (numGroupSnapshots > 0)
    {
        // Snapshots last for one block. The latest is carried over, so after snapshots for groups
        // 2 and 5 the next block starts from group 5. This must come after rendering, as
        // preKobuEventCallback copies earlier choices into currentSelection.
        ModulatorSamplerHelpers::copyGroupChoice (groupSnapshots[numGroupSnapshots - 1], currentSelection);
        numGroupSnapshots = 0;
    }
}

// Can only add refusals: when none of the conditions here applies, the base class still decides.
bool ModulatorSampler::canRenderVoicesAcrossEvents() const
{
    if (groupGainsActive || isCrossfadeGroupsEnabled() || getComplexGroupManager() != nullptr)
        return false;

    // A pitch chain counts only if it is there, not bypassed and has an active modulator, so an
    // idle chain does not stand in the way.
    if (auto* pitch = getPitchChain(); pitch != nullptr && ! pitch->isBypassed() && pitch->hasActiveModulators().load())
        return false;

    return ModulatorSynth::canRenderVoicesAcrossEvents();
}

void ModulatorSampler::preKobuEventCallback (const KobuEvent& e)
{
    // The collector hears about each event that gets here, not just notes, and before anything
    // else is done with it. When there is one, the group choice below is skipped.
    if (soundCollector != nullptr)
        soundCollector->eventNotification (e);

    if (e.isNoteOn() && soundCollector == nullptr)
    {
        if (useRoundRobin.load())
        {
            auto next = (uint8_t) (currentSelection.currentGroup + 1);

            // Groups count from 1, so with three groups the sequence is 1, 2, 3, 1. Lowering the
            // group amount while playing also leads back to 1 on the next note.
            if ((int) next > rrGroupAmount.load())
                next = 1;

            currentSelection.currentGroup = next;
        }
        else
        {
            // With round robin off, a choice may have been recorded for this very event, so notes
            // within one block can play different groups. If no event ID matches, the previous
            // selection stays.
            for (int i = 0; i < numGroupSnapshots; ++i)
            {
                const auto& snapshot = groupSnapshots[i];

                if (snapshot.eventId == e.getEventId())
                {
                    ModulatorSamplerHelpers::copyGroupChoice (snapshot, currentSelection);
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

        // A one-shot note-off ends here, after the collector and the velocity table have been told
        // of it, so the key shows as released while the sample plays on.
        if (e.isNoteOff() && oneShotEnabled.load())
            return;
    }

    ModulatorSynth::preKobuEventCallback (e);
}

// Returns 0 for a released key as well as for a number outside the MIDI range.
int ModulatorSampler::getNoteVelocity (int noteNumber) const noexcept
{
    return juce::isPositiveAndBelow (noteNumber, 128) ? (int) noteVelocities[noteNumber] : 0;
}

void ModulatorSampler::clearNoteVelocity (int noteNumber) noexcept
{
    if (juce::isPositiveAndBelow (noteNumber, 128))
        noteVelocities[noteNumber] = 0;
}

// Narrows down in steps: the base class checks, then the type, then the group, then whether there
// is audio in memory. A sound has to pass all of them.
bool ModulatorSampler::soundCanBePlayed (ModulatorSynthSound* sound, int midiChannel, int midiNoteNumber, float velocity)
{
    if (! ModulatorSynth::soundCanBePlayed (sound, midiChannel, midiNoteNumber, velocity))
        return false;

    auto* s = dynamic_cast<ModulatorSamplerSound*> (sound);

    if (s == nullptr)
        return false;

    // Used as a group number despite the getter's name: it is the shift count below and is
    // compared with currentGroup.
    const auto group = s->getBitmask();

    if (! currentSelection.allGroups)
    {
        // Numbers above 63 are refused before the shift, as shifting a 64-bit value by 64 or more
        // is undefined. A mask of binary 1010 lets groups 1 and 3 through.
        if (group > 63 || (currentSelection.groupMask & ((std::uint64_t) 1 << group)) == 0)
            return false;
    }
    else if (! crossfadeGroups.load() && group != (std::uint64_t) currentSelection.currentGroup)
    {
        // Without a mask only the current group plays. With crossfading on, this branch is not
        // taken and sounds of all groups pass.
        return false;
    }

    // In lazy loading a sample may have no preload buffer until it is first triggered. The test
    // below would then keep it from ever starting.
    if (playFromPurge.load())
        return true;

    // One loaded mic position is enough: a sound with three positions, two of them purged, can
    // still be played.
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
            // Only voices on the same note with an earlier start are killed. With start times 100,
            // 200 and 200, passing one of the later two kills the first and keeps the other, so
            // voices started together survive as layers. This case also handles any mode without a
            // case of its own.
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

    // Without active modulation the event's start offset goes through the same setter with its
    // sign turned, so an offset of 480 arrives as -480. A modulation value is passed as it is and
    // replaces the event's offset.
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
        // Each link may be missing: another voice type, no sound, or a sound without samples. All
        // of these answer false. Only the first mic sample is asked, and it speaks for the whole
        // sound.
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

    // One-shot voices play to their end, so the note-off must not get to the base class from here
    // either.
    if (oneShotEnabled.load())
        return;

    // Spares note-offs the walk through the voices when no sound uses a release start.
    if (anyReleaseStart.load())
    {
        for (auto* v : activeVoices)
        {
            // Voices are matched by event ID, so the same key played twice releases only its own
            // voices. A voice held by a pedal is left alone, and handleSustainPedal triggers it
            // when the sustain pedal goes up.
            if (v->getCurrentEvent().getEventId() != e.getEventId() || v->isSustainPedalDown() || v->isSostenutoPedalDown())
                continue;

            // Triggered before the base class handles the note-off. The static_cast relies on
            // usesReleaseStart, which is true only for a ModulatorSamplerVoice.
            if (samplerHooks::usesReleaseStart (v))
                static_cast<ModulatorSamplerVoice*> (v)->triggerReleaseStart();
        }
    }

    ModulatorSynth::noteOff (e);
}

void ModulatorSampler::handleSustainPedal (int midiChannel, bool isDown)
{
    // The base class goes first, so the voices have taken in the new pedal position before the
    // loop below asks for their state.
    ModulatorSynth::handleSustainPedal (midiChannel, isDown);

    if (isDown || ! anyReleaseStart.load())
        return;

    // Picks up the voices that noteOff skipped because of the pedal. If the key is still down or
    // the sostenuto pedal holds the voice, the note has not ended and its release start must wait.
    for (auto* v : activeVoices)
        if (v->isPlayingChannel (midiChannel) && ! v->isKeyDown() && ! v->isSostenutoPedalDown() && samplerHooks::usesReleaseStart (v))
            static_cast<ModulatorSamplerVoice*> (v)->triggerReleaseStart();
}

//==============================================================================
void ModulatorSampler::setTimestretchOptions (const TimestretchOptions& newOptions)
{
    // Only stores the options. The tempo syncer, the atomic mode and the voices get them in
    // applyTimestretchOptions, once the voices are killed, so a sounding voice does not have its
    // mode changed.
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
        // Marked once the handler tracks voices: a handler that is off names voice 0 only.
        tempoVoiceHandler.setEnabled (true);
        tempoSyncer.markChanged();

        // Registers only on the change from off to on. Setting another tonality while already
        // synced comes through here again without adding a second listener.
        if (! tempoSyncRegistered.exchange (true))
            getMainController()->addTempoListener (&tempoSyncer);
    }
    else
    {
        // Undoes the branch above: the handler stops tracking voices, its voice index and thread
        // are cleared, and the listener is removed if it had been registered.
        tempoVoiceHandler.setEnabled (false);
        tempoVoiceHandler.setVoiceIndex (-1);
        tempoVoiceHandler.clearAllVoicesThread();

        if (tempoSyncRegistered.exchange (false))
            getMainController()->removeTempoListener (&tempoSyncer);
    }

    // Goes through all voices, not just active ones, because the idle ones are reused for later
    // notes and need the same options.
    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* v = getSamplerVoice (i))
            v->setTimestretchOptions (timestretchOptions);
}

double ModulatorSampler::getCurrentTimestretchRatio (int voiceIndex) noexcept
{
    // The tempo syncer keeps its data per voice and finds the voice through the handler. The
    // setter must therefore stay in scope until getRatio has returned.
    const brel::Types::PolyHandler::ScopedVoiceSetter voice (tempoVoiceHandler, voiceIndex);
    return tempoSyncer.getRatio (timestretchRatio.load());
}

// Tells the tempo syncer about the sound the given voice is about to play and returns the ratio
// that follows. prepareVoiceStart leaves this mode out, because the voice does not have its sound
// yet at that point.
double ModulatorSampler::updateTempoSyncSource (int voiceIndex, ModulatorSamplerSound& sound) noexcept
{
    const brel::Types::PolyHandler::ScopedVoiceSetter voice (tempoVoiceHandler, voiceIndex);
    auto* first = sound.getReferenceToSound (0);

    // Only a rate that preloading found already: the audio thread never opens the file.
    const double rate = first != nullptr ? first->getKnownSampleRate() : -1.0;
    const double length = first != nullptr ? (double) first->getSampleLength() : 0.0;
    // A sound's own number of quarters comes first, and 0 means it has none: with 0 in the sound
    // and 4 in the options, 4 is used.
    const double quarters = sound.getNumQuarters() != 0.0 ? sound.getNumQuarters() : timestretchOptions.numQuarters;

    // If the rate is not known, the length is passed as 0 as well, so the syncer is not given a
    // length without a rate to measure it by.
    return tempoSyncer.setSourceForCurrentVoice (rate > 0.0 ? length : 0.0, rate, quarters);
}

void ModulatorSampler::setTimestretchRatio (double newRatio) noexcept
{
    // NaN and infinity become the neutral ratio 1.0, since clamping would not reliably catch a
    // NaN. The value is only stored: voices read it at their next start or, in TimeVariant mode,
    // with the next block.
    timestretchRatio.store (std::isfinite (newRatio) ? juce::jlimit (StreamingSamplerVoice::minStretchRatio,
                                                                     StreamingSamplerVoice::maxStretchRatio, newRatio)
                                                     : 1.0);
}

} // namespace kobu
