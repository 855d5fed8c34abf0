/*
 * Runs each picture load on its own thread and delivers the result on the message thread. A load
 * is shared by its caller, its thread and the list of running loads, so it lives until the last of
 * them lets go. The finished flags are guarded by the signal's lock, but the list itself is not,
 * so one thread must do all the starting, joining and counting.
 */
#include "ui/css/CSSImageLoader.h"

#include <chrono>
#include <system_error>

namespace kobu::simple_css
{

JUCE_IMPLEMENT_SINGLETON (CSSImageLoader)

void CSSImageLoader::Load::abandon()
{
    abandoned = true;
    onLoaded = nullptr;
}

CSSImageLoader::~CSSImageLoader()
{
    for (auto& r : running)
        r.load->abandon();

    {
        std::unique_lock<std::mutex> sl (signal->lock);
        // Returns as soon as all loads have finished, or after the timeout with some still
        // reading.
        signal->ended.wait_for (sl, std::chrono::milliseconds (shutdownTimeoutMs), [this]
        {
            for (const auto& r : running)
                if (! r.load->finished)
                    return false;

            return true;
        });
    }

    // A finished thread has left its load and only returns: joining it waits for no read.
    for (auto& r : running)
    {
        bool finished;

        {
            const std::lock_guard<std::mutex> sl (signal->lock);
            finished = r.load->finished;
        }

        if (finished)
            r.thread.join();
        else
            r.thread.detach();
    }

    clearSingletonInstance();
}

std::shared_ptr<CSSImageLoader::Load> CSSImageLoader::start (Reader reader, std::function<void (const juce::Image&)> onLoaded)
{
    joinFinishedThreads();

    auto load = std::make_shared<Load>();
    load->reader = std::move (reader);
    load->onLoaded = std::move (onLoaded);

    // Captures the load and the signal but not the loader, because a detached thread may outlive
    // it.
    auto body = [load, s = signal]
    {
        juce::Thread::setCurrentThreadName (threadName);
        auto picture = load->reader (load->abandoned);

        if (! load->abandoned)
        {
            load->result = std::move (picture);

            // The message manager outlives the loader, which waits for this thread.
            juce::MessageManager::callAsync ([load]
            {
                // The threads of loads that ended before are joined here as well as at the
                // next start, so that finished threads do not pile up.
                if (auto* loader = getInstanceWithoutCreating())
                    loader->joinFinishedThreads();

                if (! load->abandoned && load->onLoaded != nullptr)
                {
                    // Moved to a local first, because the callback may drop or abandon its own
                    // load, which clears onLoaded while the function is still running.
                    const auto callback = std::move (load->onLoaded);
                    load->onLoaded = nullptr;
                    callback (load->result);
                }
            });
        }

        {
            const std::lock_guard<std::mutex> sl (s->lock);
            load->finished = true;
        }

        s->ended.notify_all();
    };

    // Reserving first keeps push_back from allocating once the thread runs: if that threw,
    // destroying the joinable thread would terminate the program.
    running.reserve (running.size() + 1);

    try
    {
        running.push_back ({ load, std::thread (std::move (body)) });
    }
    catch (const std::system_error&)
    {
        return nullptr;
    }

    return load;
}

int CSSImageLoader::getNumRunningLoads() const
{
    const std::lock_guard<std::mutex> sl (signal->lock);
    int n = 0;

    // Abandoned loads count too until their threads finish.
    for (const auto& r : running)
        if (! r.load->finished)
            ++n;

    return n;
}

void CSSImageLoader::joinFinishedThreads()
{
    for (auto it = running.begin(); it != running.end();)
    {
        bool finished;

        {
            const std::lock_guard<std::mutex> sl (signal->lock);
            finished = it->load->finished;
        }

        if (finished)
        {
            // The flag is the thread's last step but for the notification, so this join is short.
            it->thread.join();
            it = running.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

} // namespace kobu::simple_css
