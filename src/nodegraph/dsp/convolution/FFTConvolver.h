#pragma once

#include "nodegraph/dsp/convolution/ConvolutionFFT.h"

#include <memory>
#include <vector>

namespace kobu
{

/** Convolves a signal with an impulse response, uniformly partitioned, without latency.

    The impulse is cut into segments of the block size; each segment's spectrum (FFT size twice
    the block size) is kept, and so are the spectra of as many past input blocks. A call
    transforms the input block gathered so far (zero-padded), so that its output is ready at
    once; the sum over the older blocks is made once per block and reused by every call within
    it. The tail of each block's result carries over into the next (overlap-add).

    init() allocates (off the audio thread); process() and reset() never allocate. An object
    without an impulse outputs silence.

    @code
    FFTConvolver c;
    c.init (256, impulse.data(), (int) impulse.size());
    c.process (input, output, numSamples);   // any length, input and output may be the same
    @endcode
*/
class FFTConvolver
{
public:
    FFTConvolver() = default;

    /** Sets the impulse and the block size (rounded up to a power of two); a length of 0
        empties the convolver. Clears the history. Returns false for a block size below 1.
    */
    bool init (int blockSize, const float* impulse, int impulseLength, int fftTypeCode = 5);

    /** Writes the convolution of the next numSamples input samples into output. */
    void process (const float* input, float* output, int numSamples) noexcept;

    /** Forgets the past input (the output restarts from silence); keeps the impulse. */
    void reset() noexcept;

    /** Frees the impulse and every buffer: the convolver outputs silence until the next
        init().
    */
    void release();

    //==============================================================================
    /** One whole block's work in steps, for a caller that spreads it over several calls: a
        block begins with its input (the transform, at a block boundary only), the older input
        blocks are multiplied in a few segments at a time, and the end adds the newest block,
        transforms back and writes the block's output. The three steps give exactly what
        process() gives for the same block.
    */
    void beginBlock (const float* input) noexcept;

    /** Multiplies in up to maxSegments more of the older input blocks; returns how many are left. */
    int accumulateSegments (int maxSegments) noexcept;

    /** Multiplies in what is left, then writes the block's blockSize output samples. */
    void finishBlock (float* output) noexcept;

    int getBlockSize() const noexcept       { return blockSize; }
    int getNumSegments() const noexcept     { return numSegments; }
    bool hasImpulse() const noexcept        { return numSegments > 0; }

private:
    using Complex = ConvolutionFFT::Complex;

    int blockSize = 0;
    int numBins = 0;
    int numSegments = 0;
    int currentSegment = 0;
    int inputFill = 0;
    int nextSegment = 0;

    std::unique_ptr<ConvolutionFFT> fft;
    std::vector<ConvolutionFFT::ComplexBuffer> impulseSpectra, inputSpectra;
    ConvolutionFFT::ComplexBuffer preMultiplied, product;
    ConvolutionFFT::RealBuffer fftBuffer, overlap, inputBuffer;
};

} // namespace kobu
