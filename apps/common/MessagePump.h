#pragma once

namespace kobu::tool
{

/** The message loop of a tool that runs without a window: what the product's message thread
    would deliver next, delivered on request.

    A tool that builds engine objects (a network, a plug-in's instance) leaves work for the
    message thread as the product does: asynchronous value-tree listeners, AsyncUpdaters,
    callAsync and due timers. The product's message loop runs them a moment later; a tool
    calls dispatchPendingMessages() at the points where it needs them done. The message
    manager must exist before the work is posted (juce::MessageManager::getInstance(), on the
    thread that then calls this): a message posted without one is dropped.
*/
struct MessagePump
{
    /** Delivers every message that waits in the queue now, on the calling thread, which must
        be the message thread. Returns how many were delivered.
    */
    static int dispatchPendingMessages();
};

} // namespace kobu::tool
