#pragma once

#include "complexdata/SimpleRingBuffer.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

namespace vantra::analyse::Helpers
{

/** The property object of a spectrum display: the ring holds (1 + overlap) frames of
    "BufferLength" samples of one channel, and every read of it is turned into the smoothed
    magnitude spectrum of those frames (in the first frame-length samples of channel 0).

    Properties: "BufferLength" (1024 ... 32768 samples per frame), "WindowType" (by name),
    "Overlap" (0 ... 0.875), "DecibelRange" ([min, max]), "UsePeakDecay", "UseDecibelScale",
    "YGamma" (0.1 ... 32), "Decay" (0 ... 0.99999), "UseLogarithmicFreqAxis".

    The transform runs on the thread that reads the ring (the display's); its window and
    magnitude buffers are sized there, on the first read and whenever the frame size changes
    (which clears the magnitudes).
*/
class FFT : public kobu::SimpleRingBuffer::PropertyObject
{
public:
    static constexpr int propertyType = 3001;
    static constexpr int defaultFFTSize = 8192;
    static constexpr int minFFTSize = 1024;
    static constexpr int maxFFTSize = 32768;
    static constexpr float maxOverlap = 0.875f;

    explicit FFT (kobu::SimpleRingBuffer* buffer, kobu::SimpleRingBuffer::WriterBase* writer = nullptr);
    ~FFT() override;

    int getClassIndex() const override                  { return propertyType; }

    /** "BufferLength": the frame size within 1024 ... 32768, as ring length (times 1 + overlap).
        "NumChannels": always 1.
    */
    bool validateInt (const juce::Identifier& id, int& value) const override;

    /** What the updates of a spectrum's ring are for. */
    static constexpr const char* updaterLabel = "Process FFT buffer";

    /** Labels the ring's updates (the ring is fitted to the limits by setPropertyObject()). */
    void initialiseRingBuffer (kobu::SimpleRingBuffer& ring) override;

    juce::var getProperty (const juce::Identifier& id) const override;
    void setProperty (const juce::Identifier& id, const juce::var& value) override;

    /** Replaces the start of channel 0 by the magnitude spectrum, accumulated over the frames
        of the buffer (one frame every overlap * frame size samples) with the decay. The ring
        calls it after each read while the ring is shared.
    */
    void transformReadBuffer (juce::AudioSampleBuffer& b) override;

    /** The transform runs only while the ring is shared. */
    bool transformsOnlyWhileShared() const override     { return true; }

    /** The number of samples of a frame in a buffer of that many samples. */
    int getFrameSize (int numSamples) const noexcept;

    /** The frame of the ring's length (the last one asked for while there is no ring). */
    int getCurrentFrameSize() const noexcept;

    /** The decay a frame applies to the accumulated magnitudes (faster with overlap, as more
        frames pass in the same time).
    */
    float getEffectiveDecay() const noexcept;

    int windowType = 4;
    bool useLogarithmicFreqAxis = true;
    bool useDecibelScale = true;
    float decibelMin = -100.0f;
    float decibelMax = 0.0f;
    float yGamma = 1.0f;
    float decay = 0.7f;
    float overlap = 0.0f;
    int fftSize = defaultFFTSize;
    bool usePeakDecay = false;

private:
    void resizeRing();

    juce::AudioSampleBuffer window, magnitudes, work;
    bool magnitudesCleared = false;
    std::unique_ptr<juce::dsp::FFT> transform;

    JUCE_DECLARE_NON_COPYABLE (FFT)
};

} // namespace vantra::analyse::Helpers
