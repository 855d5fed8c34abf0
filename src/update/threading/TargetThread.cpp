/*
 * Gives each thread class a fixed string literal, so the pointer stays valid for the whole run and
 * the caller frees nothing.
 */
#include "update/threading/TargetThread.h"

namespace kobu
{

const char* getTargetThreadName (TargetThread threadClass) noexcept
{
    switch (threadClass)
    {
        case TargetThread::MessageThread:        return "Message Thread";
        case TargetThread::SampleLoadingThread:  return "Sample Thread";
        case TargetThread::AudioThread:          return "Audio Thread";
        // Shares the audio thread's name, so the text can't tell AudioExportThread from
        // AudioThread; compare the enum values for that.
        case TargetThread::AudioExportThread:    return "Audio Thread";
        case TargetThread::ScriptingThread:      return "Scripting Thread";
        case TargetThread::Free:                 return "Free (unlocked)";
        case TargetThread::numTargetThreads:
        case TargetThread::UnknownThread:
        default:                                 return "Unknown Thread";
    }
}

} // namespace kobu
