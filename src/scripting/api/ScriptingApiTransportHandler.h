#pragma once

#include "update/TempoListener.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "update/PooledUIUpdater.h"

#include <atomic>
#include <memory>

namespace kobu
{
class MainController;
class MasterClock;
}

namespace kobu::ScriptingApi
{

/** The script object "TransportHandler" ("Engine.createTransportHandler()"): lets a script
    follow the main controller's musical clock (tempo, transport, time signature, beats and
    grid steps) and steer its master clock (sync mode, internal start and stop, the grid).

    Every change callback is registered either synchronously (called at once on the thread
    that reports the change, normally the audio thread; inline functions only) or deferred
    (the reporting thread stores the values and marks the callback pending; the pooled UI
    updater delivers it on the message thread, which queues it on the script thread with the
    values stored last).

    The handler is a tempo listener of the main controller from construction to destruction,
    and a beat listener once a beat or grid callback is registered. A bypass callback follows
    the main controller's plug-in bypass handler (the host stopped or resumed calling the
    audio callback): it is called at once with the current state, and each change that the
    handler announces on the message thread queues it on the script thread.
*/
class TransportHandler : public ConstScriptingObject,
                         public TempoListener,
                         public PooledUIUpdater::Listener
{
public:
    explicit TransportHandler (ProcessorWithScriptingContent* processor);
    ~TransportHandler() override;

    juce::Identifier getObjectName() const override;

    /** The kinds of change a callback can follow. */
    enum class Kind { tempo, transport, signature, beat, grid, bypass, numKinds };

    //==============================================================================
    /** One registered callback: the values of its next call and the script function. */
    class Callback : public PooledUIUpdater::Broadcaster
    {
    public:
        Callback (TransportHandler& parent, Kind kind, const juce::var& f, bool synchronous);
        ~Callback() override;

        /** Stores the values of the next call. */
        void store (double a, double b, double c) noexcept;

        /** Stores the values and calls the function (synchronous) or marks it pending. */
        void fire (double a, double b, double c) noexcept;

        /** Queues the function with the stored values on the script thread. */
        void callDeferred();

        /** Calls the function at once on this thread with the stored values. */
        void callNow();

        bool holds (const juce::var& f) const noexcept;

        const Kind kind;
        const bool synchronous;

    private:
        int getNumArgs() const noexcept;
        void makeArguments (juce::var* args) const noexcept;

        std::atomic<double> values[3];
        juce::var function;
        WeakCallbackHolder callback;

        JUCE_DECLARE_NON_COPYABLE (Callback)
    };

    //==============================================================================
    void setOnChange (Kind kind, const juce::var& syncMode, const juce::var& f);

    /** Calls the function with the plug-in's bypass state, at once and at every change. */
    void setOnBypass (const juce::var& f);

    void setSyncMode (int mode);
    void startInternalClock (int timestamp);
    void stopInternalClock (int timestamp);
    void setEnableGrid (bool shouldBeEnabled, int tempoFactor);
    void sendGridSyncOnNextCallback();
    void stopInternalClockOnExternalStop (bool shouldStop);
    void setLinkBpmToSyncMode (bool shouldLink);
    bool isNonRealtime() const;
    void setLocalGridMultiplier (int factor);
    double getGridLengthInSamples() const;
    void setLocalGridBypassed (bool shouldBeBypassed);
    int getGridPosition (int timestamp) const;
    bool isPlaying() const;

    //==============================================================================
    void tempoChanged (double newTempo) override;
    void onTransportChange (bool isPlaying, double ppqPosition) override;
    void onSignatureChange (int nominator, int denominator) override;
    void onBeatChange (int beatIndex, bool newBar) override;
    void onGridChange (int gridIndex, int timestamp, bool firstGridEventInPlayback) override;

    void handlePooledMessage (PooledUIUpdater::Broadcaster* broadcaster) override;

    /** The sync mode argument of the setters: 911 or true synchronous, 912, 913 or false deferred. */
    static bool isSynchronousMode (const juce::var& mode);

private:
    friend class Callback;

    MainController* getController() const;
    MasterClock* getClock() const;
    void requestClockState (bool start, int timestamp);
    void fire (Kind kind, double a, double b = 0.0, double c = 0.0) noexcept;

    /** The bypass broadcaster's delivery (message thread): the bypass function runs on the
        message thread right after it (callBypassFunction()).
    */
    void bypassStateChanged (bool isBypassed);

    /** Runs the bypass function at once with the state, under the script lock. */
    void callBypassFunction (bool isBypassed);

    std::unique_ptr<Callback>& slot (Kind kind, bool synchronous) noexcept;

    std::atomic<double> bpm { 120.0 };
    std::atomic<bool> play { false };
    std::atomic<int> nominator { 4 }, denominator { 4 };
    std::atomic<int> beatIndex { 0 };
    std::atomic<bool> newBar { true };
    std::atomic<int> gridIndex { 0 }, gridTimestamp { 0 };
    std::atomic<bool> gridFirst { false };
    std::atomic<int> localGridMultiplier { 1 }, localGridShift { 0 };
    std::atomic<bool> gridRestart { false };
    std::atomic<bool> localGridBypassed { false };
    std::atomic<int> lastLocalGridIndex { -1 };

    std::unique_ptr<Callback> syncCallbacks[(int) Kind::numKinds];
    std::unique_ptr<Callback> asyncCallbacks[(int) Kind::numKinds];
    std::unique_ptr<Callback> bypassCallback;
    juce::CriticalSection bypassLock;

    JUCE_DECLARE_NON_COPYABLE (TransportHandler)
};

} // namespace kobu::ScriptingApi
