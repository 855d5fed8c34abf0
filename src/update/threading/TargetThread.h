#pragma once

namespace kobu
{

/** The classes of threads that the engine tells apart.

    The lock holder records store these values, and work can be sent to a thread of a class.
    A thread is classified by what it was registered as; see EngineLocks::classifyCurrentThread().
*/
enum class TargetThread : int
{
    MessageThread       = 0,  ///< the message thread
    SampleLoadingThread = 1,  ///< the registered sample-loading thread
    AudioThread         = 2,  ///< any registered audio thread
    AudioExportThread   = 3,  ///< the offline renderer's thread (classified as AudioThread while it renders)
    ScriptingThread     = 4,  ///< the registered scripting thread
    numTargetThreads    = 5,  ///< not a thread class
    UnknownThread       = 6,  ///< any other thread
    Free                = 7   ///< nobody: the value of a holder record when the lock is free
};

/** The name the system shows for a thread class ("Message Thread", "Free (unlocked)", ...). */
const char* getTargetThreadName (TargetThread threadClass) noexcept;

} // namespace kobu
