#pragma once

#include "nodegraph/dsp/convolution/FFTConvolver.h"

namespace kobu
{

/** A convolver in two stages: a short head block on every call, the long tail in larger blocks.

    The impulse is split in two: its first two tail blocks' worth is convolved with the head
    block size on every call (no latency), each head block transformed once for all of its
    partitions; the rest with the tail block size once per tail block, its result summed into
    the output one tail block later, which is exactly where its part of the impulse begins.

    The last stage's work is handed to startBackgroundProcessing() when a tail block is full,
    and waitForBackgroundProcessing() is called before its result is needed, one tail block
    later. By default the work is spread over the head blocks in between (the transform when
    it starts, a share of the partitions with each head block, the inverse transform in the last
    head block before the wait where there is one), so that no block pays for a whole tail
    block's work; a subclass may move it to
    another thread by calling doBackgroundProcessing() there.

    init() allocates; process() and reset() do not (unless a subclass's hooks do).
*/
class TwoStageFFTConvolver
{
public:
    TwoStageFFTConvolver() = default;
    virtual ~TwoStageFFTConvolver() = default;

    /** Sets the impulse. Both block sizes are rounded up to powers of two; the tail block is at
        least the head block. A length of 0 empties the convolver. Returns false for a head
        block size below 1.
    */
    bool init (int headBlockSize, int tailBlockSize, const float* impulse, int impulseLength, int fftTypeCode = 5);

    /** Writes the convolution of the next numSamples input samples into output. */
    void process (const float* input, float* output, int numSamples) noexcept;

    /** Forgets the past input (the output restarts from silence); keeps the impulse. Waits for
        background work that is still running.
    */
    void reset() noexcept;

    /** Frees the impulse and every buffer: the convolver outputs silence until the next init().
        Waits for background work first.
    */
    void release();

    int getHeadBlockSize() const noexcept       { return headBlockSize; }
    int getTailBlockSize() const noexcept       { return tailBlockSize; }
    int getImpulseLength() const noexcept       { return impulseLength; }

    /** True when the last stage exists (an impulse longer than two tail blocks). */
    bool hasBackgroundStage() const noexcept    { return tailOutput != nullptr; }

protected:
    /** Called on the processing thread when a tail block is ready for the last stage. */
    virtual void startBackgroundProcessing()    { startSpreadProcessing(); }

    /** Called on the processing thread before the last stage's result is used. */
    virtual void waitForBackgroundProcessing()  { finishSpreadProcessing(); }

    /** The last stage's work at once: convolves the handed-over tail block. */
    void doBackgroundProcessing() noexcept;

    /** The last stage's work spread over the head blocks of the next tail block: begins it. */
    void startSpreadProcessing() noexcept;

    /** Finishes the spread work (what the head blocks have not done yet); nothing if none runs. */
    void finishSpreadProcessing() noexcept;

private:
    void clearBuffers() noexcept;

    int headBlockSize = 0;
    int tailBlockSize = 0;
    int impulseLength = 0;
    int tailInputFill = 0;
    int precalculatedPosition = 0;
    int spreadSegmentsPerHeadBlock = 0;
    int spreadSegmentsLeft = 0;
    bool spreadRunning = false;

    FFTConvolver headConvolver, tailConvolver;
    ConvolutionFFT::RealBuffer tailInput, tailOutput, tailPrecalculated, backgroundInput;
};

} // namespace kobu
