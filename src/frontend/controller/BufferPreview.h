#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include "frontend/controller/BufferPreviewListener.h"

#include <atomic>
#include <functional>

namespace kobu
{

class MainController;

/** A buffer that the audio callback plays on top of the output (a sample preview), with the
    listeners that follow it. A base of the main controller.

    The preview's state and its listener list are changed under the controller's audio lock;
    the audio callback mixes the preview into each block through mixPreview().
*/
class BufferPreview
{
public:
    /** The controller is only stored here; it is used once the preview is started. */
    explicit BufferPreview (MainController& owner);
    virtual ~BufferPreview();

    /** Starts playing a copy of the buffer, recorded at the sample rate. The function is kept
        with the preview until the preview is stopped or replaced; nothing calls it yet.

        A buffer of more than 400,000 samples is copied here and swapped in later on the
        sample-loading thread, with the voices stopped; while no audio runs (none has run yet,
        or the host has stopped calling) there is no voice to stop, and it starts at once here.
    */
    void setBufferToPlay (const juce::AudioBuffer<float>& buffer, double sampleRate,
                          std::function<void (int)> previewCallback = {});

    /** Fades the preview out (or tells the listeners at once when no fade can run). */
    void stopBufferToPlay();

    bool isPreviewPlaying() const noexcept                          { return previewPosition.load() != -1.0; }

    /** The position of the preview in samples of its buffer, -1 while none plays. */
    double getPreviewPosition() const noexcept                      { return previewPosition.load(); }

    void addPreviewListener (BufferPreviewListener* l);
    void removePreviewListener (BufferPreviewListener* l);

protected:
    /** Adds the next samples of the preview to the block, resampled to the processing rate,
        and ends the preview (telling the listeners) when it has played or faded out. Audio
        thread, under the audio lock.
    */
    void mixPreview (juce::AudioBuffer<float>& view, int numSamples) noexcept;

private:
    /** Swaps the copy in as the preview (the copy is left holding the previous preview, to be
        freed by the caller outside the audio lock) and tells the listeners on this thread.
    */
    void startPreview (juce::AudioBuffer<float>& copy, double sampleRate, std::function<void (int)> callback);

    MainController& mc;

    juce::AudioBuffer<float> previewBuffer;
    std::atomic<double> previewPosition { -1.0 };
    double previewSpeed = 1.0;
    float previewFadeGain = 1.0f;
    bool previewFadingOut = false;
    juce::Array<juce::WeakReference<BufferPreviewListener>> previewListeners;
    std::function<void (int)> previewCallback;

    JUCE_DECLARE_NON_COPYABLE (BufferPreview)
};

} // namespace kobu
