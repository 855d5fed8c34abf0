#include "modules/sampler/ModulatorSampler.h"

#include "frontend/OverlayMessageBroadcaster.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/SampleManager.h"
#include "modules/sampler/ModulatorSamplerAsyncPurger.h"
#include "modules/sampler/MultiMicModulatorSamplerVoice.h"

#include <limits>

/*  Purging the samples and the preload buffers: sizes, loading them and the pending refresh. */

namespace kobu
{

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
        purgeRequested.store (value != 1);

    purgeAllSamples (value == 1, true);
}

void ModulatorSampler::purgeAllSamples (bool shouldBePurged, bool asynchronous)
{
    // Compared with the state asked for last: a job that waits for the voices to be killed
    // must not make a change back, asked for meanwhile, look like no change.
    if (shouldBePurged == purgeRequested.exchange (shouldBePurged))
        return;

    getMainController()->getDebugLogger().logMessage ((shouldBePurged ? "**Purging samples** from " : "**Unpurging samples** from ") + getId());

    // The render and the sounds take the state asked for last when this runs (the voices
    // are killed by then: a render stopped before would leave them sounding).
    const auto apply = [] (ModulatorSampler& s)
    {
        const bool state = s.purgeRequested.load();
        s.purged.store (state);
        SoundIterator it (s);

        while (auto* sound = it.getNextSound())
            sound->setPurged (state);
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

    // While the sample manager skips preloading (a preset loads, or the instance is being
    // created and its samples are not checked yet) the refresh waits for preloadEverything().
    if (getMainController()->getSampleManager().isPreloadPending())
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

            manager.setPreloadProgress ((double) index++ / total);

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
        const auto message = "Error at preloading sample " + mic.getNameForMessages() + ": " + e.errorDescription;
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

} // namespace kobu
