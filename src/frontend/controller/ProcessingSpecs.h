#pragma once

#include "update/LambdaBroadcaster.h"

#include <atomic>

namespace kobu
{

/** The rates and block sizes that the main controller's preparation works out (the host's,
    the processing ones with oversampling, and the limits that shape them), with the
    broadcasters that announce them. A base of the main controller, which writes the values;
    everyone may read them from any thread.
*/
class ProcessingSpecs
{
public:
    ProcessingSpecs() = default;
    virtual ~ProcessingSpecs() = default;

    /** The rate and block size every module sees; -1 until the first preparation. */
    double getProcessingSampleRate() const noexcept                 { return processingSampleRate.load(); }
    int getProcessingBlockSize() const noexcept                     { return processingBlockSize.load(); }

    /** The host's values of the last preparation; 0 until then. */
    double getOriginalSampleRate() const noexcept                   { return hostSampleRate.load(); }
    int getOriginalBlockSize() const noexcept                       { return hostBlockSize.load(); }

    int getMaximumBlockSize() const noexcept                        { return maximumBlockSize.load(); }
    double getMinimumSampleRate() const noexcept                    { return minimumSampleRate.load(); }
    int getOversamplingFactor() const noexcept                      { return oversamplingFactor.load(); }

    /** Receives (processing sample rate, processing block size) after every preparation. */
    LambdaBroadcaster<double, int>& getProcessingSpecsBroadcaster() noexcept { return processingSpecsBroadcaster; }

    /** Receives the length of the rendered blocks when it changes, on the audio thread. */
    LambdaBroadcaster<int>& getBlockLengthBroadcaster() noexcept    { return blockLengthBroadcaster; }

    /** Receives the applied offline switch of the host. */
    LambdaBroadcaster<bool>& getNonRealtimeBroadcaster() noexcept   { return nonRealtimeBroadcaster; }

protected:
    std::atomic<double> hostSampleRate { 0.0 };
    std::atomic<int> hostBlockSize { 0 };
    std::atomic<int> maximumBlockSize { 512 };
    std::atomic<int> oversamplingFactor { 1 };
    std::atomic<double> minimumSampleRate { 0.0 };
    std::atomic<double> processingSampleRate { -1.0 };
    std::atomic<int> processingBlockSize { -1 };

    LambdaBroadcaster<double, int> processingSpecsBroadcaster;
    LambdaBroadcaster<int> blockLengthBroadcaster;
    LambdaBroadcaster<bool> nonRealtimeBroadcaster;

private:
    ProcessingSpecs (const ProcessingSpecs&) = delete;
    ProcessingSpecs& operator= (const ProcessingSpecs&) = delete;
};

} // namespace kobu
