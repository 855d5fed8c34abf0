/*
 * Convolves by multiplying spectra: init() cuts the impulse into block-sized segments and
 * transforms each, and the input's spectra are kept in a ring of the same length. A block's output
 * is the sum of each segment times the input block of matching age, transformed back and added to
 * the previous block's overlap. process() does this for any number of samples, while beginBlock(),
 * accumulateSegments() and finishBlock() split one whole block's work, in that order. Both ways
 * share the ring, the overlap and the scratch buffers, so they may only be switched at a block
 * boundary.
 */
#include "nodegraph/dsp/convolution/FFTConvolver.h"

#include <algorithm>
#include <cstring>

namespace kobu
{

namespace
{
// Most of a convolution's time is spent here: a processor with 256-bit vectors gets its own
// copy of the loop, chosen once when the program loads. The address and thread sanitizers'
// builds keep the one plain copy (their run-time is not ready when the choice is made).
#if defined (__x86_64__) && defined (__GNUC__)
 #define KOBU_CONVOLUTION_CLONES 1
 #if defined (__SANITIZE_THREAD__) || defined (__SANITIZE_ADDRESS__)
  #undef KOBU_CONVOLUTION_CLONES
 #elif defined (__has_feature)
  #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
   #undef KOBU_CONVOLUTION_CLONES
  #endif
 #endif
#endif

#ifdef KOBU_CONVOLUTION_CLONES
__attribute__ ((target_clones ("arch=x86-64-v3", "default")))
#endif
void multiplyAdd (std::complex<float>* target, const std::complex<float>* a, const std::complex<float>* b, int numBins) noexcept
{
    // The three never overlap: telling the compiler lets it vectorise the loop without checks.
    auto* __restrict t = reinterpret_cast<float*> (target);
    const auto* __restrict x = reinterpret_cast<const float*> (a);
    const auto* __restrict y = reinterpret_cast<const float*> (b);

    for (int i = 0; i < numBins; ++i)
    {
        // Each bin is a real and an imaginary float side by side: (1 + 2i)(3 + 4i) adds 3 - 8 = -5
        // to the real part and 4 + 6 = 10 to the imaginary one.
        const auto re = x[2 * i] * y[2 * i] - x[2 * i + 1] * y[2 * i + 1];
        const auto im = x[2 * i] * y[2 * i + 1] + x[2 * i + 1] * y[2 * i];
        t[2 * i] += re;
        t[2 * i + 1] += im;
    }
}
} // namespace

bool FFTConvolver::init (int newBlockSize, const float* impulse, int impulseLength, int fftTypeCode)
{
    release();

    if (newBlockSize < 1)
        return false;

    // Success without an impulse leaves numSegments at 0, which the other methods test before they
    // touch a buffer.
    if (impulse == nullptr)
        return true;

    // Trailing silence needs no segments.
    while (impulseLength > 0 && impulse[impulseLength - 1] == 0.0f)
        --impulseLength;

    if (impulseLength <= 0)
        return true;

    blockSize = juce::nextPowerOfTwo (newBlockSize);
    // A block convolved with a segment of equal length gives 2 * blockSize - 1 samples, so twice
    // the block size holds it without wrapping round.
    const auto fftSize = 2 * blockSize;
    fft = std::make_unique<ConvolutionFFT> (fftSize, fftTypeCode);
    numBins = fft->getNumBins();
    // Rounded up: 1000 samples in blocks of 256 make (1000 + 255) / 256 = 4 segments, the last one
    // holding 232 samples.
    numSegments = (impulseLength + blockSize - 1) / blockSize;

    fftBuffer = ConvolutionFFT::allocateReal ((size_t) fftSize);
    overlap = ConvolutionFFT::allocateReal ((size_t) blockSize);
    inputBuffer = ConvolutionFFT::allocateReal ((size_t) blockSize);
    preMultiplied = ConvolutionFFT::allocateComplex ((size_t) numBins);
    product = ConvolutionFFT::allocateComplex ((size_t) numBins);

    for (int s = 0; s < numSegments; ++s)
    {
        const auto start = s * blockSize;
        const auto length = std::min (blockSize, impulseLength - start);

        // The buffer still holds the previous segment, and both the padding and a short last
        // segment must be zeros.
        std::fill (fftBuffer.get(), fftBuffer.get() + fftSize, 0.0f);
        std::copy (impulse + start, impulse + start + length, fftBuffer.get());

        impulseSpectra.push_back (ConvolutionFFT::allocateComplex ((size_t) numBins));
        fft->forward (fftBuffer.get(), impulseSpectra.back().get());
        inputSpectra.push_back (ConvolutionFFT::allocateComplex ((size_t) numBins));
    }

    reset();
    return true;
}

void FFTConvolver::release()
{
    blockSize = numBins = numSegments = currentSegment = inputFill = nextSegment = 0;
    fft.reset();
    impulseSpectra.clear();
    inputSpectra.clear();
    preMultiplied.reset();
    product.reset();
    fftBuffer.reset();
    overlap.reset();
    inputBuffer.reset();
}

void FFTConvolver::reset() noexcept
{
    // Without an impulse the buffers are null.
    if (numSegments == 0)
        return;

    for (auto& s : inputSpectra)
        std::fill (s.get(), s.get() + numBins, Complex());

    std::fill (overlap.get(), overlap.get() + blockSize, 0.0f);
    std::fill (inputBuffer.get(), inputBuffer.get() + blockSize, 0.0f);
    std::fill (preMultiplied.get(), preMultiplied.get() + numBins, Complex());
    currentSegment = 0;
    inputFill = 0;
    // Marks nothing as pending, so accumulateSegments() does no work until beginBlock() sets this
    // to 1.
    nextSegment = numSegments;
}

void FFTConvolver::process (const float* input, float* output, int numSamples) noexcept
{
    if (numSegments == 0)
    {
        std::fill (output, output + std::max (0, numSamples), 0.0f);
        return;
    }

    const auto fftSize = 2 * blockSize;
    // The inverse transform returns fftSize times the signal. The overlap is stored unscaled too,
    // so one factor serves the sum of both.
    const auto scale = 1.0f / (float) fftSize;
    int processed = 0;

    while (processed < numSamples)
    {
        const bool startsBlock = inputFill == 0;
        // A stretch never crosses a block boundary: with blocks of 256 and 200 samples gathered,
        // 100 new samples are handled as 56 and then 44.
        const auto numThisTime = std::min (numSamples - processed, blockSize - inputFill);
        const auto position = inputFill;

        // The input is saved before any output of this stretch is written, which is what lets the
        // two be the same buffer.
        std::memmove (inputBuffer.get() + position, input + processed, sizeof (float) * (size_t) numThisTime);

        // The whole block is transformed again on each pass, with zeros where samples are still to
        // come. Those samples could not affect earlier outputs, so the positions written below are
        // already final.
        std::copy (inputBuffer.get(), inputBuffer.get() + blockSize, fftBuffer.get());
        std::fill (fftBuffer.get() + blockSize, fftBuffer.get() + fftSize, 0.0f);
        fft->forward (fftBuffer.get(), inputSpectra[(size_t) currentSegment].get());

        // The older blocks change only when a block begins.
        if (startsBlock)
        {
            std::fill (preMultiplied.get(), preMultiplied.get() + numBins, Complex());

            for (int s = 1; s < numSegments; ++s)
            {
                // The ring is filled backwards, so the block from s blocks ago lies s places
                // further on. With 4 segments and currentSegment 1, the ages 1, 2 and 3 are at 2,
                // 3 and 0.
                const auto audioIndex = (currentSegment + s) % numSegments;
                multiplyAdd (preMultiplied.get(), impulseSpectra[(size_t) s].get(), inputSpectra[(size_t) audioIndex].get(), numBins);
            }
        }

        // The inverse overwrites its input, and preMultiplied must last for the remaining calls of
        // this block, so the work is done on a copy.
        std::copy (preMultiplied.get(), preMultiplied.get() + numBins, product.get());
        multiplyAdd (product.get(), impulseSpectra[0].get(), inputSpectra[(size_t) currentSegment].get(), numBins);
        fft->inverse (product.get(), fftBuffer.get());

        for (int i = 0; i < numThisTime; ++i)
            output[processed + i] = (fftBuffer[(size_t) (position + i)] + overlap[(size_t) (position + i)]) * scale;

        inputFill += numThisTime;

        if (inputFill == blockSize)
        {
            // Positions not yet filled in the next block must read as zeros when it is transformed
            // early.
            std::fill (inputBuffer.get(), inputBuffer.get() + blockSize, 0.0f);
            inputFill = 0;
            // Only the pass that completes the block has the full tail in the upper half, so the
            // overlap is replaced here and not on every pass.
            std::copy (fftBuffer.get() + blockSize, fftBuffer.get() + fftSize, overlap.get());
            // Steps to the slot of the oldest spectrum, which has just been used with the last
            // segment and is overwritten next.
            currentSegment = currentSegment > 0 ? currentSegment - 1 : numSegments - 1;
        }

        processed += numThisTime;
    }
}

void FFTConvolver::beginBlock (const float* input) noexcept
{
    if (numSegments == 0)
        return;

    // These steps take whole blocks and leave inputFill alone, so a block that process() has half
    // filled must be completed first.
    jassert (inputFill == 0);
    const auto fftSize = 2 * blockSize;
    std::copy (input, input + blockSize, fftBuffer.get());
    std::fill (fftBuffer.get() + blockSize, fftBuffer.get() + fftSize, 0.0f);
    fft->forward (fftBuffer.get(), inputSpectra[(size_t) currentSegment].get());
    std::fill (preMultiplied.get(), preMultiplied.get() + numBins, Complex());
    // Segment 0 belongs to the newest block and is left to finishBlock().
    nextSegment = 1;
}

int FFTConvolver::accumulateSegments (int maxSegments) noexcept
{
    // Clamped at both ends: with 10 segments and nextSegment 1, a request for 4 handles 1 to 4 and
    // returns 5, and a negative request handles none.
    const auto end = std::min (numSegments, nextSegment + std::max (0, maxSegments));

    for (; nextSegment < end; ++nextSegment)
    {
        const auto audioIndex = (currentSegment + nextSegment) % numSegments;
        multiplyAdd (preMultiplied.get(), impulseSpectra[(size_t) nextSegment].get(), inputSpectra[(size_t) audioIndex].get(), numBins);
    }

    return numSegments - nextSegment;
}

void FFTConvolver::finishBlock (float* output) noexcept
{
    if (numSegments == 0)
    {
        std::fill (output, output + blockSize, 0.0f);
        return;
    }

    // Asking for the full count is clamped to what is left, so the output is complete however few
    // segments were multiplied in before.
    accumulateSegments (numSegments);

    const auto fftSize = 2 * blockSize;
    const auto scale = 1.0f / (float) fftSize;
    std::copy (preMultiplied.get(), preMultiplied.get() + numBins, product.get());
    multiplyAdd (product.get(), impulseSpectra[0].get(), inputSpectra[(size_t) currentSegment].get(), numBins);
    fft->inverse (product.get(), fftBuffer.get());

    for (int i = 0; i < blockSize; ++i)
        output[i] = (fftBuffer[(size_t) i] + overlap[(size_t) i]) * scale;

    // The overlap and the ring move on just as at the end of a block in process(); until here
    // currentSegment has to stay put, because the segment steps index from it.
    std::copy (fftBuffer.get() + blockSize, fftBuffer.get() + fftSize, overlap.get());
    currentSegment = currentSegment > 0 ? currentSegment - 1 : numSegments - 1;
}

} // namespace kobu
