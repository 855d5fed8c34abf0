#include "scripting/api/engine/EnginePreviewHandler.h"

#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "scripting/processors/VariantBuffer.h"

namespace kobu::ScriptingApi
{

namespace
{
    PooledUIUpdater* previewUpdaterOf (ProcessorWithScriptingContent* p) noexcept
    {
        auto* mc = ProcessorWithScriptingContent::getMainControllerOf (p);
        return mc != nullptr ? mc->getGlobalUIUpdater() : nullptr;
    }

    /** Frees a job that is no longer current on the message thread, where its timer ticks
        and where a report of it may be under way further up the stack.
    */
    template <typename JobType>
    void previewRetireLater (std::unique_ptr<JobType> job)
    {
        if (job == nullptr)
            return;

        job->retire();

        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            juce::MessageManager::callAsync ([j = std::shared_ptr<JobType> (std::move (job))] {});
    }
} // namespace

//==============================================================================
Engine::PreviewHandler::Job::Job (ProcessorWithScriptingContent* processor, const juce::var& buffers,
                                  const juce::var& stateFunction, double rate)
    : ControlledObject (ProcessorWithScriptingContent::getMainControllerOf (processor)),
      SimpleTimer (previewUpdaterOf (processor), false),
      bufferValue (buffers),
      stateCallback (processor, nullptr, stateFunction, 2),
      sampleRate (rate)
{
    stateCallback.holdFunctionStrongly();

    juce::Array<juce::var> given;

    if (auto* list = buffers.getArray())
        given = *list;
    else
        given.add (buffers);

    // One or two buffers of one length; anything else gives no channel.
    if (given.isEmpty() || given.size() > 2)
        return;

    float* found[2] = { nullptr, nullptr };
    int length = -1;

    for (int c = 0; c < given.size(); ++c)
    {
        auto* b = dynamic_cast<juce::VariantBuffer*> (given.getReference (c).getObject());

        if (b == nullptr || b->size() <= 0 || (length >= 0 && b->size() != length))
            return;

        length = b->size();
        found[c] = b->getBuffer().getWritePointer (0);
    }

    numSamples = length;
    channels[0] = found[0];
    channels[1] = found[1] != nullptr ? found[1] : found[0];
    numChannels = 2;
}

Engine::PreviewHandler::Job::~Job()
{
    stop();
}

void Engine::PreviewHandler::Job::startPlaying()
{
    if (auto* mc = getMainController())
    {
        // The controller copies the samples; the buffer only refers to the script's.
        const juce::AudioBuffer<float> audio (channels, numChannels, numSamples);
        mc->setBufferToPlay (audio, sampleRate, {});
    }

    start();
}

void Engine::PreviewHandler::Job::retire()
{
    retired.store (true);
    stop();
}

void Engine::PreviewHandler::Job::report (bool isPlaying, double progress)
{
    if (retired.load())
        return;

    lastIsPlaying = isPlaying;
    lastProgress = progress;

    if (stateCallback.isValid() && stateCallback.getEngine() != nullptr)
    {
        const juce::var args[] = { isPlaying, progress };
        stateCallback.call (args, 2);
    }

    if (! isPlaying)
        stop();
}

void Engine::PreviewHandler::Job::timerCallback()
{
    auto* mc = getMainController();

    if (mc == nullptr || numSamples <= 0)
        return;

    if (retired.load())
        return;

    const auto position = mc->getPreviewPosition();

    // The preview has ended: the handler's asynchronous update reports that.
    if (position < 0.0)
        return;

    report (true, juce::jlimit (0.0, 1.0, (double) (int) position / (double) numSamples));
}

//==============================================================================
Engine::PreviewHandler::PreviewHandler (ProcessorWithScriptingContent* p)
    : ControlledObject (ProcessorWithScriptingContent::getMainControllerOf (p)),
      processor (p)
{
    if (auto* mc = getMainController())
        mc->addPreviewListener (this);
}

Engine::PreviewHandler::~PreviewHandler()
{
    if (auto* mc = getMainController())
    {
        mc->stopBufferToPlay();
        mc->removePreviewListener (this);
    }

    std::unique_ptr<Job> job;

    {
        const juce::ScopedLock sl (jobLock);
        std::swap (job, currentJob);
    }

    previewRetireLater (std::move (job));
    cancelPendingUpdate();
}

void Engine::PreviewHandler::play (const juce::var& buffers, const juce::var& stateFunction, double sampleRate)
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return;

    if (sampleRate <= 0.0)
        if (auto* chain = mc->getMainSynthChain())
            sampleRate = chain->getSampleRate();

    mc->stopBufferToPlay();

    auto job = std::make_unique<Job> (processor, buffers, stateFunction, sampleRate);

    if (! job->hasAudio())
        return;

    job->startPlaying();

    {
        const juce::ScopedLock sl (jobLock);
        std::swap (job, currentJob);
    }

    // The replaced job gets no report of its own any more.
    previewRetireLater (std::move (job));
}

void Engine::PreviewHandler::previewStateChanged (bool isPlaying, const juce::AudioBuffer<float>&)
{
    if (! isPlaying)
        triggerAsyncUpdate();
}

void Engine::PreviewHandler::handleAsyncUpdate()
{
    auto* mc = getMainController();

    // A stop that a newer preview has replaced already ends nothing: only a job whose
    // preview has really ended is told so.
    if (mc == nullptr || mc->isPreviewPlaying())
        return;

    Job* job = nullptr;

    {
        const juce::ScopedLock sl (jobLock);
        job = currentJob.get();
    }

    // Jobs are freed only later on this thread (see previewRetireLater()), so the job lives
    // through the report even when the script replaces it meanwhile.
    if (job != nullptr)
        job->report (false, 1.0);
}

} // namespace kobu::ScriptingApi
