#pragma once

#include <juce_osc/juce_osc.h>

#include <atomic>

namespace vantra::routing
{

class GlobalRoutingManager;

/** The receiving side of the OSC connection: a UDP socket bound to the connection's source
    address and port (the loopback address unless a script sets another one, so that only
    programs that can reach that address set cables), and JUCE's OSC receiver on it.

    Messages whose address begins with the domain set the cable named by the rest of the
    address (see GlobalRoutingManager::connectToOSC()); script listeners added here get every
    message and bundle as well, as listeners of JUCE's receiver would get them.

    Threads: made and destroyed on the script thread (the destructor stops the receiving
    thread); messages arrive on the receiver's own thread, which takes the listener lock
    while it hands a message to the script listeners.
*/
class KobuOSCReceiver
{
public:
    /** Gets every message and every bundle the receiver takes in, on the receiving thread.
        They are JUCE's own real-time listeners, kept in a list of the receiver's that a
        listener may leave while the receiving thread calls the others.
    */
    using MessageListener = juce::OSCReceiver::Listener<juce::OSCReceiver::RealtimeCallback>;

    /** Bundles nested deeper than this are passed over. */
    static constexpr int maxBundleDepth = 16;

    KobuOSCReceiver (GlobalRoutingManager& manager, const juce::String& domain,
                     const juce::String& sourceURL, int sourcePort);
    ~KobuOSCReceiver();

    /** True once the socket is bound and the receiver runs. */
    bool isConnected() const noexcept                       { return connected.load(); }

    /** True for the domain and port the receiver was made for. */
    bool matches (const juce::String& text, int port) const { return port == sourcePort && text == domain; }

    const juce::String& getDomain() const noexcept          { return domain; }

    /** Adds a listener once; removing takes it out before the call returns. */
    void addMessageListener (MessageListener* l);
    void removeMessageListener (MessageListener* l);

    /** Handles one message as one that came over the socket would be handled. */
    void handleMessage (const juce::OSCMessage& message);

    /** Handles a bundle as one that came over the socket would be handled: the listeners get
        it whole, the cables its messages and those of the bundles inside it.
    */
    void handleBundle (const juce::OSCBundle& bundle);

    /** Calls the function with each message of the bundle, and of the bundles inside it where
        they stand, depth first (maxBundleDepth levels at most).
    */
    template <typename MessageFunction>
    static void forEachMessage (const juce::OSCBundle& bundle, MessageFunction&& f, int depth = 0)
    {
        // JUCE's parser already bounds nesting by the packet size; a bound here keeps a hostile
        // packet from running deep recursion on this thread as well.
        if (depth > maxBundleDepth)
            return;

        for (const auto& element : bundle)
        {
            if (element.isMessage())
                f (element.getMessage());
            else if (element.isBundle())
                forEachMessage (element.getBundle(), f, depth + 1);
        }
    }

private:
    void setCables (const juce::OSCMessage& message);

    struct InternalListener : public juce::OSCReceiver::Listener<juce::OSCReceiver::RealtimeCallback>
    {
        explicit InternalListener (KobuOSCReceiver& r) : parent (r) {}
        void oscMessageReceived (const juce::OSCMessage& message) override;
        void oscBundleReceived (const juce::OSCBundle& bundle) override;
        KobuOSCReceiver& parent;
    };

    GlobalRoutingManager& manager;
    const juce::String domain;
    const int sourcePort;
    juce::DatagramSocket socket;
    juce::OSCReceiver receiver;
    InternalListener listener { *this };
    std::atomic<bool> connected { false };

    juce::CriticalSection listenerLock;
    juce::Array<MessageListener*> messageListeners;

    JUCE_DECLARE_NON_COPYABLE (KobuOSCReceiver)
};

} // namespace vantra::routing
