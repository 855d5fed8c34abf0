#pragma once

#include <juce_core/juce_core.h>

#include "update/Dispatchable.h"
#include "frontend/controller/MultithreadedQueue.h"

#include <atomic>
#include <functional>

namespace kobu
{

class MainController;
class Processor;

/** The console: messages for the developer, with their level and the module they
    concern.

    Any thread may add a message; it is pushed into a lock-free queue. The messages wait
    there until a consumer on the message thread takes them (the console view; tests).
    While nobody takes them, the queue keeps the newest maxNumMessages messages: each
    message beyond that drops an old one, so adding never fails or waits.
*/
class CodeHandler : public Dispatchable
{
public:
    /** One console message. */
    struct ConsoleMessage
    {
        int level = 0;                              ///< 0 information, 1 error
        juce::WeakReference<Processor> processor;   ///< the module it concerns, if any
        juce::String text;
    };

    enum WarningLevel
    {
        Message = 0,
        Error = 1
    };

    /** The most messages that wait in the queue. */
    static constexpr int maxNumMessages = 8192;

    explicit CodeHandler (MainController& owner);
    ~CodeHandler() override;

    /** Adds a message; any thread, no lock. The module may be null. */
    void addConsoleMessage (const juce::String& text, int level, const Processor* p);

    /** Takes every waiting message out of the queue and hands it to the function, in the
        order each thread added them. Message thread only.
    */
    void takeMessages (const std::function<void (const ConsoleMessage&)>& f);

    /** The number of waiting messages (approximate while other threads add). */
    int getNumWaitingMessages() const noexcept      { return juce::jmax (0, numMessages.load()); }

    /** Asks the console view to clear itself (a script's "Console.clear()"); any thread. The
        view takes the request when it next looks.
    */
    void requestClear() noexcept                    { clearRequested.store (true); }
    bool takeClearRequest() noexcept                { return clearRequested.exchange (false); }

private:
    MainController& owner;
    MultithreadedQueue<ConsoleMessage> messages { (size_t) maxNumMessages };
    std::atomic<int> numMessages { 0 };
    std::atomic<bool> clearRequested { false };

    JUCE_DECLARE_NON_COPYABLE (CodeHandler)
};

} // namespace kobu
