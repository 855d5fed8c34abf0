#include "modules/sampler/ModulatorSampler.h"

#include "modules/sampler/ModulatorSamplerHelpers.h"
#include "frontend/controller/MainController.h"
#include "identifiers/SamplerIds.h"
#include "modules/sampler/ModulatorSamplerAsyncPurger.h"
#include "modules/sampler/ModulatorSamplerVoice.h"
#include "modules/sampler/groups/GroupedRoundRobinCollector.h"
#include "modules/sampler/MultiMicModulatorSamplerVoice.h"

/*  The voices and their groups: round-robin groups, the voice amount and limit, the channels and the round-robin map. */

namespace kobu
{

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

    if (! locks.currentThreadHoldsLock (LockHelpers::Type::AudioLock) && ! ModulatorSamplerHelpers::mayTakeSampleLock (locks))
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

        // A collector sorts the sounds into as many groups as there were: it sorts them again
        // for the new amount, or the groups beyond the old one would never play.
        if (auto* collector = getGroupedRoundRobinCollector())
            collector->triggerAsyncUpdate();
    }

    recomputeVoiceLimit();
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

    // A map with fewer microphones switches the others off, and one with more brings back
    // those that only a smaller map had switched off: a position that the user turned off
    // himself keeps its state.
    for (int i = 0; i < maxNumChannels; ++i)
    {
        auto& c = channelData[(size_t) i];
        const auto bit = (uint8_t) (1u << i);
        c.suffix = {};

        if (i >= numChannels)
        {
            if (c.enabled)
                positionsOffForCount |= bit;

            c.enabled = false;
        }
        else if ((positionsOffForCount & bit) != 0)
        {
            c.enabled = true;
            positionsOffForCount &= (uint8_t) ~bit;
        }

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
            auto& enabled = s->channelData[(size_t) micIndex].enabled;

            // The purge job kills every playing voice: a position that already has the asked
            // state (a script that sets it again on every preset load) starts none.
            if (enabled != ! shouldBePurged)
            {
                enabled = ! shouldBePurged;
                s->asyncPurger->triggerAsyncPurge();
            }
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

} // namespace kobu
