#pragma once

#include "nodegraph/ranges/ParameterRange.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "update/LockfreeQueue.h"

#include <juce_osc/juce_osc.h>

#include <atomic>
#include <memory>

namespace vantra::routing
{

/** The sending side of the OSC connection: JUCE's OSC sender towards the target address and
    port, and a thread of its own that sends the values of the cables' output targets.

    Every value a cable sends through its output target (OSCCableTarget, owned by its cable)
    becomes one message: the target queues it in the sender's lock-free queue, so a cable
    value set on the audio thread neither allocates nor touches the socket, and the sending
    thread sends the queued values within a few milliseconds, one message each, in the order
    they were sent. Only when the queue is full (more than queueSize values within those
    milliseconds) are a target's further values merged into its latest until the sending
    thread has caught up; a value is never sent after a later one of the same target.

    Threads: made and destroyed on the script thread (the destructor stops the sending
    thread; its targets then fall silent); send() may be called from any thread but the audio
    thread.
*/
class KobuOSCSender : private juce::Thread
{
public:
    class OSCCableTarget;

    /** The most values that wait for the sending thread before a target's values merge. */
    static constexpr int queueSize = 4096;

    /** One value of a target waiting to be sent. */
    struct QueuedValue
    {
        uint32_t targetId = 0;
        uint64_t sequence = 0;
        double value = 0.0;
    };

    /** What the sender and its targets share; it outlives whichever of them goes first. */
    struct SharedState
    {
        juce::CriticalSection lock;
        juce::Array<OSCCableTarget*> targets;
        std::atomic<bool> alive { true };
        kobu::LockfreeQueue<QueuedValue> queue { (size_t) queueSize };
    };

    //==============================================================================
    /** Sends a cable's value to "<domain><cable id>", mapped through the address's range. */
    class OSCCableTarget : public GlobalRoutingManager::CableTargetBase
    {
    public:
        OSCCableTarget (std::shared_ptr<SharedState> state, const juce::String& address, const ParameterRange& range);
        ~OSCCableTarget() override;

        juce::String getTargetId() const override           { return "OSC Output"; }

        /** Queues the value for the sending thread; allocates nothing and takes no lock. */
        void sendValue (double v) override;

        bool isSenderAlive() const noexcept                 { return state->alive.load(); }
        bool belongsTo (const KobuOSCSender& s) const noexcept { return state == s.state; }

        const juce::String address;
        const juce::OSCAddressPattern pattern;
        const ParameterRange range;

    private:
        friend class KobuOSCSender;
        std::shared_ptr<SharedState> state;
        const uint32_t id;

        // Each value's place in the order of this target's values.
        std::atomic<uint64_t> nextSequence { 0 };

        // The latest value that found the queue full.
        std::atomic<double> overflowValue { 0.0 };
        std::atomic<uint64_t> overflowSequence { 0 };
        std::atomic<bool> overflowPending { false };

        // The sending thread's own: the place of the last value sent.
        uint64_t lastSentSequence = 0;
    };

    //==============================================================================
    KobuOSCSender (const juce::String& domain, const juce::String& targetURL, int targetPort);
    ~KobuOSCSender() override;

    bool isConnected() const noexcept                       { return connected; }
    bool matches (const juce::String& url, int port) const  { return url == targetURL && port == targetPort; }
    const juce::String& getDomain() const noexcept          { return domain; }

    /** A new output target for the cable id (the caller hands it to the cable). */
    std::unique_ptr<OSCCableTarget> createTarget (const juce::String& cableId, const ParameterRange& range);

    /** Sends a message at once (not from the audio thread); false when it was not sent. */
    bool send (const juce::OSCMessage& message);

    /** Adds a script value as an argument: a number as float32 (refused when it is not
        finite), an integer or a bool as int32, a text as string; anything else is refused
        with "illegal var type for OSC data".
    */
    static juce::Result addOSCArgument (juce::OSCMessage& message, const juce::var& value);

    /** Sends the queued target values (the sending thread does this by itself). */
    void sendPendingValues();

private:
    void run() override;

    const juce::String domain, targetURL;
    const int targetPort;
    std::shared_ptr<SharedState> state;
    juce::CriticalSection sendLock;
    juce::OSCSender sender;
    bool connected = false;

    JUCE_DECLARE_NON_COPYABLE (KobuOSCSender)
};

} // namespace vantra::routing
