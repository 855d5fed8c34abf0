/*
 * Turns incoming OSC messages into cable values. Messages from the socket pass through
 * InternalListener to handleMessage() or handleBundle(), which call the script listeners first and
 * then setCables(). That method strips the domain from the address, converts each argument to the
 * 0...1 range and hands it to the manager; a bad argument is reported and the others go on. The
 * connected flag guards the entry, so messages that arrive before the set-up is complete, or after
 * the destructor has cleared it, are dropped.
 */
#include "nodegraph/routing/KobuOSCReceiver.h"

#include "nodegraph/routing/CableRange.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "nodegraph/routing/OSCConnectionData.h"

namespace vantra::routing
{

KobuOSCReceiver::KobuOSCReceiver (GlobalRoutingManager& m, const juce::String& d, const juce::String& sourceURL, int port)
    : manager (m),
      domain (d),
      sourcePort (port),
      socket (false),
      receiver ("OSC Receive: " + d)
{
    receiver.registerFormatErrorHandler ([this] (const char* data, int numBytes) { manager.handleParsingError (data, numBytes); });
    receiver.addListener (&listener);

    // Bound to the given address only: a port bound for every interface would let any host
    // that reaches it set the cables (and through them parameters and scripts).
    const auto address = sourceURL.isNotEmpty() ? sourceURL : juce::String ("127.0.0.1");

    if (juce::isPositiveAndBelow (port, 65536) && socket.bindToPort (port, address))
        connected.store (receiver.connectToSocket (socket));
}

KobuOSCReceiver::~KobuOSCReceiver()
{
    // The order matters: the flag turns away messages still arriving, disconnect() ends the
    // receiving thread, and only then can the listener go and the socket, which the receiver
    // merely borrows, be shut down.
    connected.store (false);
    receiver.disconnect();
    receiver.removeListener (&listener);
    socket.shutdown();
}

void KobuOSCReceiver::addMessageListener (MessageListener* l)
{
    const juce::ScopedLock sl (listenerLock);
    messageListeners.addIfNotAlreadyThere (l);
}

void KobuOSCReceiver::removeMessageListener (MessageListener* l)
{
    // Waits while the receiving thread is calling the listeners, so l gets no call from there
    // after this returns.
    const juce::ScopedLock sl (listenerLock);
    messageListeners.removeAllInstancesOf (l);
}

void KobuOSCReceiver::InternalListener::oscMessageReceived (const juce::OSCMessage& message)
{
    if (parent.connected.load())
        parent.handleMessage (message);
}

void KobuOSCReceiver::InternalListener::oscBundleReceived (const juce::OSCBundle& bundle)
{
    if (parent.connected.load())
        parent.handleBundle (bundle);
}

void KobuOSCReceiver::handleBundle (const juce::OSCBundle& bundle)
{
    {
        // The lock covers just the listener calls and is released before the cables are set.
        const juce::ScopedLock sl (listenerLock);

        for (auto* l : messageListeners)
            l->oscBundleReceived (bundle);
    }

    forEachMessage (bundle, [this] (const juce::OSCMessage& m) { setCables (m); });
}

void KobuOSCReceiver::handleMessage (const juce::OSCMessage& message)
{
    {
        const juce::ScopedLock sl (listenerLock);

        for (auto* l : messageListeners)
            l->oscMessageReceived (message);
    }

    setCables (message);
}

void KobuOSCReceiver::setCables (const juce::OSCMessage& message)
{
    const auto address = message.getAddressPattern().toString();

    if (! address.startsWith (domain))
        return;

    // With the domain "/synth", the address "/synth/cutoff" sets the cable "/cutoff". If the
    // message has two arguments, they go to "/cutoff[0]" and "/cutoff[1]" instead.
    const auto id = address.substring (domain.length());
    const int numArguments = message.size();
    const auto* data = manager.getOSCData();

    for (int i = 0; i < numArguments; ++i)
    {
        const auto& a = message[i];
        const auto argumentId = numArguments == 1 ? id : id + "[" + juce::String (i) + "]";
        double x;

        if (a.isInt32())
            x = (double) a.getInt32();
        else if (a.isFloat32())
            x = (double) a.getFloat32();
        else if (a.isBlob())
            x = 0.0;
        else
        {
            manager.reportError ("Illegal OSC type: " + juce::String ((int) (juce::uint8) a.getType()));
            continue;
        }

        double v = x;

        // An argument without a range of its own, or with a unit range, is taken as already
        // normalised.
        if (data != nullptr)
            for (const auto& r : data->parameterRanges)
                if (r.id == argumentId && ! r.range.isUnitRange)
                    v = CableRange::fromRange (r.range, v);

        // Written so that a value that is not a number is refused too.
        if (! (v >= -0.1 && v <= 1.1))
        {
            // The margin of 0.1 lets small overshoots through unclamped: 1.05 is handed on as
            // 1.05, while 1.2 is refused.
            manager.reportError ("OSC value outside the 0...1 range");
            continue;
        }

        manager.setCableValueFromOSC (argumentId, v);
    }
}

} // namespace vantra::routing
