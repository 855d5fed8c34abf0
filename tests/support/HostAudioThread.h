#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kobu::test
{

/** One thread that runs the jobs it is given, one at a time, as a host's audio thread
    renders block after block.
*/
class HostAudioThread
{
public:
    HostAudioThread() : thread ([this] { run(); }) {}

    ~HostAudioThread()
    {
        {
            const std::lock_guard<std::mutex> sl (lock);
            quit = true;
        }

        wake.notify_all();
        thread.join();
    }

    /** Runs the job on the thread and waits for it; false when it did not end in time. */
    bool call (std::function<void()> f)
    {
        std::unique_lock<std::mutex> sl (lock);
        job = std::move (f);
        jobDone = false;
        wake.notify_all();
        return wake.wait_for (sl, std::chrono::seconds (60), [this] { return jobDone; });
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> sl (lock);

        for (;;)
        {
            wake.wait (sl, [this] { return quit || job != nullptr; });

            if (job == nullptr)
                return;

            auto f = std::move (job);
            job = nullptr;

            sl.unlock();
            f();
            sl.lock();

            jobDone = true;
            wake.notify_all();
        }
    }

    std::mutex lock;
    std::condition_variable wake;
    std::function<void()> job;
    bool jobDone = false, quit = false;
    std::thread thread;
};

} // namespace kobu::test
