/*
 * Plays a buffer on top of the output: a caller's copy is swapped in, and the audio callback adds
 * it to each block until it ends or has faded out. The position doubles as the state, with -1
 * meaning that nothing plays. Starting, stopping and the listener list take the audio lock, which
 * mixPreview() expects to be held already. Stopping a running preview only sets a flag;
 * mixPreview() then runs the fade and reports the end.
 */
#include "frontend/controller/BufferPreview.h"

#include "frontend/controller/MainController.h"
#include "update/threading/ScopedEngineLock.h"

namespace kobu
{

BufferPreview::BufferPreview (MainController& owner)
    : mc (owner)
{
}

BufferPreview::~BufferPreview() = default;

//==============================================================================
void BufferPreview::mixPreview (juce::AudioBuffer<float>& view, int numSamples) noexcept
{
    auto position = previewPosition.load();

    if (position == -1.0)
        return;

    const auto length = previewBuffer.getNumSamples();
    const auto numChannels = juce::jmin (previewBuffer.getNumChannels(), view.getNumChannels());

    for (int s = 0; s < numSamples && position < (double) length; ++s)
    {
        // Linear interpolation between two neighbours: position 10.25 gives 0.75 of sample 10 plus
        // 0.25 of sample 11. At the last sample j stays on i, so nothing is read past the end.
        const auto i = (int) position;
        const auto fraction = (float) (position - (double) i);
        const auto j = juce::jmin (i + 1, length - 1);

        for (int c = 0; c < numChannels; ++c)
        {
            const auto* source = previewBuffer.getReadPointer (c);
            view.getWritePointer (c)[s] += source[i] * (1.0f - fraction) + source[j] * fraction;
        }

        position += previewSpeed;
    }

    bool finished = position >= (double) length;

    if (previewFadingOut)
    {
        // Each block ramps down to three quarters of the gain before it, so the fade's length
        // depends on the block size. From 1.0 the gain falls below 0.001 in the 25th block.
        const auto newGain = juce::jmax (0.0f, previewFadeGain * 0.75f);

        for (int c = 0; c < view.getNumChannels(); ++c)
            view.applyGainRamp (c, 0, numSamples, previewFadeGain, newGain);

        previewFadeGain = newGain;
        finished = finished || newGain <= 0.001f;
    }

    if (! finished)
    {
        previewPosition.store (position);
        return;
    }

    // The storage is kept: freeing it is no work for the audio thread.
    previewBuffer.setSize (previewBuffer.getNumChannels(), 0, false, false, true);
    // Stored before the listeners are told, so isPreviewPlaying() already returns false inside
    // their callbacks.
    previewPosition.store (-1.0);

    for (auto& ref : previewListeners)
        if (auto* l = ref.get())
            l->previewStateChanged (false, previewBuffer);
}

void BufferPreview::setBufferToPlay (const juce::AudioBuffer<float>& buffer, double sampleRate, std::function<void (int)> callback)
{
    const auto onLoadingThread = mc.getEngineLocks().classifyCurrentThread() == TargetThread::SampleLoadingThread;

    if (buffer.getNumSamples() > 400000 && ! onLoadingThread)
    {
        // Long buffers are swapped in on the sample-loading thread with the voices stopped.
        // While no audio runs, the kill-state handler runs the task at once on this thread, so
        // the task starts the copy itself: asking here again would hand it over again, without
        // end.
        auto copy = std::make_shared<juce::AudioBuffer<float>> (buffer);

        // The task shares ownership of the copy, which keeps it alive after this call returns. On
        // the loading thread startPreview() leaves the previous preview in it, to be freed with
        // the task.
        mc.getKillStateHandler().deferToThread (mc.getMainSynthChain(), [this, copy, sampleRate, callback] (Processor*)
        {
            startPreview (*copy, sampleRate, callback);
            return SafeFunctionCall::succeeded;
        }, TargetThread::SampleLoadingThread);

        return;
    }

    juce::AudioBuffer<float> copy (buffer);
    startPreview (copy, sampleRate, std::move (callback));
}

void BufferPreview::startPreview (juce::AudioBuffer<float>& copy, double sampleRate, std::function<void (int)> callback)
{
    juce::Array<juce::WeakReference<BufferPreviewListener>> listeners;

    {
        ScopedEngineLock sl (mc.getEngineLocks(), LockHelpers::Type::AudioLock);

        // Under the lock the buffers and functions are only swapped. The old function ends up in
        // the parameter and is destroyed after the lock is released.
        std::swap (previewBuffer, copy);
        std::swap (previewCallback, callback);
        previewPosition.store (0.0);

        // Source samples per output sample: a 44,100 Hz buffer in a 48,000 Hz engine advances by
        // about 0.919. Without a processing rate the previous speed stays.
        if (mc.getProcessingSampleRate() > 0.0)
            previewSpeed = sampleRate / mc.getProcessingSampleRate();

        // Cancels a fade that an earlier stop began, so the new preview starts at full gain.
        previewFadingOut = false;
        previewFadeGain = 1.0f;
        // Copied so that the listeners can be called without the audio lock.
        listeners = previewListeners;
    }

    for (auto& ref : listeners)
        if (auto* l = ref.get())
            l->previewStateChanged (true, previewBuffer);
}

void BufferPreview::stopBufferToPlay()
{
    if (previewPosition.load() == -1.0)
        return;

    bool tellListeners = false;
    juce::Array<juce::WeakReference<BufferPreviewListener>> listeners;

    // The preview's function goes after the lock is released.
    std::function<void (int)> droppedCallback;

    {
        ScopedEngineLock sl (mc.getEngineLocks(), LockHelpers::Type::AudioLock);
        std::swap (droppedCallback, previewCallback);

        // Checked again under the lock, because the audio callback may have ended the preview
        // since the first look. A stop during a running fade leaves the fade alone and tells the
        // listeners right away.
        if (previewPosition.load() != -1.0 && ! previewFadingOut)
        {
            previewFadeGain = 1.0f;
            previewFadingOut = true;
        }
        else
        {
            tellListeners = true;
            listeners = previewListeners;
        }
    }

    if (tellListeners)
        for (auto& ref : listeners)
            if (auto* l = ref.get())
                l->previewStateChanged (false, previewBuffer);
}

void BufferPreview::addPreviewListener (BufferPreviewListener* l)
{
    if (l == nullptr)
        return;

    ScopedEngineLock sl (mc.getEngineLocks(), LockHelpers::Type::AudioLock);
    previewListeners.addIfNotAlreadyThere (l);
}

void BufferPreview::removePreviewListener (BufferPreviewListener* l)
{
    ScopedEngineLock sl (mc.getEngineLocks(), LockHelpers::Type::AudioLock);

    // Walks backwards so that a removal does not shift entries still to be visited. Entries of
    // deleted listeners go too.
    for (int i = previewListeners.size(); --i >= 0;)
    {
        auto* existing = previewListeners.getReference (i).get();

        if (existing == nullptr || existing == l)
            previewListeners.remove (i);
    }
}

} // namespace kobu
