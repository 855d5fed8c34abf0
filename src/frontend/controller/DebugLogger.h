#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace kobu
{

class Processor;

/** The main controller's diagnostic recorder.

    This is the part of the logger that the module tree relies on: the switch that tells whether
    logging is active (it starts switched off; the log file and its records come with the
    logger's own work) and the timing of module work for performance warnings, through
    ScopedPerformanceWarning.

    Logging counts as active while the logger is enabled and has written fewer than
    maxNumWrittenErrors errors.
*/
class DebugLogger
{
public:
    /** The pieces of work that timing scopes measure. */
    enum class Location : int
    {
        Empty = 0,
        MainRenderCallback,
        SynthChainRendering,
        SynthPreVoiceRendering,
        SynthPostVoiceRenderingGainMod,
        SynthPostVoiceRendering,
        SynthRendering,
        TimerCallback,
        SynthVoiceRendering,
        MultiMicSampleRendering,
        SampleRendering,
        SampleLoaderPreFillVoiceBufferRead,
        SampleLoaderPreFillVoiceBufferWrite,
        SampleLoaderPostFillVoiceBuffer,
        SampleLoaderPostFillVoiceBufferWrapped,
        SampleVoiceBufferFill,
        SampleVoiceBufferFillPost,
        SampleLoaderReadOperation,
        MasterEffectRendering,
        ConvolutionRendering,
        VoiceEffectRendering,
        ScriptFXRendering,
        ScriptFXRenderingPost,
        ModulatorChainVoiceRendering,
        ModulatorChainTimeVariantRendering,
        DspInstanceRendering,
        DspInstanceRenderingPost,
        NoteOnCallback,
        NoteOffCallback,
        ScriptMidiEventCallback,
        SampleStart,
        DeleteOneSample,
        DeleteAllSamples,
        AddOneSample,
        AddMultipleSamples,
        SampleMapLoading,
        SampleMapLoadingFromFile,
        SamplePreloadThread,
        numLocations
    };

    /** Logging stops being active once this many errors have been written. */
    static constexpr int maxNumWrittenErrors = 200;

    DebugLogger() = default;

    /** True while the logger is enabled and has written fewer than 200 errors. */
    bool isLogging() const noexcept
    {
        return enabled.load (std::memory_order_relaxed)
                && numWrittenErrors.load (std::memory_order_relaxed) < maxNumWrittenErrors;
    }

    /** The warning level: 0 "Low", 1 "Mid", 2 "High" (the default). */
    int getWarningLevel() const noexcept        { return warningLevel.load (std::memory_order_relaxed); }

    /** The share of a block's duration that a location may take before it is warned about
        (0 for locations that are not watched).
    */
    static double getLocationFactor (int location) noexcept;

    /** The factor of a warning level: 3 for Low, 2 for Mid, 1 for High and anything else. */
    static double getLevelFactor (int level) noexcept;

    //==============================================================================
    /** The process-wide timing statistics of one location. */
    struct LocationStatistics
    {
        std::atomic<double> totalMilliseconds { 0.0 };
        std::atomic<int> numCalls { 0 };
    };

    static LocationStatistics& getStatistics (int location) noexcept;

    /** The location of the last performance warning, 0 when none is pending. While one is
        pending, no further warning is raised for any location.
    */
    static std::atomic<int>& getPendingWarningLocation() noexcept;

    //==============================================================================
    /** Times a module's work on the audio thread for the performance warnings.

        It reads only flags and the high-resolution counter, takes no lock and allocates
        nothing.
    */
    class ScopedPerformanceWarning
    {
    public:
        ScopedPerformanceWarning (Processor* processor, Location location) noexcept;
        ~ScopedPerformanceWarning() noexcept;

        /** The start time in milliseconds, 0 when logging was not active. */
        double getStartTime() const noexcept    { return startTime; }

    private:
        const int location;
        double startTime = 0.0;
        juce::WeakReference<Processor> processorReference;

        JUCE_DECLARE_NON_COPYABLE (ScopedPerformanceWarning)
    };

    //==============================================================================
    /** A text that waits to be written to the log, with where and when it was recorded. */
    struct StringMessage
    {
        int messageIndex = 0;       ///< running number of logMessage() calls
        int callbackIndex = 0;      ///< the audio callback during which it was recorded
        double timestamp = 0.0;     ///< seconds since the logger was created
        juce::String message;
    };

    /** The most pending messages kept; older ones are dropped when nobody writes them out. */
    static constexpr int maxNumPendingMessages = 1024;

    /** Records a text message for the log. It does not check whether logging is on; any
        thread except the audio thread, never fails.
    */
    void logMessage (const juce::String& message);

    /** A copy of the messages that wait to be written. */
    juce::Array<StringMessage> getPendingMessages() const;

    /** The index of the current audio callback, which stamps the recorded messages. */
    void setCallbackIndex (int newIndex) noexcept   { callbackIndex.store (newIndex, std::memory_order_relaxed); }

private:
    std::atomic<bool> enabled { false };
    std::atomic<int> numWrittenErrors { 0 };
    std::atomic<int> warningLevel { 2 };

    std::atomic<int> callbackIndex { 0 };
    const juce::uint32 startTime = juce::Time::getMillisecondCounter();
    mutable juce::CriticalSection messageLock;
    int messageCounter = 0;
    juce::Array<StringMessage> pendingMessages;

    JUCE_DECLARE_NON_COPYABLE (DebugLogger)
};

} // namespace kobu
