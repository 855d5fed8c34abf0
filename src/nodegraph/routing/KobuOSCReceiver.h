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
    message as well.

    Threads: made and destroyed on the script thread (the destructor stops the receiving
    thread); messages arrive on the receiver's own thread, which takes the listener lock
    while it hands a message to the script listeners.
*/
class KobuOSCReceiver
{
public:
    /** Gets every message the receiver takes in, on the receiving thread. */
    struct MessageListener
    {
        virtual ~MessageListener() = default;
        virtual void oscMessageReceived (const juce::OSCMessage& message) = 0;
    };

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

    /** Handles the messages of a bundle and of the bundles inside it (16 levels at most). */
    void handleBundle (const juce::OSCBundle& bundle, int depth = 0);

private:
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
