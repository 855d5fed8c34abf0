/*
 * Turns what is read from a ring buffer into a smoothed magnitude spectrum and keeps the ring's
 * length in step with frame size and overlap. Property changes enter through setProperty(), which
 * updates the fields and, for the frame length or the overlap, resizes the ring.
 * transformReadBuffer() takes no frame size from those fields: it derives it from the length of
 * the buffer it gets, so ring length and overlap have to agree. Window, magnitudes and transform
 * are built there on demand, and the magnitudes carry over from one read to the next.
 */
#include "complexdata/FFT.h"

#include "complexdata/FFTHelpers.h"
#include "complexdata/RingBufferPropertyObjectRegistry.h"

#include <cmath>

namespace vantra::analyse::Helpers
{

namespace
{
    const juce::Identifier BufferLength ("BufferLength");
    const juce::Identifier NumChannels ("NumChannels");
    const juce::Identifier WindowType ("WindowType");
    const juce::Identifier Overlap ("Overlap");
    const juce::Identifier DecibelRange ("DecibelRange");
    const juce::Identifier UsePeakDecay ("UsePeakDecay");
    const juce::Identifier UseDecibelScale ("UseDecibelScale");
    const juce::Identifier YGamma ("YGamma");
    const juce::Identifier Decay ("Decay");
    const juce::Identifier UseLogarithmicFreqAxis ("UseLogarithmicFreqAxis");

    /** Rounds to the nearest integer, halves to even. */
    int roundEven (double x) noexcept         { return (int) std::nearbyint (x); }
} // namespace

FFT::FFT (kobu::SimpleRingBuffer* buffer, kobu::SimpleRingBuffer::WriterBase* writer)
    : PropertyObject (buffer, writer)
{
    // Stored as they read: "BufferLength" is the frame of the ring's length (8192 without a
    // ring or with an empty one), which an empty ring takes when the object is installed.
    for (const auto& id : { BufferLength, WindowType, Overlap, DecibelRange, UsePeakDecay,
                            UseDecibelScale, YGamma, Decay, UseLogarithmicFreqAxis })
        storeProperty (id, getProperty (id));
}

FFT::~FFT() = default;

// Lists this kind with the ring buffers' registry while the program starts; src/CMakeLists.txt
// names the global so that the linker keeps this file (see RingBufferPropertyObjectRegistry).
extern "C" const bool kobuRingBufferKindFFT;
// The extern declaration above is needed because a const at namespace scope otherwise has internal
// linkage and could not be named from outside.
const bool kobuRingBufferKindFFT = kobu::RingBufferPropertyObjectRegistry::add (FFT::propertyType,
    [] (kobu::SimpleRingBuffer* ring, kobu::SimpleRingBuffer::WriterBase* writer) { return new FFT (ring, writer); });

int FFT::getFrameSize (int numSamples) const noexcept
{
    // Inverse of the length computed in resizeRing(): 12288 samples at overlap 0.5 give 12288 /
    // 1.5 = 8192.
    return roundEven ((double) numSamples / (1.0 + (double) overlap));
}

float FFT::getEffectiveDecay() const noexcept
{
    // Overlap moves the factor closer to 1, as each frame then stands for less new time: decay 0.7
    // at overlap 0.5 gives 1 - 0.3 * 0.5 = 0.85, and two such frames give 0.72, about the decay of
    // one frame without overlap.
    return overlap != 0.0f ? 1.0f - (1.0f - decay) * (1.0f - overlap) : decay;
}

bool FFT::validateInt (const juce::Identifier& id, int& value) const
{
    if (id == BufferLength)
    {
        // The limits apply to the frame, not to the ring: a length of 600 at overlap 0.5 is a
        // frame of 400, raised to 1024, and comes back as 1536.
        const auto frame = juce::jlimit (minFFTSize, maxFFTSize, getFrameSize (value));
        value = roundEven ((double) frame * (1.0 + (double) overlap));
    }
    else if (id == NumChannels)
    {
        value = 1;
    }

    return true;
}

void FFT::resizeRing()
{
    // Works from fftSize and overlap, so callers set both first. Without a ring the size is just
    // remembered, and a computed length of 0 leaves the ring alone.
    if (auto* ring = getOwner())
        if (const auto length = roundEven ((1.0 + (double) overlap) * fftSize); length != 0)
            ring->setRingBufferSize (1, length);
}

void FFT::initialiseRingBuffer (kobu::SimpleRingBuffer& ring)
{
    // The ring keeps its shape within the limits (setPropertyObject() fits it); only its
    // updates are labelled here.
    ring.setUpdaterLabel (updaterLabel);
}

int FFT::getCurrentFrameSize() const noexcept
{
    if (auto* ring = getOwner(); ring != nullptr && ring->getRingBufferSize() > 0)
        return getFrameSize (ring->getRingBufferSize());

    return fftSize;
}

juce::var FFT::getProperty (const juce::Identifier& id) const
{
    // The frame of the ring's length; without a ring, or of an empty one, the frame size the
    // object has (8192 until it is set), which an empty ring takes when the object is installed.
    if (id == BufferLength)
        return getCurrentFrameSize();

    if (id == Overlap)                  return overlap;
    if (id == Decay)                    return decay;
    if (id == YGamma)                   return yGamma;
    if (id == UsePeakDecay)             return usePeakDecay;
    if (id == UseDecibelScale)          return useDecibelScale;
    if (id == UseLogarithmicFreqAxis)   return useLogarithmicFreqAxis;
    if (id == WindowType)               return kobu::FFTHelpers::getWindowTypeName (windowType);

    if (id == DecibelRange)
    {
        juce::Array<juce::var> range;
        range.add (decibelMin);
        range.add (decibelMax);
        return range;
    }

    return PropertyObject::getProperty (id);
}

void FFT::setProperty (const juce::Identifier& id, const juce::var& value)
{
    auto* ring = getOwner();

    auto refreshDisplay = [ring]
    {
        if (ring != nullptr)
            ring->sendEvent (kobu::ComplexDataUIUpdaterBase::EventType::ContentChange, -1, juce::sendNotificationAsync);
    };

    if (id == BufferLength)
    {
        // Stored here because this branch returns before the common storeProperty() at the end.
        storeProperty (id, value);
        fftSize = (int) value;
        resizeRing();
        return;
    }

    if (id == WindowType)
    {
        // The match is case-sensitive. An unknown name gives -1 and keeps the current window,
        // though its text is still stored below.
        const auto index = kobu::FFTHelpers::getWindowTypeNames().indexOf (value.toString());

        if (index != -1 && index != windowType)
        {
            windowType = index;
            refreshDisplay();

            // The table fills the first half of the window buffer. A buffer not yet sized is
            // skipped, since the next read builds it with the new type.
            if (const auto half = window.getNumSamples() / 2; half > 0)
            {
                juce::FloatVectorOperations::fill (window.getWritePointer (0), 1.0f, half);
                kobu::FFTHelpers::applyFFTWindow (windowType, window.getWritePointer (0), half, true);
            }
        }
    }
    else if (id == Overlap)
    {
        // The frame stays as it is; the ring grows or shrinks by the overlap.
        fftSize = getCurrentFrameSize();
        // The frame has to be read from the ring before this line, while the old overlap still
        // matches its length: 12288 samples at 0.5 are a frame of 8192, which at 0.25 needs a ring
        // of 10240.
        overlap = juce::jlimit (0.0f, maxOverlap, (float) value);
        resizeRing();
    }
    else if (id == DecibelRange)
    {
        if (auto* a = value.getArray(); a != nullptr && a->size() >= 2)
        {
            const auto newMin = (float) (*a)[0];
            // A maximum below the minimum is raised to it, so [-20, -60] becomes -20 ... -20.
            const auto newMax = juce::jmax (newMin, (float) (*a)[1]);

            if (newMin != decibelMin || newMax != decibelMax)
            {
                decibelMin = newMin;
                decibelMax = newMax;
                refreshDisplay();
            }
        }
    }
    else if (id == UsePeakDecay)
    {
        usePeakDecay = (bool) value;
    }
    else if (id == UseDecibelScale || id == UseLogarithmicFreqAxis)
    {
        auto& flag = id == UseDecibelScale ? useDecibelScale : useLogarithmicFreqAxis;

        if (flag != (bool) value)
        {
            flag = (bool) value;
            refreshDisplay();
        }
    }
    else if (id == YGamma)
    {
        yGamma = juce::jlimit (0.1f, 32.0f, (float) value);
    }
    else if (id == Decay)
    {
        // Kept below 1: at exactly 1 the averaging would give new frames the weight 0 and the
        // spectrum would freeze.
        decay = juce::jlimit (0.0f, 0.99999f, (float) value);
    }

    // Receives the value as passed, while getProperty() reports the limited field: a "Decay" of 2
    // reads back as 0.99999.
    storeProperty (id, value);
}

void FFT::transformReadBuffer (juce::AudioSampleBuffer& b)
{
    const int numSamples = b.getNumSamples();
    const int frameSize = getFrameSize (numSamples);

    // Returns with the buffer untouched, so it still holds samples and not a spectrum.
    if (b.getNumChannels() == 0 || frameSize < 4 || frameSize > numSamples)
        return;

    // Magnitudes of another frame size belong to other frequencies, so the history restarts from
    // 0.
    if (magnitudes.getNumSamples() != frameSize)
    {
        magnitudes.setSize (1, frameSize, true);

        if (! magnitudesCleared)
        {
            magnitudes.clear();
            magnitudesCleared = true;
        }
    }

    if (window.getNumSamples() / 2 != frameSize)
    {
        window.setSize (1, 2 * frameSize);
        window.clear();
        // Filled with ones first because applyFFTWindow() multiplies into the data it is given.
        juce::FloatVectorOperations::fill (window.getWritePointer (0), 1.0f, frameSize);
        kobu::FFTHelpers::applyFFTWindow (windowType, window.getWritePointer (0), frameSize, true);
    }

    // The largest power of two that fits in the frame: 8192 gives order 13, and 1500 gives order
    // 10, a transform of 1024 points.
    const int order = (int) std::floor (std::log2 ((double) frameSize));

    if (transform == nullptr || transform->getSize() != (1 << order))
        transform = std::make_unique<juce::dsp::FFT> (order);

    // Twice the frame, as JUCE's real-only transform works in place and needs two floats per
    // point.
    if (work.getNumChannels() != 2 || work.getNumSamples() != 2 * frameSize)
        work.setSize (2, 2 * frameSize);

    const int hop = roundEven ((double) overlap * frameSize);
    const float d = getEffectiveDecay();
    const float* input = b.getReadPointer (0);
    const float* w = window.getReadPointer (0);
    float* mag = magnitudes.getWritePointer (0);

    // At overlap 0.5 a buffer of 12288 has a frame of 8192 and a hop of 4096, so frames start at 0
    // and 4096.
    for (int start = 0; start <= numSamples - frameSize; start += hop)
    {
        // The bins fill only the lower part of w1; clearing keeps the places above them at 0 in
        // the magnitudes.
        work.clear();
        auto* w0 = work.getWritePointer (0);
        auto* w1 = work.getWritePointer (1);

        for (int k = 0; k < frameSize; ++k)
            w0[k] = input[start + k] * w[k];

        transform->performRealOnlyForwardTransform (w0, true);

        // The DC bin is dropped: every magnitude sits one place below its bin.
        for (int k = 0; k <= (frameSize - 3) / 2; ++k)
            w1[k] = std::hypot (w0[2 * (k + 1)], w0[2 * (k + 1) + 1]);

        // The unscaled transform grows with the frame length, which this division evens out. For
        // 8192 samples the loop above ends at k = 4094, which is bin 4095.
        juce::FloatVectorOperations::multiply (w1, 1.0f / (float) frameSize, frameSize);

        for (int k = 0; k < frameSize; ++k)
        {
            // Peak mode rises at once and falls by d; the other mode averages. With d = 0.7, an
            // old value of 1 and a new one of 0.2, they give 0.7 and 0.76.
            if (usePeakDecay)
                mag[k] = mag[k] < w1[k] ? w1[k] : mag[k] * d;
            else
                mag[k] = w1[k] * (1.0f - d) + mag[k] * d;
        }

        magnitudesCleared = false;

        // Without overlap the start would never advance and the loop would not end.
        if (hop == 0)
            break;
    }

    // Only the first frame is replaced; with overlap the samples after it remain audio.
    b.copyFrom (0, 0, magnitudes, 0, 0, frameSize);
}

} // namespace vantra::analyse::Helpers
