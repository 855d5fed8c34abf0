/*
 * Splits a long impulse between a convolver with small blocks for its start and one with large
 * blocks for the rest. process() runs the head at once, adds tail output computed earlier, and
 * gathers input until a tail block is full. At that point it waits for the running tail job, swaps
 * its result in, and starts the next job on a copy of the gathered input. The job either runs
 * whole through doBackgroundProcessing() or is spread over the following head blocks. While it
 * runs, tailConvolver, backgroundInput and tailOutput belong to it, so release() and reset() wait
 * before touching them.
 */
#include "nodegraph/dsp/convolution/TwoStageFFTConvolver.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <utility>

namespace kobu
{

namespace
{
void clear (ConvolutionFFT::RealBuffer& b, int numSamples) noexcept
{
    // The tail buffers are null when the impulse is too short for a tail stage.
    if (b != nullptr)
        std::fill (b.get(), b.get() + numSamples, 0.0f);
}
} // namespace

bool TwoStageFFTConvolver::init (int newHeadBlockSize, int newTailBlockSize, const float* impulse, int length, int fftTypeCode)
{
    release();

    if (newHeadBlockSize < 1)
        return false;

    if (impulse == nullptr || length <= 0)
        return true;

    headBlockSize = juce::nextPowerOfTwo (newHeadBlockSize);
    // Both sizes are powers of two and the tail is no smaller, so a tail block is a whole number
    // of head blocks.
    tailBlockSize = std::max (headBlockSize, juce::nextPowerOfTwo (newTailBlockSize));
    impulseLength = length;

    // The first two tail blocks' worth in partitions of the head size: one transform of each
    // head block serves all of them.
    headConvolver.init (headBlockSize, impulse, std::min (length, 2 * tailBlockSize), fftTypeCode);

    if (length > 2 * tailBlockSize)
    {
        // The tail starts two tail blocks in because its result comes that late: one block passes
        // while the input is gathered and another while the job runs. Input from time 0 with
        // blocks of 4096 is complete at 4096 and heard from 8192.
        tailConvolver.init (tailBlockSize, impulse + 2 * tailBlockSize, length - 2 * tailBlockSize, fftTypeCode);
        tailInput = ConvolutionFFT::allocateReal ((size_t) tailBlockSize);
        tailOutput = ConvolutionFFT::allocateReal ((size_t) tailBlockSize);
        tailPrecalculated = ConvolutionFFT::allocateReal ((size_t) tailBlockSize);
        backgroundInput = ConvolutionFFT::allocateReal ((size_t) tailBlockSize);

        // The older tail partitions, shared among the head blocks between a start and its wait;
        // where there are two or more such blocks, the last of them transforms back, so that
        // the block that waits pays only for the next forward transform.
        const auto headBlocksBetween = tailBlockSize / headBlockSize - 1;
        // With a head of 512 and a tail of 4096 there are 7 head blocks between, of which 6 share
        // the segments. For 20 tail segments, the 19 older ones take (19 + 5) / 6 = 4 per head
        // block. Equal sizes give 0 between, and the 1 here avoids dividing by zero.
        const auto sharing = std::max (1, headBlocksBetween >= 2 ? headBlocksBetween - 1 : headBlocksBetween);
        spreadSegmentsPerHeadBlock = (tailConvolver.getNumSegments() - 1 + sharing - 1) / sharing;
    }

    tailInputFill = 0;
    precalculatedPosition = 0;
    return true;
}

void TwoStageFFTConvolver::release()
{
    // tailOutput exists only with a tail stage, and a job may still be writing to it.
    if (tailOutput != nullptr)
        waitForBackgroundProcessing();

    headConvolver.release();
    tailConvolver.release();
    tailInput.reset();
    tailOutput.reset();
    tailPrecalculated.reset();
    backgroundInput.reset();
    headBlockSize = tailBlockSize = impulseLength = tailInputFill = precalculatedPosition = spreadSegmentsPerHeadBlock = spreadSegmentsLeft = 0;
    spreadRunning = false;
}

void TwoStageFFTConvolver::reset() noexcept
{
    if (tailOutput != nullptr)
        waitForBackgroundProcessing();

    headConvolver.reset();
    tailConvolver.reset();
    clearBuffers();
}

void TwoStageFFTConvolver::clearBuffers() noexcept
{
    clear (tailInput, tailBlockSize);
    clear (tailOutput, tailBlockSize);
    clear (tailPrecalculated, tailBlockSize);
    clear (backgroundInput, tailBlockSize);
    tailInputFill = 0;
    precalculatedPosition = 0;
    spreadSegmentsLeft = 0;
    spreadRunning = false;
}

void TwoStageFFTConvolver::doBackgroundProcessing() noexcept
{
    // Always one whole tail block, so tailConvolver is at a block boundary again afterwards.
    if (tailOutput != nullptr)
        tailConvolver.process (backgroundInput.get(), tailOutput.get(), tailBlockSize);
}

void TwoStageFFTConvolver::startSpreadProcessing() noexcept
{
    if (tailOutput == nullptr)
        return;

    tailConvolver.beginBlock (backgroundInput.get());
    // The newest block's segment is not counted, as finishBlock() adds it.
    spreadSegmentsLeft = tailConvolver.getNumSegments() - 1;
    spreadRunning = true;
}

void TwoStageFFTConvolver::finishSpreadProcessing() noexcept
{
    // A second call does nothing. A call that comes early is also complete, since finishBlock()
    // multiplies in any segments still left.
    if (! spreadRunning)
        return;

    tailConvolver.finishBlock (tailOutput.get());
    spreadRunning = false;
}

void TwoStageFFTConvolver::process (const float* input, float* output, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    if (impulseLength == 0)
    {
        std::fill (output, output + numSamples, 0.0f);
        return;
    }

    if (tailOutput == nullptr)
    {
        headConvolver.process (input, output, numSamples);
        return;
    }

    int processed = 0;

    while (processed < numSamples)
    {
        // Stops at the next head block boundary, and so never passes the end of the tail block:
        // 700 samples gathered with a head of 512 leave 512 - 188 = 324.
        const auto numThisTime = std::min (numSamples - processed, headBlockSize - (tailInputFill % headBlockSize));

        // The head first: it overwrites the output (and may work in place), so the input of
        // this stretch is kept for the last stage before.
        std::copy (input + processed, input + processed + numThisTime, tailInput.get() + tailInputFill);
        headConvolver.process (input + processed, output + processed, numThisTime);

        const auto* precalculated = tailPrecalculated.get() + precalculatedPosition;

        for (int i = 0; i < numThisTime; ++i)
            output[processed + i] += precalculated[i];

        precalculatedPosition += numThisTime;
        tailInputFill += numThisTime;

        if (tailInputFill == tailBlockSize)
        {
            // The rest, once per tail block.
            waitForBackgroundProcessing();
            // The finished result becomes the one to play, and the buffer just played out becomes
            // the next job's target, without copying.
            std::swap (tailPrecalculated, tailOutput);
            // tailInput is refilled from the very next sample, so the job needs a copy that stays
            // still.
            std::copy (tailInput.get(), tailInput.get() + tailBlockSize, backgroundInput.get());
            startBackgroundProcessing();
            tailInputFill = 0;
            precalculatedPosition = 0;
        }
        else if (tailInputFill % headBlockSize == 0 && spreadRunning)
        {
            // Each head block does one or the other, so the transform back never falls on a call
            // that also multiplies segments in.
            if (spreadSegmentsLeft > 0)
                spreadSegmentsLeft = tailConvolver.accumulateSegments (spreadSegmentsPerHeadBlock);
            else
                finishSpreadProcessing();
        }

        processed += numThisTime;
    }
}

} // namespace kobu
