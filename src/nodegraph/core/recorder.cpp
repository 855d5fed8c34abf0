#include "nodegraph/core/recorder.h"

#include <cmath>
#include <new>

namespace vantra::core
{

recorder::~recorder()
{
    updater = nullptr;
}

void recorder::prepare (PrepareSpecs newSpecs)
{
    specs = newSpecs;

    if (updater != nullptr)
        updater->resizeFlag.store (true);
}

void recorder::setExternalData (const brel::ExternalData& d, int slotIndex)
{
    if (updater == nullptr && d.obj != nullptr)
        if (auto* u = d.obj->getPooledUpdater())
            updater = std::make_unique<InternalUpdater> (*this, u);

    if (auto* target = dynamic_cast<kobu::MultiChannelAudioBuffer*> (d.obj))
        target->setExcludedProviderIds ({ "SampleMap", "SFZ" });

    data::base::setExternalData (d, slotIndex);
}

void recorder::setState (double v) noexcept
{
    const int newState = v > 0.5 ? (int) State::Recording : (int) State::Idle;

    if (newState != state.load())
    {
        state.store (newState);
        writePosition.store (0);
    }
}

void recorder::setRecordingLength (double ms) noexcept
{
    // A length that is no number, or negative, records nothing.
    if (! (ms > 0.0) || ! std::isfinite (ms))
        ms = 0.0;

    if (ms != recordingLength.load())
    {
        recordingLength.store (ms);

        if (updater != nullptr)
            updater->resizeFlag.store (true);
    }
}

void recorder::handleTimerTick()
{
    if (updater == nullptr)
        return;

    if (updater->resizeFlag.exchange (false))
    {
        const auto wanted = recordingLength.load() / 1000.0 * specs.sampleRate;

        if (wanted != (double) recordBuffer.getNumSamples() && specs.numChannels > 0 && wanted >= 0.0)
        {
            try
            {
                juce::AudioSampleBuffer next (specs.numChannels, (int) wanted);
                next.clear();

                {
                    kobu::ReadWriteSpinLock::ScopedWriteLock sl (bufferLock);
                    std::swap (next, recordBuffer);
                    writePosition.store (0);
                }

                // The previous buffer is freed here, outside the lock.
            }
            catch (const std::bad_alloc&)
            {
                // No memory for the new length: the old buffer stays in use.
            }
        }
    }

    if (updater->finishedFlag.exchange (false))
    {
        kobu::ReadWriteSpinLock::ScopedReadLock sl (bufferLock);

        if (auto* target = dynamic_cast<kobu::MultiChannelAudioBuffer*> (externalData.obj))
        {
            target->setFromAudioBuffer (recordBuffer, specs.sampleRate, {});

            // The recording has no loop: a loop of the file it replaces would mark (and reach
            // past) samples that are not there any more.
            if (! target->getLoopRange().isEmpty())
                target->setLoopRange ({});
        }

        state.store ((int) State::Idle);
    }
}

} // namespace vantra::core
