#pragma once

#include "tools/webview/WebViewPageHost.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kobu
{

class MainController;

/** The model behind one named web view of a script interface.

    It holds everything that must outlive the native web views that show it: the resources a
    page may load (added in memory, restored from stored data, read from a root folder or made
    by resource providers), the script functions a page may call, the JavaScript calls that
    every new page replays, the display settings, the local WebSocket server and the hosts
    that currently show it. The main controller keeps one per web-view identifier, so the data
    survives recompilation of the interface script.

    Threads: the script thread edits the data (index file, HTML content, callbacks, flags,
    the log function), the message thread reads it (serving resources, binding callbacks,
    evaluating code) and the server threads call the log function. Every list and setting is
    guarded by one lock of the data; functions handed out by the data (callbacks, the log
    function, providers) are called outside it, so that they may call back into the data.
*/
class WebViewData : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<WebViewData>;
    using CallbackFunction = std::function<juce::var (const juce::var&)>;
    using LogFunction = std::function<void (const juce::String&)>;

    class TCPServer;
    class CallbackItem;

    /** Where the resource function looks for files and whether it serves at all. */
    enum class ServeMode
    {
        None = 0,
        RootDirectory,
        StoredResources,
        HtmlContent
    };

    /** One served resource. */
    struct ResourceItem
    {
        std::string path;
        std::vector<uint8_t> data;
        std::string mimeType;
    };

    /** A script function that pages may call under a global name. */
    struct NamedCallback
    {
        std::string name;
        CallbackFunction function;
    };

    /** The answer of the resource function: the body and its content type. */
    struct Resource
    {
        std::vector<uint8_t> data;
        std::string mimeType;
    };

    /** Makes resources for paths that nothing stored answers (images from a pool, texts). */
    class ExternalResourceProviderBase
    {
    public:
        virtual ~ExternalResourceProviderBase() = default;

        /** The image for the path, or an invalid image. */
        virtual juce::Image getImage (const juce::String& path) = 0;

        /** The MIME type and content text for the path; an empty MIME type means none. */
        virtual std::pair<juce::String, juce::String> getText (const juce::String& path) = 0;
    };

    /** The data for the controller (which may be null in tools and tests), with the folder that
        stored relative root folders are resolved against.
    */
    WebViewData (MainController* mainController, const juce::File& baseDirectory);
    ~WebViewData() override;

    //==============================================================================
    /** Adds a resource, or replaces the data and MIME type of the one with an equal path. The
        content is stored as its UTF-8 bytes (up to the first zero byte), and a text type says
        so ("; charset=utf-8" appended): a page without a meta charset would otherwise be read
        as Latin-1.
    */
    void addResource (const std::string& path, const std::string& mimeType, const std::string& content);

    /** Serves the root folder's parent of the file (unless the data serves stored resources)
        with the file's name as the index file.
    */
    void setIndexFile (const juce::File& indexFile);

    /** Serves one HTML text as "/": forgets the cache, the root folder and the index file. */
    void setHtmlContent (const juce::String& html);

    /** Binds a function under a global name, replacing one bound under that name. Pages that
        are created afterwards see it.
    */
    void bindCallback (const std::string& name, const CallbackFunction& function);

    /** Clears the cache, the callbacks and the persistent calls, but only while caching is off. */
    void reset();

    /** Fills the data from one stored "WebViewResources" tree. */
    void restoreResources (const juce::ValueTree& storedWebView);

    //==============================================================================
    /** Remembers the call (when persistence is on) and runs it in every page that shows the
        data. Message thread only.
    */
    void evaluate (const juce::String& identifier, const juce::String& code);

    void registerWrapper (WebViewPageHost* host);
    void unregisterWrapper (WebViewPageHost* host);

    /** Closes every host's native view and forgets the hosts. Message thread only. */
    void closeAllWrappers();

    int getNumRegisteredWrappers() const;

    //==============================================================================
    /** The resource function: answers a request path of the web view's own scheme. An empty
        optional means that nothing answers it (the page sees 404).
    */
    std::optional<Resource> serveResource (const std::string& path);

    /** The URL scheme under which the web view loads its pages and resources. Pages of other
        origins get no answers from the bound functions or the WebSocket server.
    */
    static constexpr const char* pageScheme = "kobu";

    /** True for an origin or page address of the web view's own scheme ("kobu://..."). */
    static bool isOwnPageAddress (const juce::String& originOrUrl);

    //==============================================================================
    /** Creates the WebSocket server on the first call (a port of -1 draws a random one) and
        adds the page's client library "/kobuwebsocket-min.js". Later calls change nothing.
    */
    void setEnableWebSocket (int port);

    /** The server, or null before setEnableWebSocket. */
    TCPServer* getServer() const noexcept                            { return server.get(); }

    //==============================================================================
    void setEnableCache (bool shouldCache);
    void setEnablePersistence (bool shouldPersist);
    void setScaleFactorToZoom (bool shouldZoom);
    void setEnableDebugMode (bool shouldDebug);

    bool isCacheEnabled() const;
    bool isPersistenceEnabled() const;
    bool shouldScaleFactorZoom() const;
    bool isDebugModeEnabled() const;

    ServeMode getServeMode() const;
    juce::File getRootDirectory() const;
    std::string getIndexFile() const;

    /** Copies of the lists, taken under the data's lock. */
    std::vector<ResourceItem> getResources() const;
    std::vector<ResourceItem> getCachedResources() const;
    std::vector<NamedCallback> getCallbacks() const;
    juce::StringPairArray getPersistentCalls() const;

    void addResourceProvider (std::unique_ptr<ExternalResourceProviderBase> provider);

    /** Sets the function that receives "not found" messages and the server's log lines. */
    void setLogFunction (const LogFunction& newLogFunction);

    /** Writes the text through the log function, if one is set. Any thread. */
    void log (const juce::String& message) const;

    /** Bytes from outside (a request path, a frame) as text: UTF-8 when they are valid UTF-8,
        otherwise one character per byte. juce::String::fromUTF8 must never see invalid bytes:
        it writes past its buffer for some of them.
    */
    static juce::String textFromBytes (const char* bytes, size_t numBytes);
    static juce::String textFromBytes (const std::string& bytes)     { return textFromBytes (bytes.data(), bytes.size()); }

    /** The stored form of a content text: its UTF-8 bytes up to the first zero byte. */
    static std::vector<uint8_t> toStoredBytes (const std::string& content);

    /** The content type of a stored text: a text type (text/..., JavaScript, JSON, XML) without
        a charset gets "; charset=utf-8"; any other type stays as it is.
    */
    static std::string withTextCharset (const std::string& mimeType);

private:
    struct CachedItems
    {
        std::vector<ResourceItem> resources;
        std::vector<NamedCallback> callbacks;
    };

    std::optional<Resource> findInRootDirectory (const std::string& key, bool& cacheIt);
    static std::string getMimeTypeForFile (const juce::File& file);

    MainController* mainController;
    juce::CriticalSection lock;

    std::vector<std::unique_ptr<ExternalResourceProviderBase>> resourceProviders;
    std::unique_ptr<TCPServer> server;
    juce::File baseDirectory;
    bool scaleFactorToZoom = true;
    bool enablePersistence = true;
    bool enableDebugMode = false;
    juce::StringPairArray persistentCalls { true };
    juce::Array<juce::WeakReference<WebViewPageHost>> registeredWrappers;
    bool enableCache = true;
    ServeMode serveMode = ServeMode::None;
    juce::File rootDirectory;
    std::string indexFile = "/";
    LogFunction logFunction;
    std::unique_ptr<CachedItems> cachedItems;
    std::vector<ResourceItem> resources;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WebViewData)
    JUCE_DECLARE_NON_COPYABLE (WebViewData)
};

} // namespace kobu
