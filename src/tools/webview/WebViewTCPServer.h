#pragma once

#include "tools/webview/WebViewBuffer.h"
#include "tools/webview/WebViewData.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kobu
{

/** The local WebSocket server of one web view.

    It listens on 127.0.0.1 only, does the opening handshake of RFC 6455 itself and runs two
    threads: the connection thread accepts clients and answers their handshake, the
    communication thread reads their frames, hands decoded messages to the message callback
    and sends queued messages and shared buffers.

    Handshakes that carry an Origin other than the web view's own scheme get no answer, so
    that other web sites open in a browser cannot talk to the plug-in. Writes never raise
    SIGPIPE; a client whose write fails is released. The communication thread makes a pass
    every 5 ms (25 ms without clients) and at once when something is queued to send. A frame may arrive in pieces across
    reads; its bytes are kept up to maxFrameBytes, and a client that sends more in one frame is
    closed.

    Messages to the page travel in binary frames with this payload: the type (1 text, 2 float
    data), the id's UTF-8 length plus one (2 bytes, little-endian), the id and a zero byte, the
    data's byte length (4 bytes, little-endian) and the data (UTF-8 text or little-endian
    floats).

    Threads: sendText, sendBuffer, enqueue, addBuffer, updateBuffer and setMessageCallback may
    be called from any thread; the message callback is called on the communication thread.
*/
class WebViewData::TCPServer
{
public:
    /** One complete frame, ready to send. */
    struct Data : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<Data>;

        explicit Data (const juce::Identifier& messageId) : id (messageId) {}

        /** Writes the frame of a text (isText) or float message with these data bytes. */
        void writeMessage (bool isText, const void* data, size_t numBytes);

        juce::Identifier id;
        size_t dataOffset = 0;
        juce::MemoryOutputStream frame { 256 };
    };

    /** A buffer that is sent again whenever it is marked dirty. */
    struct BufferSlot
    {
        int numSamples = 0;
        Data::Ptr frame;
        WebViewBuffer::Ptr buffer;
        WebViewBuffer* samples = nullptr;
        std::atomic<bool> dirty { false };
        uint8_t index = 0;
    };

    /** One decoded frame of a client. */
    struct IncomingMessage
    {
        juce::Result result = juce::Result::ok();
        std::string text;
        WebViewBuffer::Ptr buffer;

        /** The message as a script value: the buffer, the parsed JSON of a text starting with
            "{" (void when it is no valid JSON) or the text.
        */
        juce::var toVar() const;
    };

    /** What one decoding pass over a client's collected bytes found. */
    struct DecodeResult
    {
        size_t numBytesUsed = 0;         ///< bytes of complete frames (or dropped after an error)
        bool closeReceived = false;      ///< a close frame ended the pass
        bool frameTooLarge = false;      ///< a frame declares more than maxFrameBytes
    };

    /** The most bytes one frame of a client may hold before the client is closed. */
    static constexpr uint64_t maxFrameBytes = 16u * 1024u * 1024u;

    TCPServer (WebViewData& parent, int port);
    ~TCPServer();

    /** Opens the listener on 127.0.0.1 and starts the threads; logs
        "Failed to create server on port N" when the port cannot be listened on.
    */
    void start();

    bool isListening() const noexcept                                { return listening; }

    /** The port the server was asked to use (after a random draw for -1). */
    int getPort() const noexcept                                     { return port; }

    /** The port the listener is bound to (differs from getPort() only for port 0). */
    int getBoundPort() const                                         { return serverSocket.getBoundPort(); }

    int getNumClients() const;

    void sendText (const juce::Identifier& id, const juce::String& text);
    void sendBuffer (const juce::Identifier& id, const WebViewBuffer& buffer);

    /** Queues the message; a waiting message with the same id is replaced in place. */
    void enqueue (Data::Ptr message);

    /** Shares a buffer under the index (replacing the one it had): a counted object that is a
        WebViewBuffer; anything else is ignored.
    */
    void addBuffer (uint8_t index, WebViewBuffer::Ptr buffer);
    void updateBuffer (uint8_t index);
    void setMessageCallback (const CallbackFunction& callback);

    //==============================================================================
    /** The answer to a handshake request, or false when the request gets none (no key, an
        empty key, or an Origin of another site).
    */
    static bool createHandshakeResponse (const void* request, size_t numBytes, juce::String& response);

    /** Decodes the complete frames at the start of the bytes into messages; stops at an
        unsupported opcode (logged through the message's result), a close frame or a frame
        that is not complete yet.
    */
    static DecodeResult decodeFrames (const uint8_t* bytes, size_t numBytes, std::vector<IncomingMessage>& messages);

private:
    struct Client
    {
        std::unique_ptr<juce::StreamingSocket> socket;
        juce::MemoryBlock pending;
    };

    class ConnectionThread : public juce::Thread
    {
    public:
        explicit ConnectionThread (TCPServer& s) : juce::Thread ("TCP Connection Thread"), server (s) {}
        void run() override;
        TCPServer& server;
    };

    class CommunicationThread : public juce::Thread
    {
    public:
        explicit CommunicationThread (TCPServer& s) : juce::Thread ("TCP Message Thread"), server (s) {}
        void run() override;
        TCPServer& server;
    };

    void handleNewConnection (std::unique_ptr<juce::StreamingSocket> socket);
    bool readClient (Client& client, std::vector<IncomingMessage>& messages);
    bool sendAll (juce::StreamingSocket& socket, const void* data, size_t numBytes, juce::Thread& thread);
    void sendToClients (const void* data, size_t numBytes);

    ConnectionThread connectionThread;
    CommunicationThread communicationThread;
    juce::StreamingSocket serverSocket;
    std::vector<std::unique_ptr<Client>> clients;
    juce::CriticalSection queueLock, clientLock, callbackLock;
    WebViewData& parent;
    CallbackFunction messageCallback;
    juce::ReferenceCountedArray<Data> pendingMessages;
    std::vector<std::unique_ptr<BufferSlot>> bufferSlots;
    int port;
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE (TCPServer)
};

} // namespace kobu
