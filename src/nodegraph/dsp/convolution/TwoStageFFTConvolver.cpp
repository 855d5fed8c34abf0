#include "nodegraph/dsp/convolution/TwoStageFFTConvolver.h"

#include <algorithm>
#include <utility>

namespace kobu
{

namespace
{
void clear (ConvolutionFFT::RealBuffer& b, int numSamples) noexcept
{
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
    tailBlockSize = std::max (headBlockSize, juce::nextPowerOfTwo (newTailBlockSize));
    impulseLength = length;

    headConvolver.init (headBlockSize, impulse, std::min (length, tailBlockSize), fftTypeCode);

    if (length > tailBlockSize)
    {
        tailConvolver0.init (headBlockSize, impulse + tailBlockSize, std::min (length - tailBlockSize, tailBlockSize), fftTypeCode);
        tailOutput0 = ConvolutionFFT::allocateReal ((size_t) tailBlockSize);
        tailPrecalculated0 = ConvolutionFFT::allocateReal ((size_t) tailBlockSize);
    }

    if (length > 2 * tailBlockSize)
    {
        tailConvolver.init (tailBlockSize, impulse + 2 * tailBlockSize, length - 2 * tailBlockSize, fftTypeCode);
        tailOutput = ConvolutionFFT::allocateReal ((size_t) tailBlockSize);
        tailPrecalculated = ConvolutionFFT::allocateReal ((size_t) tailBlockSize);
        backgroundInput = ConvolutionFFT::allocateReal ((size_t) tailBlockSize);

        // The older tail partitions, shared among the head blocks between a start and its wait.
        const auto headBlocksBetween = std::max (1, tailBlockSize / headBlockSize - 1);
        spreadSegmentsPerHeadBlock = (tailConvolver.getNumSegments() - 1 + headBlocksBetween - 1) / headBlocksBetween;
    }

    if (tailOutput0 != nullptr)
        tailInput = ConvolutionFFT::allocateReal ((size_t) tailBlockSize);

    tailInputFill = 0;
    precalculatedPosition = 0;
    return true;
}

void TwoStageFFTConvolver::release()
{
    if (tailOutput != nullptr)
        waitForBackgroundProcessing();

    headConvolver.release();
    tailConvolver0.release();
    tailConvolver.release();
    tailInput.reset();
    tailOutput0.reset();
    tailPrecalculated0.reset();
    tailOutput.reset();
    tailPrecalculated.reset();
    backgroundInput.reset();
    headBlockSize = tailBlockSize = impulseLength = tailInputFill = precalculatedPosition = spreadSegmentsPerHeadBlock = 0;
    spreadRunning = false;
}

void TwoStageFFTConvolver::reset() noexcept
{
    if (tailOutput != nullptr)
        waitForBackgroundProcessing();

    headConvolver.reset();
    tailConvolver0.reset();
    tailConvolver.reset();
    clearBuffers();
}

void TwoStageFFTConvolver::clearBuffers() noexcept
{
    clear (tailInput, tailBlockSize);
    clear (tailOutput0, tailBlockSize);
    clear (tailPrecalculated0, tailBlockSize);
    clear (tailOutput, tailBlockSize);
    clear (tailPrecalculated, tailBlockSize);
    clear (backgroundInput, tailBlockSize);
    tailInputFill = 0;
    precalculatedPosition = 0;
    spreadRunning = false;
}

void TwoStageFFTConvolver::doBackgroundProcessing() noexcept
{
    if (tailOutput != nullptr)
        tailConvolver.process (backgroundInput.get(), tailOutput.get(), tailBlockSize);
}

void TwoStageFFTConvolver::startSpreadProcessing() noexcept
{
    if (tailOutput == nullptr)
        return;

    tailConvolver.beginBlock (backgroundInput.get());
    spreadRunning = true;
}

void TwoStageFFTConvolver::finishSpreadProcessing() noexcept
{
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

    if (tailInput == nullptr)
    {
        headConvolver.process (input, output, numSamples);
        return;
    }

    int processed = 0;

    while (processed < numSamples)
    {
        const auto numThisTime = std::min (numSamples - processed, headBlockSize - (tailInputFill % headBlockSize));

        // The head first: it overwrites the output (and may work in place), so the input of
        // this stretch is kept for the tail stages before.
        std::copy (input + processed, input + processed + numThisTime, tailInput.get() + tailInputFill);
        headConvolver.process (input + processed, output + processed, numThisTime);

        for (int i = 0; i < numThisTime; ++i)
            output[processed + i] += tailPrecalculated0[(size_t) (precalculatedPosition + i)];

        if (tailPrecalculated != nullptr)
            for (int i = 0; i < numThisTime; ++i)
                output[processed + i] += tailPrecalculated[(size_t) (precalculatedPosition + i)];

        precalculatedPosition += numThisTime;
        tailInputFill += numThisTime;

        // The second part of the impulse, one head block at a time.
        if (tailInputFill % headBlockSize == 0)
        {
            const auto offset = tailInputFill - headBlockSize;
            tailConvolver0.process (tailInput.get() + offset, tailOutput0.get() + offset, headBlockSize);

            if (tailInputFill == tailBlockSize)
                std::swap (tailPrecalculated0, tailOutput0);
            else if (spreadRunning)
                tailConvolver.accumulateSegments (spreadSegmentsPerHeadBlock);
        }

        // The rest, once per tail block.
        if (tailPrecalculated != nullptr && tailInputFill == tailBlockSize)
        {
            waitForBackgroundProcessing();
            std::swap (tailPrecalculated, tailOutput);
            std::copy (tailInput.get(), tailInput.get() + tailBlockSize, backgroundInput.get());
            startBackgroundProcessing();
        }

        if (tailInputFill == tailBlockSize)
        {
            tailInputFill = 0;
            precalculatedPosition = 0;
        }

        processed += numThisTime;
    }
}

} // namespace kobu
