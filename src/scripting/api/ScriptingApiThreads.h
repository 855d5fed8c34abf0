#pragma once

#include "scripting/api/ConstScriptingObject.h"

namespace kobu
{
class MainController;
}

namespace kobu::ScriptingApi
{

/** The script object "Threads": which of the engine's threads runs the script, the names of
    threads and locks, whether audio runs or an offline render is in progress, and a way to
    run a function with the voices stopped.

    Its constants name the threads, and the locks of those threads: "Audio" 4 ("AudioLock"),
    "Scripting" 1 ("ScriptLock"), "Loading" 2 ("SampleLock"), "UI" 0 ("MessageLock"),
    "Unknown" 5 and "Free" 6 (no thread, a free lock); 3 is the iterator lock, which belongs to
    no thread.

    - "getCurrentThread", "getCurrentThreadName": the calling thread, classified by the main
      controller's kill-state handler (an offline render's thread counts as audio);
    - "isAudioRunning", "isCurrentlyExporting": the kill-state handler's answers;
    - "isLockedByCurrentThread" (lock): whether the calling thread holds that lock (false
      for a value that names no lock);
    - "getLockerThread" (thread) and "isLocked" (thread) answer from the constants alone;
    - "toString" (thread): the name of a thread constant;
    - "killVoicesAndCall" (function): runs the function with the voices stopped, on the
      sample-loading thread under the script lock (at once while no audio runs); true when
      it already ran;
    - "startProfiling" (options, function): not available in this product; does nothing.

    Every answer comes from the main controller at the moment of the call; without one
    (a processor that has gone, say) the thread counts as unknown and nothing is locked or
    running. Every script module registers one per compile.
*/
class Threads : public ConstScriptingObject
{
public:
    /** The constants, which double as lock types. */
    enum Thread
    {
        UI = 0,
        Scripting = 1,
        Loading = 2,
        Iterator = 3,
        Audio = 4,
        Unknown = 5,
        Free = 6
    };

    explicit Threads (ProcessorWithScriptingContent* processor);
    ~Threads() override;

    juce::Identifier getObjectName() const override;

    int getCurrentThread() const;
    juce::String getCurrentThreadName() const;
    bool isAudioRunning() const;
    bool isCurrentlyExporting() const;
    bool isLockedByCurrentThread (int lockType) const;
    bool killVoicesAndCall (const juce::var& function);

    /** Runs the script function (no arguments; the object lists it as its callback) under the
        script lock on the sample-loading thread with the voices killed, or at once when the
        calling thread may do so. True when it ran at once, false when it was handed on (or
        there is no function, processor or controller).
    */
    static bool killVoicesAndCall (ProcessorWithScriptingContent* processor, ApiClass* thisObject, const juce::var& function);

    /** The value itself for the constants 0, 1, 2, 4, 5 and 6, else 5 ("Unknown"). */
    static int getLockerThread (int thread) noexcept;

    /** "Message Thread", "Scripting Thread", ... for the constants; "Unknown Thread" for any
        other value.
    */
    static juce::String toString (int thread);

    /** The constant of a class of the kill-state handler's numbering (TargetThread). */
    static int fromTargetThread (int threadClass) noexcept;

private:
    MainController* getMainController() const;

    JUCE_DECLARE_NON_COPYABLE (Threads)
};

} // namespace kobu::ScriptingApi
