/*
 * Carries a request to switch microphone positions through to the sounds. The update on the
 * message thread either hands applyChannelPurges() to the sampler as a job with the voices killed
 * or, while sample jobs are pending, starts a timer that asks for the update again.
 */
#include "modules/sampler/ModulatorSamplerAsyncPurger.h"

#include "frontend/controller/MainController.h"

namespace kobu
{

ModulatorSampler::AsyncPurger::AsyncPurger (ModulatorSampler& owner)
    : sampler (owner)
{
}

ModulatorSampler::AsyncPurger::~AsyncPurger()
{
    // The timer goes first, as its callback would trigger a new update.
    stopTimer();
    cancelPendingUpdate();
}

void ModulatorSampler::AsyncPurger::handleAsyncUpdate()
{
    if (sampler.getMainController()->getSampleManager().hasPendingFunction (&sampler))
    {
        startTimer (100);
        return;
    }

    // The purge flags are read while voices render: they change only with the voices killed.
    sampler.callWithVoicesKilled ([] (Processor* p)
    {
        if (auto* s = dynamic_cast<ModulatorSampler*> (p))
            applyChannelPurges (*s);

        return SafeFunctionCall::succeeded;
    }, true);
}

void ModulatorSampler::AsyncPurger::timerCallback()
{
    stopTimer();
    triggerAsyncUpdate();
}

void ModulatorSampler::AsyncPurger::applyChannelPurges (ModulatorSampler& s)
{
    {
        // The iterator has its own block: it is gone before the preload refresh below walks the
        // sounds with another one.
        SoundIterator it (s);

        while (auto* sound = it.getNextSound())
        {
            if (sound->isPurged())
                continue;

            for (int j = 0; j < sound->getNumMultiMicSamples() && ! sound->isPurged(); ++j)
            {
                const bool enabled = s.getChannelData (j).enabled;
                sound->getPurgedChannels().setBit (j, ! enabled);

                if (auto* mic = sound->getReferenceToSound (j))
                    mic->setPurged (! enabled);
            }
        }
    }

    s.refreshPreloadSizesOrMarkPending();
}

} // namespace kobu
