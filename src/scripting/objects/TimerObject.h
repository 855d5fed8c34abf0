#pragma once

#include "frontend/controller/ControlledObject.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/api/WeakCallbackHolder.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace kobu::ScriptingObjects
{

/** The script object "Timer" ("Engine.createTimerObject()"): a timer of the script's own
    that calls a script function on every tick, beside the processor's timer callback. A
    script may make any number of them.

    The timer ticks on the message thread; every tick queues a call of the callback
    ("setTimerCallback") on the script thread pool. "startTimer" (milliseconds) refuses 10 ms
    or less with the script error "Go easy on the timer"; it also resets the counter
    ("resetCounter", "getMilliSecondsSinceCounterReset", which counts across the millisecond
    counter's wrap). The function is held weakly (an anonymous one that nothing else holds is
    kept by the timer): a tick that finds its function gone, or the script recompiled or
    ended, stops the timer.

    The timer stops when the script stops it, when the object goes and when its main
    controller shuts down (it is one of the controller's controlled objects), before any
    module is torn down.

    The callback may be replaced on the script thread while the message thread ticks: the
    exchange and the tick's copy of the callback happen under a lock of their own, and a
    replaced holder is freed outside it. The message-thread timer and that lock live in a
    part of their own, which an object destroyed on another thread leaves to the message
    thread to free, so that a tick that runs meanwhile never meets freed memory.
*/
class TimerObject : public ConstScriptingObject,
                    public ControlledObject
{
public:
    /** Intervals up to this many milliseconds are refused. */
    static constexpr int minimumIntervalMilliseconds = 10;

    explicit TimerObject (ProcessorWithScriptingContent* processor);
    ~TimerObject() override;

    juce::Identifier getObjectName() const override;

    //==============================================================================
    bool isTimerRunning() const noexcept;

    /** Throws "Go easy on the timer" (a script error) for 10 ms or less. */
    void startTimer (int intervalMilliseconds);
    void stopTimer();
    void setTimerCallback (const juce::var& f);
    void resetCounter() noexcept                                    { counterStart.store (juce::Time::getMillisecondCounter()); }
    juce::int64 getMilliSecondsSinceCounterReset() const noexcept;

    /** The controller shuts down: the timer stops. */
    void controllerClosing() override                    { stopTimer(); }

    //==============================================================================
    int getNumChildElements() const override                        { return 2; }
    juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;

private:
    /** The message-thread timer with the callback (see the class comment). */
    struct Ticker;

    std::atomic<juce::uint32> counterStart { juce::Time::getMillisecondCounter() };
    std::shared_ptr<Ticker> ticker;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TimerObject)
    JUCE_DECLARE_NON_COPYABLE (TimerObject)
};

} // namespace kobu::ScriptingObjects
