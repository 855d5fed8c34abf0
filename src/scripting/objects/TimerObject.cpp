#include "scripting/objects/TimerObject.h"

#include "scripting/api/LambdaValueInformation.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingObjects
{

namespace
{
    using V = const juce::var&;

    TimerObject& timerOf (ApiClass* o) noexcept     { return static_cast<TimerObject&> (*o); }

    namespace timerMethods
    {
        juce::var isTimerRunning (ApiClass* o)      { return timerOf (o).isTimerRunning(); }
        juce::var startTimer (ApiClass* o, V ms)    { timerOf (o).startTimer ((int) ms); return juce::var::undefined(); }
        juce::var stopTimer (ApiClass* o)           { timerOf (o).stopTimer(); return juce::var::undefined(); }
        juce::var setTimerCallback (ApiClass* o, V f) { timerOf (o).setTimerCallback (f); return juce::var::undefined(); }
        juce::var resetCounter (ApiClass* o)        { timerOf (o).resetCounter(); return juce::var::undefined(); }
        juce::var getMilliSecondsSinceCounterReset (ApiClass* o) { return timerOf (o).getMilliSecondsSinceCounterReset(); }
    } // namespace timerMethods

    juce::int64 millisecondsSince (juce::uint32 start) noexcept
    {
        // The counter wraps after 49 days: the unsigned difference stays right across it.
        return (juce::int64) (juce::uint32) (juce::Time::getMillisecondCounter() - start);
    }
} // namespace

//==============================================================================
struct TimerObject::Ticker : public juce::Timer
{
    ~Ticker() override
    {
        stopTimer();
    }

    /** Queues a call of the callback, or stops when there is none left to call. */
    void timerCallback() override
    {
        std::unique_ptr<WeakCallbackHolder> copy;

        {
            const juce::SpinLock::ScopedLockType sl (lock);

            if (callback != nullptr)
                copy = std::make_unique<WeakCallbackHolder> (*callback);
        }

        // A function that is gone, or that belongs to a script that was recompiled or
        // ended, never runs again.
        if (copy == nullptr || ! copy->isValid() || copy->getEngine() == nullptr)
        {
            stopTimer();
            return;
        }

        // The call may run the script at once and the script may drop the timer object:
        // nothing of this object is touched after it.
        copy->call (nullptr, 0);
    }

    /** Swaps the callback under the lock; v holds the previous one afterwards. */
    void exchange (std::unique_ptr<WeakCallbackHolder>& v)
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        std::swap (callback, v);
    }

    juce::SpinLock lock;
    std::unique_ptr<WeakCallbackHolder> callback;
};

TimerObject::TimerObject (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 0),
      ControlledObject (ProcessorWithScriptingContent::getMainControllerOf (processor), true),
      ticker (std::make_shared<Ticker>())
{
    using namespace timerMethods;

    registerMethod0 ("isTimerRunning", timerMethods::isTimerRunning);
    registerMethod1 ("startTimer", timerMethods::startTimer);
    registerMethod0 ("stopTimer", timerMethods::stopTimer);
    registerMethod1 ("setTimerCallback", timerMethods::setTimerCallback);
    registerMethod0 ("resetCounter", timerMethods::resetCounter);
    registerMethod0 ("getMilliSecondsSinceCounterReset", timerMethods::getMilliSecondsSinceCounterReset);
}

TimerObject::~TimerObject()
{
    ticker->stopTimer();
    masterReference.clear();

    std::unique_ptr<WeakCallbackHolder> previous;
    ticker->exchange (previous);
    previous.reset();

    // A tick may be running on the message thread right now: the ticker goes there.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && ! mm->isThisTheMessageThread())
        juce::MessageManager::callAsync ([t = std::move (ticker)] {});
}

juce::Identifier TimerObject::getObjectName() const
{
    static const juce::Identifier name ("Timer");
    return name;
}

//==============================================================================
bool TimerObject::isTimerRunning() const noexcept
{
    return ticker->isTimerRunning();
}

void TimerObject::startTimer (int intervalMilliseconds)
{
    if (intervalMilliseconds <= minimumIntervalMilliseconds)
        throw juce::String ("Go easy on the timer");

    ticker->startTimer (intervalMilliseconds);
    resetCounter();
}

void TimerObject::stopTimer()
{
    ticker->stopTimer();
}

juce::int64 TimerObject::getMilliSecondsSinceCounterReset() const noexcept
{
    return millisecondsSince (counterStart.load());
}

void TimerObject::setTimerCallback (const juce::var& f)
{
    // The function is held weakly: a function that the script drops stops the timer at its
    // next tick. One that only the call handed over (an anonymous function) has nobody else
    // to keep it, and the holder keeps that one itself.
    auto newCallback = std::make_unique<WeakCallbackHolder> (getScriptProcessor(), this, f, 0);
    newCallback->bindThisObject (this);
    newCallback->registerAsCallbackSource (this, "timerCallback");

    // The replaced callback is freed here, after the lock.
    ticker->exchange (newCallback);
}

//==============================================================================
juce::ReferenceCountedObjectPtr<DebugInformationBase> TimerObject::getChildElement (int index)
{
    if (index == 0)
    {
        juce::WeakReference<TimerObject> weakThis (this);

        return new LambdaValueInformation ([weakThis]() -> juce::var
        {
            if (auto* t = weakThis.get())
                return t->getMilliSecondsSinceCounterReset();

            return (juce::int64) 0;
        }, juce::Identifier ("%PARENT%.durationSinceReset"), {}, getTypeNumber(), {});
    }

    if (index == 1)
    {
        const juce::SpinLock::ScopedLockType sl (ticker->lock);

        if (ticker->callback != nullptr)
            return ticker->callback->createDebugObject ("timerCallback");

        return WeakCallbackHolder (getScriptProcessor(), nullptr, {}, 0).createDebugObject ("timerCallback");
    }

    return nullptr;
}

} // namespace kobu::ScriptingObjects
