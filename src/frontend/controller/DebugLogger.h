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

    /** The kinds of failure records; the values are part of the log's format. */
    enum class FailureType : int
    {
        Empty = 0,
        SampleRateChange,
        Assertion,
        BufferSizeChange,
        PerformanceWarning,
        BurstLeft,
        BurstRight,
        ClickLeft,
        ClickRight,
        AudioThreadWasLocked,
        Discontinuity,
        PriorityInversion,
        SampleLoadingError,
        StreamingFailure,
        SoftBypassFailure,
        numFailureTypes
    };

    /** Logging stops being active once this many errors have been written. */
    static constexpr int maxNumWrittenErrors = 200;

    /** Room for pending failure records; a failure that finds it full is dropped, so that
        the audio thread never grows the list.
    */
    static constexpr int maxNumPendingFailures = 304;

    /** Samples beyond plus or minus this count as clicks or bursts. */
    static constexpr float maxSampleValue = 32.0f;

    DebugLogger();

    /** Starts and stops recording (message thread). Starting resets the written-error count. */
    void startLogging();
    void stopLogging() noexcept                 { enabled.store (false, std::memory_order_relaxed); }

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

    //==============================================================================
    /** Something that went wrong while rendering, recorded for the log. */
    struct Failure
    {
        int messageIndex = 0;
        int callbackIndex = 0;
        double timestamp = 0.0;                     ///< seconds since the logger was created
        juce::String id;                            ///< names the origin (a module's id), may be empty
        juce::WeakReference<Processor> processor;
        int location = 0;                           ///< a Location value
        int failureType = 0;                        ///< a FailureType value
        double additionalInfo = 0.0;                ///< the value the failure is about (0: none)
    };

    /** A failure made with the next message index, the current callback index and the time
        now. Allocates nothing (the id text is shared).
    */
    Failure makeFailure (Processor* p, int location, FailureType type, const juce::String& id, double additionalInfo) noexcept;

    /** Appends the failure. Any thread, the audio thread included: it never waits and never
        allocates; when another thread is appending, or the list is full, the record is
        dropped. Callers check isLogging() first.
    */
    void logFailure (const Failure& f) noexcept;

    /** While logging: an Assertion failure with the value, when the condition is false. */
    void checkAssertion (Processor* p, int location, bool condition, double value) noexcept;

    /** While logging: a click (one sample) or a burst (more) of the side when samples lie
        beyond plus or minus maxSampleValue, with the most extreme value as additional info.
    */
    void checkSampleRange (Processor* p, int location, bool isLeftChannel, const float* data, int numSamples,
                           const juce::String& id) noexcept;

    /** A copy of the failures that wait to be written. */
    juce::Array<Failure> getPendingFailures() const;

private:
    std::atomic<bool> enabled { false };
    std::atomic<int> numWrittenErrors { 0 };
    std::atomic<int> warningLevel { 2 };

    std::atomic<int> callbackIndex { 0 };
    const juce::uint32 startTime = juce::Time::getMillisecondCounter();
    mutable juce::CriticalSection messageLock;
    std::atomic<int> messageCounter { 0 };
    juce::Array<StringMessage> pendingMessages;

    // The audio thread appends under a single attempt at this lock; the list never grows
    // past the room made when the logger is built.
    mutable juce::SpinLock failureLock;
    juce::Array<Failure> pendingFailures;

    JUCE_DECLARE_NON_COPYABLE (DebugLogger)
};

} // namespace kobu
