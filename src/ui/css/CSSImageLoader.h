#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kobu::simple_css
{

/** Runs the picture loads of CSS image components, each on a thread of its own, and ends
    them before JUCE shuts down.

    A load that its component abandons is not waited for: its thread finishes the read on its
    own and drops the picture. A thread must never outlive the code it runs, though: when the
    process ends, or a host unloads the plug-in after its last instance went, the library's
    objects (libcurl, which JUCE loads itself and closes at the end, the message manager) go
    while a load could still be inside them. So the loader is deleted at JUCE's shutdown
    (juce::DeletedAtShutdown, before the message manager), and its destructor abandons every
    running load and waits for its thread to end, at most shutdownTimeoutMs. A load ends on
    its own once abandoned: a slow or silent server is dropped by the read's own limits.

    The threads hold only their load (the reader and the result); the component's callback is
    called, and dropped, on the message thread only. Message thread only, apart from the loads.
*/
class CSSImageLoader : private juce::DeletedAtShutdown
{
public:
    /** Reads a picture on a load's thread; it may stop early when the flag is set. */
    using Reader = std::function<juce::Image (const std::atomic<bool>& shouldStop)>;

    /** One load, shared by its thread, the loader and the component that asked for it. */
    class Load
    {
    public:
        /** Drops the load's result and its callback (message thread): nothing is called any
            more, and the thread stops reading where it can.
        */
        void abandon();

    private:
        friend class CSSImageLoader;

        Reader reader;
        std::function<void (const juce::Image&)> onLoaded;
        juce::Image result;
        std::atomic<bool> abandoned { false };
        bool finished = false;      // guarded by the loader's shared lock
    };

    ~CSSImageLoader() override;

    /** Starts reading on a new thread. Unless the load is abandoned first, the callback is
        called on the message thread with the picture (empty when the read failed). Returns
        nullptr when no thread could be started.
    */
    std::shared_ptr<Load> start (Reader reader, std::function<void (const juce::Image&)> onLoaded);

    /** How many loads are running (abandoned ones included). */
    int getNumRunningLoads() const;

    /** The name every load's thread runs under. */
    static constexpr const char* threadName = "Load image";

    /** The longest the loader waits, when JUCE shuts down, for abandoned loads to end (as long
        as one load may take). A thread still running after it is left to the process.
    */
    static constexpr int shutdownTimeoutMs = 10000;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (CSSImageLoader)

private:
    CSSImageLoader() = default;

    /** What a thread reports its end through: shared, so that a thread the loader gave up on
        never touches the loader itself.
    */
    struct Signal
    {
        std::mutex lock;
        std::condition_variable ended;
    };

    struct Running
    {
        std::shared_ptr<Load> load;
        std::thread thread;
    };

    void joinFinishedThreads();

    const std::shared_ptr<Signal> signal = std::make_shared<Signal>();
    std::vector<Running> running;

    JUCE_DECLARE_NON_COPYABLE (CSSImageLoader)
};

} // namespace kobu::simple_css
