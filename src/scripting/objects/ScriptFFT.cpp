/*
 * Cuts a signal into overlapping frames, transforms them and hands magnitudes and phases to script
 * functions; on request it rebuilds a signal from what those functions left in the buffers.
 * prepare() has to come first: it makes the window, the channel records and the transform for one
 * size, and setters that change what is needed run it again. process() holds the read lock while
 * prepare() and the function setters take the write lock, so calls to them from inside a callback
 * return early. process() can also render spectrograms, which getSpectrumImage() resizes and turns
 * for display.
 */
#include "scripting/objects/ScriptFFT.h"

#include "complexdata/FFTHelpers.h"
#include "frontend/controller/MainController.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "update/FileReplacement.h"

#include <cmath>
#include <vector>

namespace kobu::ScriptingObjects
{

namespace
{
    // Null when the object is of another class; the registered methods test for it and then return
    // without an effect.
    ScriptFFT* asFFT (ApiClass* o) noexcept     { return dynamic_cast<ScriptFFT*> (o); }

    // A static inside a function is made at its first use, so the creator can be set or read at
    // any time during start-up.
    std::atomic<ScriptFFT::DebugComponentCreator>& debugComponentCreator() noexcept
    {
        static std::atomic<ScriptFFT::DebugComponentCreator> creator { nullptr };
        return creator;
    }

    /** The first buffer of a value, following nested arrays (a bounded number of steps). */
    juce::VariantBuffer* firstBufferOf (const juce::var& v)
    {
        // Holding the value by copy keeps the array alive while its first element is read. For
        // [[a, b], c] the steps are the outer array, the inner one and then a. The bound on the
        // steps ends the walk for an array that contains itself.
        auto current = v;

        for (int depth = 0; depth < 16; ++depth)
        {
            if (auto* b = juce::VariantBuffer::fromVar (current))
                return b;

            auto* a = current.getArray();

            if (a == nullptr || a->isEmpty())
                return nullptr;

            // A copy first: assigning an element of the array that current holds would free it.
            const auto next = a->getReference (0);
            current = next;
        }

        return nullptr;
    }

    /** The input channels in order: a buffer, or the buffers of an array (a nested array at
        the front gives its buffers to the channels from there on).
    */
    juce::Array<juce::VariantBuffer*> channelsOf (const juce::var& input)
    {
        // The pointers are borrowed from the input, which must outlive them. An element that is no
        // buffer stays in the list as null, so that the later ones keep their channel: [[a, b], c]
        // gives a, b, c, and [a, 5, c] gives a, null, c.
        juce::Array<juce::VariantBuffer*> result;

        if (auto* b = juce::VariantBuffer::fromVar (input))
        {
            result.add (b);
            return result;
        }

        if (auto* a = input.getArray())
        {
            for (int k = 0; k < a->size(); ++k)
            {
                const auto& element = a->getReference (k);

                if (auto* nested = element.getArray(); nested != nullptr && k == 0)
                {
                    for (auto& n : *nested)
                        result.add (juce::VariantBuffer::fromVar (n));
                }
                else
                {
                    result.add (juce::VariantBuffer::fromVar (element));
                }
            }
        }

        return result;
    }

    /** The Lanczos window of three lobes. */
    double lanczos3 (double x) noexcept
    {
        x = std::abs (x);

        // The formula below would divide zero by zero here; its limit is 1.
        if (x < 1.0e-9)
            return 1.0;

        if (x >= 3.0)
            return 0.0;

        // This is sinc (x) * sinc (x / 3) written as one fraction. At x = 1.5 the sines are -1 and
        // 1, which gives about -0.135: negative weights are part of the filter, and so results can
        // overshoot the range of the source.
        const auto px = juce::MathConstants<double>::pi * x;
        return 3.0 * std::sin (px) * std::sin (px / 3.0) / (px * px);
    }

    /** The source pixels that make one pixel of a resized row or column, and their weights. */
    struct ResamplingTaps
    {
        int first = 0;
        std::vector<float> weights;
    };

    /** The taps of every pixel of a line resized from one length to another. When shrinking,
        the filter widens with the reduction, so that every source pixel counts towards the
        result (a line one pixel wide fades, but never drops out, and a fine pattern turns to
        its average instead of a coarse false one).
    */
    std::vector<ResamplingTaps> makeResamplingTaps (int sourceLength, int destLength)
    {
        // Shrinking 100 pixels to 25 gives a scale of 0.25 and a support of 12 source pixels to
        // each side. When enlarging, the stretch stays 1 and the support 3.
        const auto scale = (double) destLength / (double) sourceLength;
        const auto stretch = juce::jmin (1.0, scale);
        const auto support = 3.0 / stretch;
        std::vector<ResamplingTaps> taps ((size_t) destLength);

        for (int i = 0; i < destLength; ++i)
        {
            // The halves align the centres of the pixels, not their edges. With 100 to 25, pixel 0
            // has its centre at 0.5 / 0.25 - 0.5 = 1.5, the middle of source pixels 0 to 3. Its
            // taps run from -10 to 13, so indices can lie outside the line; the filter in
            // resizeImage() clamps them.
            const auto centre = ((double) i + 0.5) / scale - 0.5;
            auto& t = taps[(size_t) i];
            t.first = (int) std::floor (centre - support) + 1;
            const auto last = (int) std::ceil (centre + support) - 1;
            double sum = 0.0;

            for (int j = t.first; j <= last; ++j)
            {
                const auto w = lanczos3 (((double) j - centre) * stretch);
                t.weights.push_back ((float) w);
                sum += w;
            }

            // Makes the weights sum to 1, so that an area of one colour keeps its value whatever
            // the position of the centre between the pixels.
            if (sum != 0.0)
                for (auto& w : t.weights)
                    w = (float) (w / sum);
        }

        return taps;
    }

    /** The image resized to width × height with a windowed-sinc filter on its 8-bit channels
        (premultiplied as they are stored): ARGB for an ARGB or RGB source, one channel for a
        single-channel source, and an image of 0 × 0 pixels for any other. The direction that
        shrinks most goes first, so that the one buffer between the two passes stays small (a
        spectrogram of a long signal has many frames and is shrunk to few columns).
    */
    juce::Image resizeImage (const juce::Image& source, int width, int height)
    {
        const auto format = source.getFormat();

        if (width <= 0 || height <= 0 || ! source.isValid()
            || (format != juce::Image::ARGB && format != juce::Image::RGB && format != juce::Image::SingleChannel))
            return {};

        // An RGB source is handled as four channels as well: PixelARGB::set() gives its pixels
        // full alpha, and the result is an ARGB image.
        const auto numChannels = format == juce::Image::SingleChannel ? 1 : 4;
        const auto sourceWidth = source.getWidth();
        const auto sourceHeight = source.getHeight();
        const juce::Image::BitmapData src (source, juce::Image::BitmapData::readOnly);

        // Channel 0 is the alpha (or the one channel), then red, green and blue.
        const auto sourceValue = [&] (int c, int x, int y) -> float
        {
            const auto* pixel = src.getPixelPointer (x, y);

            if (format == juce::Image::SingleChannel)
                return (float) *pixel;

            juce::PixelARGB argb;

            if (format == juce::Image::ARGB)
                argb = *reinterpret_cast<const juce::PixelARGB*> (pixel);
            else
                argb.set (*reinterpret_cast<const juce::PixelRGB*> (pixel));

            switch (c)
            {
                case 0:  return (float) argb.getAlpha();
                case 1:  return (float) argb.getRed();
                case 2:  return (float) argb.getGreen();
                default: return (float) argb.getBlue();
            }
        };

        const auto columns = makeResamplingTaps (sourceWidth, width);
        const auto rows = makeResamplingTaps (sourceHeight, height);

        // One output value from one line. Taps beyond either end read the edge pixel again, so all
        // the weights still count and the border does not darken.
        const auto filter = [] (const ResamplingTaps& t, int length, auto&& valueAt)
        {
            float sum = 0.0f;

            for (size_t k = 0; k < t.weights.size(); ++k)
                sum += t.weights[k] * valueAt (juce::jlimit (0, length - 1, t.first + (int) k));

            return sum;
        };

        // Across the rows first (into width × sourceHeight), or down the columns first (into
        // sourceWidth × height).
        const auto acrossFirst = (juce::int64) width * sourceHeight <= (juce::int64) sourceWidth * height;
        // Example: a source of 128 × 2000 resized to 256 × 400 would need 256 × 2000 values
        // between the passes if rows went first, but only 128 × 400 if columns do, so the columns
        // go first. The products are 64-bit so that large images do not overflow.
        const auto tempWidth = acrossFirst ? width : sourceWidth;
        const auto tempHeight = acrossFirst ? sourceHeight : height;
        const auto tempSize = (size_t) tempWidth * (size_t) tempHeight;
        // One plane per channel, one after the other. The values stay unrounded floats, below 0 or
        // above 255 where the filter overshoots, so that the second pass works on the exact result
        // of the first.
        std::vector<float> temp ((size_t) numChannels * tempSize);

        for (int c = 0; c < numChannels; ++c)
        {
            for (int y = 0; y < tempHeight; ++y)
            {
                for (int x = 0; x < tempWidth; ++x)
                {
                    const auto v = acrossFirst ? filter (columns[(size_t) x], sourceWidth, [&] (int i) { return sourceValue (c, i, y); })
                                               : filter (rows[(size_t) y], sourceHeight, [&] (int i) { return sourceValue (c, x, i); });
                    temp[(size_t) c * tempSize + (size_t) y * (size_t) tempWidth + (size_t) x] = v;
                }
            }
        }

        // The second pass filters the direction that the first one left out, one pixel at a time.
        // Rounding and clamping to 8 bits happen only here.
        const auto valueAt = [&] (int c, int x, int y)
        {
            const auto* plane = temp.data() + (size_t) c * tempSize;
            const auto v = acrossFirst ? filter (rows[(size_t) y], sourceHeight, [&] (int i) { return plane[(size_t) i * (size_t) tempWidth + (size_t) x]; })
                                       : filter (columns[(size_t) x], sourceWidth, [&] (int i) { return plane[(size_t) y * (size_t) tempWidth + (size_t) i]; });
            return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (v));
        };

        juce::Image result (numChannels == 1 ? juce::Image::SingleChannel : juce::Image::ARGB, width, height, false);
        juce::Image::BitmapData dst (result, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                auto* pixel = dst.getPixelPointer (x, y);

                if (numChannels == 1)
                {
                    *pixel = valueAt (0, x, y);
                    continue;
                }

                // The filter's overshoot may not leave a colour above its alpha.
                const auto a = valueAt (0, x, y);
                // The pixels are premultiplied, which requires each colour to be no larger than
                // the alpha. An alpha of 200 with a filtered red of 205 is stored with a red of
                // 200.
                reinterpret_cast<juce::PixelARGB*> (pixel)->setARGB (a, juce::jmin (a, valueAt (1, x, y)),
                                                                     juce::jmin (a, valueAt (2, x, y)),
                                                                     juce::jmin (a, valueAt (3, x, y)));
            }
        }

        return result;
    }
}

ScriptFFT::ScriptFFT (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, FFTHelpers::numWindowTypes),
      parameters (new Spectrum2D::Parameters())
{
    // The position of a name is the number that a script passes to setWindowType() and that
    // prepare() hands to applyFFTWindow(). The order must therefore match the window types there,
    // and the list must have at least numWindowTypes names.
    const char* windowNames[] = { "Rectangle", "Triangle", "Hamming", "Hann", "BlackmanHarris", "Kaiser", "FlatTop" };

    for (int i = 0; i < FFTHelpers::numWindowTypes; ++i)
        addConstant (windowNames[i], i);

    registerMethod1 ("setWindowType", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* f = asFFT (o)) f->setWindowType ((int) v);
        return juce::var::undefined();
    });

    registerMethod2 ("prepare", [] (ApiClass* o, const juce::var& size, const juce::var& n) -> juce::var
    {
        if (auto* f = asFFT (o)) f->prepare ((int) size, (int) n);
        return juce::var::undefined();
    });

    registerMethod1 ("setOverlap", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* f = asFFT (o)) f->setOverlap ((double) v);
        return juce::var::undefined();
    });

    registerMethod1 ("process", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        auto* f = asFFT (o);
        return f != nullptr ? f->process (v) : juce::var::undefined();
    });

    registerMethod2 ("setMagnitudeFunction", [] (ApiClass* o, const juce::var& fn, const juce::var& db) -> juce::var
    {
        if (auto* f = asFFT (o)) f->setMagnitudeFunction (fn, (bool) db);
        return juce::var::undefined();
    });

    registerMethod1 ("setPhaseFunction", [] (ApiClass* o, const juce::var& fn) -> juce::var
    {
        if (auto* f = asFFT (o)) f->setPhaseFunction (fn);
        return juce::var::undefined();
    });

    registerMethod1 ("setEnableSpectrum2D", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* f = asFFT (o)) f->setEnableSpectrum2D ((bool) v);
        return juce::var::undefined();
    });

    registerMethod1 ("setEnableInverseFFT", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* f = asFFT (o)) f->setEnableInverseFFT ((bool) v);
        return juce::var::undefined();
    });

    registerMethod1 ("setSpectrum2DParameters", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* f = asFFT (o)) f->setSpectrum2DParameters (v);
        return juce::var::undefined();
    });

    registerMethod0 ("getSpectrum2DParameters", [] (ApiClass* o) -> juce::var
    {
        auto* f = asFFT (o);
        return f != nullptr ? f->getSpectrum2DParameters() : juce::var();
    });

    // The height comes before the width here, as in dumpSpectrum() and getSpectrumImage().
    registerMethod4 ("dumpSpectrum", [] (ApiClass* o, const juce::var& target, const juce::var& index,
                                         const juce::var& h, const juce::var& w) -> juce::var
    {
        auto* f = asFFT (o);
        return f != nullptr && f->dumpSpectrum (target, (int) index, (int) h, (int) w);
    });

    registerMethod1 ("setUseFallbackEngine", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* f = asFFT (o)) f->setUseFallbackEngine ((bool) v);
        return juce::var::undefined();
    });

    registerMethod1 ("setUseSpectrumList", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* f = asFFT (o)) f->setUseSpectrumList ((int) v);
        return juce::var::undefined();
    });
}

ScriptFFT::~ScriptFFT()
{
    phaseFunction.reset();
    magnitudeFunction.reset();
    fftEngine.reset();
    channels.clear();
    outputBuffers.clear();
    parameters = nullptr;
    spectrumImages[0] = {};
    spectrumImages[1] = {};
    spectrumList.clear();
}

juce::Identifier ScriptFFT::getObjectName() const
{
    static const juce::Identifier name ("FFT");
    return name;
}

// process() stores the id of its thread while it works. Another thread may store or clear the
// value at any moment, but a thread finds its own id here only if it stored it itself, which means
// it is inside a callback of process().
bool ScriptFFT::isProcessingOnThisThread() const noexcept
{
    const auto t = processingThread.load();
    return t != nullptr && t == juce::Thread::getCurrentThreadId();
}

//==============================================================================
void ScriptFFT::setWindowType (int newWindowType)
{
    // Both users of the window are told: prepare() reads windowType, the spectrograms read the
    // parameter. From inside a callback the type is only stored, since prepare() then returns
    // early, and the frames get the new window with the next prepare().
    windowType = newWindowType;
    parameters->set ("WindowType", newWindowType);
    prepareAgainIfPrepared();
}

// Before the first prepare() there is no size to work with, so a setter only stores its value and
// the later prepare() picks it up.
void ScriptFFT::prepareAgainIfPrepared()
{
    if (requestedChannels > 0 && sampleRate > 0.0 && requestedSize > 0)
        prepare (requestedSize, requestedChannels);
}

void ScriptFFT::prepare (int powerOfTwoSize, int numChannels)
{
    // Called from one of the object's own functions, it would wait for its own read lock.
    if (isProcessingOnThisThread())
        return;

    sampleRate = 44100.0;
    requestedSize = powerOfTwoSize;
    requestedChannels = numChannels;

    // Any positive power of two (1 is a transform of one value); sizes beyond 2^20 would be an
    // order JUCE's FFT does not take.
    if (powerOfTwoSize < 1 || ! juce::isPowerOfTwo (powerOfTwoSize) || powerOfTwoSize > (1 << 20))
        return;

    const auto n = powerOfTwoSize;
    const auto order = juce::roundToInt (std::log2 ((double) n));

    // Waits until no process() call reads the buffers any more, and holds off new ones until the
    // window, the records and the transform all have the new size.
    ReadWriteSpinLock::ScopedWriteLock sl (lock);

    // As long as a channel's work buffer, so that process() can multiply the two with one call.
    // With n = 1024 both hold 2048 floats.
    windowBuffer.setSize (1, 2 * n);
    windowBuffer.clear();
    juce::FloatVectorOperations::fill (windowBuffer.getWritePointer (0), 1.0f, n);
    FFTHelpers::applyFFTWindow (windowType, windowBuffer.getWritePointer (0), n, false);

    // The spectrogram takes the frames' size and its order together (a script's FFTSize
    // setting is limited to 2^7 ... 2^13, this one is not): its transform is made of the order
    // and its buffers of the size, which must always agree.
    parameters->order = order;
    parameters->fftSize = n;
    fftSize = n;

    channels.clear();
    // The inverse needs magnitude and phase even when a script has set only one function. What
    // nobody needs stays null, and process() tests for that before it computes it. This is why
    // setting a function or enabling the inverse has to prepare again.
    const auto hasMagnitudes = magnitudeFunction != nullptr || inverseEnabled;
    const auto hasPhases = phaseFunction != nullptr || inverseEnabled;

    // At least one record is made, also for a channel count of zero or less, and at most
    // maxChannels.
    for (int c = 0; c < juce::jlimit (1, maxChannels, numChannels); ++c)
    {
        auto* r = channels.add (new ChannelRecord());
        // The real-only transforms work in place and need room for n complex values, that is 2n
        // floats, although only n samples go in.
        r->work = new juce::VariantBuffer (2 * n);

        if (inverseEnabled)   r->inverse = new juce::VariantBuffer (2 * n);
        if (hasMagnitudes)    r->magnitude = new juce::VariantBuffer (n);
        if (hasPhases)        r->phase = new juce::VariantBuffer (n);
    }

    // JUCE's portable engine is the only one on this platform, so both choices of
    // setUseFallbackEngine() give the same transform.
    fftEngine = std::make_unique<juce::dsp::FFT> (order);
}

void ScriptFFT::setOverlap (double newOverlap)
{
    // The upper limit keeps the division below away from zero, and a value that is not finite
    // counts as no overlap. The spectrogram takes a power of two: 0.75 gives 4 frames per length
    // and stays 4, while 0.9 gives 10 and becomes 16.
    overlap = std::isfinite (newOverlap) ? juce::jlimit (0.0, 0.99, newOverlap) : 0.0;
    const auto framesPerLength = (int) (1.0 / (1.0 - overlap));
    parameters->set ("Oversampling", juce::nextPowerOfTwo (juce::jmax (1, framesPerLength)));
}

int ScriptFFT::getHopSize() const noexcept
{
    // With 1024 samples and an overlap of 0.75 the hop is 256. The minimum of 1 matters for small
    // sizes: 16 samples at 0.99 would round to 0, and the loop in process() would never advance.
    return juce::jmax (1, (int) std::nearbyint ((1.0 - overlap) * fftSize));
}

void ScriptFFT::setMagnitudeFunction (const juce::var& function, bool convertToDecibels)
{
    // The write lock below would wait for the read lock that this very thread holds in process().
    if (isProcessingOnThisThread())
        return;

    // The new holder is built and tested before the old one is touched, so a value that is no
    // function leaves the present one in place.
    auto holder = std::make_unique<WeakCallbackHolder> (getScriptProcessor(), this, function, 2);

    if (! holder->isValid())
        return;

    holder->holdFunctionStrongly();

    {
        // process() uses the holder under the read lock, so it is never exchanged or freed during
        // a call. The block ends before prepareAgainIfPrepared(), because prepare() takes the same
        // lock itself.
        ReadWriteSpinLock::ScopedWriteLock sl (lock);
        magnitudeFunction = std::move (holder);
        magnitudesInDecibels = convertToDecibels;
    }

    prepareAgainIfPrepared();
}

void ScriptFFT::setPhaseFunction (const juce::var& function)
{
    if (isProcessingOnThisThread())
        return;

    auto holder = std::make_unique<WeakCallbackHolder> (getScriptProcessor(), this, function, 2);

    if (! holder->isValid())
        return;

    holder->holdFunctionStrongly();

    {
        ReadWriteSpinLock::ScopedWriteLock sl (lock);
        phaseFunction = std::move (holder);
    }

    // The phase buffers may not exist yet: prepare() makes them only when a phase function is set
    // or the inverse is on.
    prepareAgainIfPrepared();
}

void ScriptFFT::setEnableInverseFFT (bool shouldBeEnabled)
{
    // An unchanged value must not cost a new preparation, which would replace all the buffers.
    if (inverseEnabled == shouldBeEnabled || isProcessingOnThisThread())
        return;

    inverseEnabled = shouldBeEnabled;
    prepareAgainIfPrepared();
}

//==============================================================================
juce::var ScriptFFT::resultsOf (int numInputChannels, bool magnitudes) const
{
    // With an input of three channels and two prepared, there is no complete set of results, so
    // the function gets undefined as its first argument.
    if (numInputChannels > channels.size())
        return juce::var::undefined();

    const auto bufferOf = [&] (int c) -> juce::var
    {
        auto* r = channels[c];
        // The var refers to the record's own buffer and does not copy it. A function can therefore
        // change the values in place, which the inverse then uses, and a script that keeps the
        // buffer sees the next frame overwrite it.
        return juce::var ((magnitudes ? r->magnitude : r->phase).get());
    };

    if (numInputChannels == 1)
        return bufferOf (0);

    juce::Array<juce::var> list;

    for (int c = 0; c < numInputChannels; ++c)
        list.add (bufferOf (c));

    return list;
}

juce::var ScriptFFT::process (const juce::var& input)
{
    const auto inputChannels = channelsOf (input);

    // The picture of the input is made before the checks below, so it does not depend on a
    // prepared transform or on a function being set.
    if (spectrumEnabled)
    {
        auto* first = firstBufferOf (input);
        const auto length = first != nullptr ? first->size() : 0;
        // The first buffer sets the length for all the channels: longer ones are cut, shorter ones
        // end in silence.
        spectrumInputBuffer.setSize (juce::jmax (1, inputChannels.size()), length);
        spectrumInputBuffer.clear();

        for (int c = 0; c < inputChannels.size(); ++c)
            if (auto* b = inputChannels[c]; b != nullptr && ! b->isClear)
                spectrumInputBuffer.copyFrom (c, 0, b->getReadPointer(), juce::jmin (length, b->size()));

        auto image = renderSpectrum (spectrumInputBuffer);
        // The slow rendering is done before the lock is taken. Under it only the image handle is
        // exchanged, so a reader in getSpectrum() never spins for long.
        const juce::SpinLock::ScopedLockType sl (imageLock);
        spectrumImages[0] = image;
    }

    if (isProcessingOnThisThread() || ! isPrepared())
        return juce::var::undefined();

    juce::var result;

    {
        // Clears the mark on every way out of the block, including the early return below. It is
        // declared before the read lock, so it is set before the lock is taken and cleared after
        // the lock is released.
        struct ProcessingMark
        {
            explicit ProcessingMark (std::atomic<juce::Thread::ThreadID>& t) : thread (t)  { thread = juce::Thread::getCurrentThreadId(); }
            ~ProcessingMark()                                                            { thread = nullptr; }
            std::atomic<juce::Thread::ThreadID>& thread;
        };

        const ProcessingMark processing (processingThread);

        ReadWriteSpinLock::ScopedReadLock sl (lock);

        const auto hasMagnitudeFunction = magnitudeFunction != nullptr && magnitudeFunction->isValid();
        const auto hasPhaseFunction = phaseFunction != nullptr && phaseFunction->isValid();

        if (! hasMagnitudeFunction && ! hasPhaseFunction)
            return juce::var::undefined();

        auto* first = firstBufferOf (input);
        const auto numSamples = first != nullptr ? first->size() : 0;
        // Two counts: the output and the functions' arguments follow the channels of the input,
        // while the transforms run only for those that also have a record.
        const auto numInputChannels = juce::jmax (1, inputChannels.size());
        const auto numChannels = juce::jmin (numInputChannels, channels.size());
        const auto n = fftSize;
        const auto hop = getHopSize();
        const auto* window = windowBuffer.getReadPointer (0);

        if (inverseEnabled)
        {
            // New buffers for each call, so a result that a script kept from an earlier call is
            // not overwritten. The returned value refers to these same buffers, which the frames
            // below then fill.
            outputBuffers.clearQuick();

            for (int c = 0; c < numInputChannels; ++c)
                outputBuffers.add (juce::var (new juce::VariantBuffer (numSamples)));

            result = numInputChannels == 1 ? outputBuffers.getReference (0) : juce::var (outputBuffers);
        }

        for (int offset = 0; offset < numSamples; offset += hop)
        {
            // With 1000 samples, n = 512 and a hop of 256, frames start at 0, 256, 512 and 768;
            // the last two copy only 488 and 232 samples. The same count limits what is added to
            // the output, which ends at numSamples.
            const auto numToCopy = juce::jmin (n, numSamples - offset);

            for (int c = 0; c < numChannels; ++c)
            {
                auto* r = channels.getUnchecked (c);
                auto* work = r->work->getWritePointer();

                // The part of a last frame past the input's end is silence.
                juce::FloatVectorOperations::clear (work, 2 * n);

                // A channel may be missing, null or shorter than the first. A frame that would
                // read past such a channel's end is left silent as a whole: with 600 samples in
                // the case above, only the frame at 0 has content.
                auto* source = c < inputChannels.size() ? inputChannels[c] : nullptr;

                if (source != nullptr && ! source->isClear && offset + numToCopy <= source->size())
                    juce::FloatVectorOperations::copy (work, source->getReadPointer() + offset, numToCopy);

                // The first frame has nothing before it to overlap: its rising half stays whole.
                const auto windowStart = offset == 0 ? n / 2 : 0;
                juce::FloatVectorOperations::multiply (work + windowStart, window + windowStart, 2 * n - windowStart);

                // False asks for all n bins and not just the non-negative frequencies. They lie in
                // the work buffer as pairs, the real part at 2i and the imaginary part at 2i + 1.
                fftEngine->performRealOnlyForwardTransform (work, false);

                if (r->phase != nullptr)
                {
                    auto* p = r->phase->getWritePointer();

                    for (int i = 0; i < n; ++i)
                        p[i] = std::atan2 (work[2 * i + 1], work[2 * i]);
                }

                if (r->magnitude != nullptr)
                {
                    auto* m = r->magnitude->getWritePointer();

                    for (int i = 0; i < n; ++i)
                        m[i] = std::hypot (work[2 * i], work[2 * i + 1]);

                    // Runs before the functions are called, so they see and may change the scaled
                    // values. The last argument selects the direction; the inverse below passes
                    // true to undo this step.
                    FFTHelpers::scaleMagnitudes (r->magnitude->getBuffer(), magnitudesInDecibels, false);
                }
            }

            const auto callWithResults = [&] (WeakCallbackHolder& f, bool magnitudes)
            {
                // The second argument is the position of the frame's first sample in the input.
                juce::var args[2] = { resultsOf (numInputChannels, magnitudes), offset };
                f.callSync (args, 2, nullptr);
            };

            if (hasMagnitudeFunction)
                callWithResults (*magnitudeFunction, true);

            if (hasPhaseFunction)
                callWithResults (*phaseFunction, false);

            // From here on the magnitudes and phases are read back, so this must stay behind both
            // calls: what the functions wrote shapes the output.
            if (! inverseEnabled)
                continue;

            for (int c = 0; c < numChannels; ++c)
            {
                auto* r = channels.getUnchecked (c);
                FFTHelpers::scaleMagnitudes (r->magnitude->getBuffer(), magnitudesInDecibels, true);

                const auto* m = r->magnitude->getReadPointer();
                const auto* p = r->phase->getReadPointer();
                auto* inv = r->inverse->getWritePointer();

                // Back from polar form to real and imaginary pairs, the layout that the inverse
                // transform expects. A magnitude of 2 with a phase of half pi becomes 0 and 2.
                for (int i = 0; i < n; ++i)
                {
                    inv[2 * i] = m[i] * std::cos (p[i]);
                    inv[2 * i + 1] = m[i] * std::sin (p[i]);
                }

                fftEngine->performRealOnlyInverseTransform (inv);

                // The frame's samples are the first n values; the rest holds the engine's
                // imaginary parts.
                if (auto* out = juce::VariantBuffer::fromVar (outputBuffers[c]))
                {
                    // Added and not copied, because the frames overlap: with n = 1024 and a hop of
                    // 256, output sample 1000 is the sum of the frames at 0, 256, 512 and 768.
                    juce::FloatVectorOperations::add (out->getWritePointer() + offset, inv, numToCopy);
                    juce::VariantBuffer::sanitiseRange (out->getWritePointer() + offset, numToCopy);
                }
            }
        }
    }

    // Works outside the block above, so neither the read lock nor the thread mark is held during
    // this rendering. The picture shows the first output channel, or the input buffer itself when
    // there are no outputs.
    if (spectrumEnabled)
    {
        if (! outputBuffers.isEmpty())
        {
            if (auto* out = juce::VariantBuffer::fromVar (outputBuffers.getReference (0)))
            {
                auto image = renderSpectrum (out->getBuffer());
                const juce::SpinLock::ScopedLockType sl (imageLock);
                spectrumImages[1] = image;
            }
        }
        else if (auto* single = juce::VariantBuffer::fromVar (input))
        {
            auto image = renderSpectrum (single->getBuffer());
            const juce::SpinLock::ScopedLockType sl (imageLock);
            spectrumImages[1] = image;
        }
    }

    return result;
}

//==============================================================================
juce::Image ScriptFFT::renderSpectrum (const juce::AudioSampleBuffer& source)
{
    Spectrum2D spectrum (this, source);
    // The spectrogram uses the object's shared parameters, so window type, oversampling and frame
    // size follow the setters and prepare(). No data gives an invalid image, which
    // getSpectrumImage() tests for.
    spectrum.parameters = parameters;
    const auto data = spectrum.createSpectrumBuffer (useFallbackEngine);

    if (data.getNumSamples() == 0 || data.getNumChannels() == 0)
        return {};

    return spectrum.createSpectrumImage (data);
}

juce::Image ScriptFFT::getSpectrumImage (int spectrumIndex, int height, int width) const
{
    // The sizes come from a script, so they are bounded before any memory is taken for them.
    if (! juce::isPositiveAndBelow (spectrumIndex, 2) || height <= 0 || width <= 0 || height > 8192 || width > 8192)
        return {};

    const auto source = getSpectrum (spectrumIndex);

    if (! source.isValid())
        return {};

    // The spectrum has one row per frame: resized to height × width and turned a quarter so
    // that time runs left to right and the last bin is the top row.
    const auto intermediate = resizeImage (source, height, width);

    if (! intermediate.isValid())
        return {};

    juce::Image result (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData src (intermediate, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (result, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Row y of the result is a column of the source, counted from its far end. With a
            // height of 100, row 0 reads column 99, the last bin, and row 99 reads column 0; x
            // selects the frame. The alpha is forced to 255, so the picture is opaque.
            auto c = src.getPixelColour (height - 1 - y, x);
            dst.setPixelColour (x, y, c.withAlpha ((juce::uint8) 255));
        }
    }

    return result;
}

juce::Image ScriptFFT::getSpectrum (int index) const
{
    // The copy shares its pixels with the stored image. process() puts a new image in the slot and
    // does not draw into the old one, so the caller can use the copy after the lock is gone.
    const juce::SpinLock::ScopedLockType sl (imageLock);
    return juce::isPositiveAndBelow (index, 2) ? spectrumImages[index] : juce::Image();
}

bool ScriptFFT::dumpSpectrum (const juce::var& target, int spectrumIndex, int height, int width)
{
    // The target decides what happens to the picture: a file object gets it as a PNG, anything
    // else is read as the number of a slot in the list.
    auto image = getSpectrumImage (spectrumIndex, height, width);

    if (auto* file = ScriptFile::fromVar (target))
    {
        if (! image.isValid())
            return false;

        // Written as a whole in the file's place (a link stays a link, a device node is
        // written through and stays one).
        juce::MemoryOutputStream png;

        // The picture is encoded in memory first, and the write runs only if that worked, so a
        // failed encoding does not touch the file.
        return juce::PNGImageFormat().writeImageToStream (image, png)
            && FileReplacement::writeData (file->getFile(), png.getData(), png.getDataSize(), FileReplacement::productOptions()).wasOk();
    }

    const auto slot = (int) target;

    // A number without a slot is ignored. The false below is returned for a stored picture too:
    // true means that a file was written.
    if (juce::isPositiveAndBelow (slot, spectrumList.size()))
        spectrumList.set (slot, image);

    return false;
}

void ScriptFFT::setUseSpectrumList (int numSlots)
{
    spectrumList.clear();

    // The old pictures are dropped in any case. Zero or a negative number leaves no slots, and
    // 1024 is the most a script can get.
    for (int i = 0; i < juce::jmin (numSlots, 1024); ++i)
        spectrumList.add (juce::Image());
}

void ScriptFFT::setSpectrum2DParameters (const juce::var& object)
{
    // Only the known ids are copied: other properties of the object are ignored, and a parameter
    // that the object lacks keeps its value.
    if (auto* o = object.getDynamicObject())
        for (const auto& id : Spectrum2D::Parameters::getPropertyIds())
            if (o->hasProperty (id))
                parameters->set (id, o->getProperty (id));

    // Sent after the loop, so a listener finds all the new values together.
    if (parameters->notifier.getNumListeners() > 0)
        parameters->notifier.sendMessage (juce::sendNotificationAsync, juce::Identifier ("Allofem"), 0);
}

juce::var ScriptFFT::getSpectrum2DParameters() const
{
    return parameters->toObject();
}

//==============================================================================
void ScriptFFT::setDebugComponentCreator (DebugComponentCreator newCreator) noexcept
{
    debugComponentCreator().store (newCreator);
}

juce::Component* ScriptFFT::createPopupComponent (const juce::MouseEvent&, juce::Component*)
{
    // Stays null without a processor, a controller or an updater of its own, so a creator must be
    // able to take a null updater.
    PooledUIUpdater* updater = nullptr;

    if (auto* p = getScriptProcessor())
        if (auto* mc = p->getMainControllerOfContent())
            updater = mc->getGlobalUIUpdater();

    // Loaded once into a local, so that the pointer tested is also the one called, even if another
    // thread sets a new creator in between.
    if (auto creator = debugComponentCreator().load())
        return creator (*this, updater);

    return nullptr;
}

} // namespace kobu::ScriptingObjects
