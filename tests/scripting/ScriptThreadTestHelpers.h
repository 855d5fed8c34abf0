#pragma once

#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"

#include <gtest/gtest.h>

#include <thread>

namespace kobu::test
{

/** Waits until the script thread has run the tasks queued before, audio threads' included: a
    task queued now through the audio threads' lane (which a pass takes over after the tasks
    queued by other threads, in the order of the lane) runs after them. An object whose
    deliveries run there (a broadcaster) may go only then, as its script would let it go on
    that thread.
*/
inline ::testing::AssertionResult waitForTheScriptThread (MainController& mc)
{
    juce::WaitableEvent done;

    std::thread ([&]
    {
        const auto self = juce::Thread::getCurrentThreadId();
        mc.getEngineLocks().addAudioThread (self);
        mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, nullptr,
                                              [&done] (Processor*) { done.signal(); return juce::Result::ok(); });
        mc.getEngineLocks().removeAudioThread (self);
    }).join();

    if (done.wait (30000))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "the script thread never ran a task queued after the others";
}

} // namespace kobu::test
