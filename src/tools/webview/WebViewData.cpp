/*
 * Decides where the bytes for a requested path come from and keeps the state that a web view's
 * pages share. serveResource looks through the explicitly added resources, then the cache, the
 * providers and, in root-directory mode, the disk; the setters fill these stores and choose the
 * mode. Page hosts register here so that evaluate can run code in the open pages, and the
 * WebSocket server is owned here too. Methods that touch the stores take one lock, while log
 * functions and page hosts are called after its release.
 */
#include "tools/webview/WebViewData.h"

#include "tools/webview/WebViewTCPServer.h"

#include <climits>
#include <limits>
#include <cstdlib>

namespace kobu
{

namespace
{

// The client library that pages load to talk to the WebSocket server.
const char* const webViewDataClientLibrary = R"JS(class KobuWebSocketServer{constructor(port){this.port=port;this.listeners=[];this.queue=[];this.socket=null;window.addEventListener("load",()=>{console.log("PORT: "+this.port);this.socket=new WebSocket("ws://127.0.0.1:"+this.port);this.socket.binaryType="arraybuffer";this.socket.onopen=()=>{for(const m of this.queue){console.log("send init message"+m);this.socket.send(m);}this.queue=[];};this.socket.onmessage=(e)=>{Promise.resolve(e.data instanceof ArrayBuffer?e.data:e.data.arrayBuffer()).then((b)=>this.decode(b));};});window.addEventListener("beforeunload",()=>{if(this.socket)this.socket.close();});}send(message){if(this.socket)this.socket.send(message);else this.queue.push(message);}addEventListener(listener){this.listeners.push(listener);}decode(buffer){const v=new DataView(buffer);const type=v.getUint8(0);const idLength=v.getUint16(1,true);const id=new TextDecoder().decode(new Uint8Array(buffer,3,idLength-1));const dataLength=v.getUint32(3+idLength,true);const start=7+idLength;const data=type===1?new TextDecoder().decode(new Uint8Array(buffer,start,dataLength)):new Float32Array(buffer.slice(start,start+dataLength));for(const l of this.listeners)l(id,data);}})JS";

// Decodes %XX sequences (and nothing else: a '+' stays a '+'). Returns false for a broken
// sequence or a decoded zero byte.
bool webViewDataDecodePercent (const std::string& text, std::string& decoded)
{
    decoded.clear();
    decoded.reserve (text.size());

    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            decoded.push_back (text[i]);
            continue;
        }

        // Both digits must be there: "%41" has size 3 and gives 4 * 16 + 1 = 65, an 'A', while
        // "%4" is refused.
        if (i + 2 >= text.size())
            return false;

        const auto hi = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[i + 1]);
        const auto lo = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[i + 2]);

        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0))
            return false;

        decoded.push_back ((char) (hi * 16 + lo));
        // With the loop's own step this passes both digits. Decoded text is not scanned again, so
        // "%2541" becomes "%41" and not "A".
        i += 2;
    }

    // The loop refuses "%00"; this also catches a zero byte that stood unencoded in the text.
    return decoded.find ('\0') == std::string::npos;
}

// The canonical path (symbolic links and ".." resolved) of an existing file, or empty.
std::string webViewDataRealPath (const juce::File& file)
{
    char resolved[PATH_MAX];

    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};

    return resolved;
}

void webViewDataReplaceAll (std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. from must not be empty, or the loop would never end.
    for (size_t pos = text.find (from); pos != std::string::npos; pos = text.find (from, pos + to.size()))
        text.replace (pos, from.size(), to);
}

} // namespace

//==============================================================================
WebViewData::WebViewData (MainController* mc, const juce::File& base)
    : mainController (mc),
      baseDirectory (base),
      cachedItems (std::make_unique<CachedItems>())
{
    // The controller's image-pool provider is added by the controller when it has an image
    // pool; until then only providers added explicitly answer.
    addResource ("/favicon.ico", "image", "");
}

WebViewData::~WebViewData()
{
    cachedItems.reset();

    // The server's threads still log while they stop, so the log function outlives them.
    server.reset();

    // Taken after the server has gone, because log needs this lock: holding it during the shutdown
    // would block a server thread that still has a message.
    const juce::ScopedLock sl (lock);
    logFunction = {};
}

//==============================================================================
juce::String WebViewData::textFromBytes (const char* bytes, size_t numBytes)
{
    const auto length = (int) juce::jmin (numBytes, (size_t) std::numeric_limits<int>::max());

    // Bytes that are not valid UTF-8 become one character each, with the byte's value as its code:
    // a lone 0xE9 turns into U+00E9. No input is refused.
    if (juce::CharPointer_UTF8::isValidString (bytes, length))
        return juce::String::fromUTF8 (bytes, length);

    juce::String text;
    // A byte from 0x80 upwards takes two bytes in UTF-8, so twice the length is enough.
    text.preallocateBytes ((size_t) length * 2);

    for (int i = 0; i < length; ++i)
        text += juce::String::charToString ((juce::juce_wchar) (uint8_t) bytes[i]);

    return text;
}

std::vector<uint8_t> WebViewData::toStoredBytes (const std::string& content)
{
    // Content counts as text that ends at its first zero byte: of "ab", a zero and "cd", two bytes
    // are stored.
    const auto end = content.find ('\0');
    const auto length = end == std::string::npos ? content.size() : end;
    return std::vector<uint8_t> (content.begin(), content.begin() + (std::ptrdiff_t) length);
}

std::string WebViewData::withTextCharset (const std::string& mimeType)
{
    // Parameters and case are left out of the comparison, so "Text/HTML; a=b" is judged as
    // "text/html".
    const auto type = juce::String (mimeType).upToFirstOccurrenceOf (";", false, false).trim().toLowerCase();

    const auto isText = type.startsWith ("text/") || type.endsWith ("+xml") || type.endsWith ("+json")
                        || type == "application/javascript" || type == "application/json" || type == "application/xml";

    // "text/html" becomes "text/html; charset=utf-8"; a type that already names a charset, or is
    // not text, comes back unchanged.
    if (! isText || juce::String (mimeType).containsIgnoreCase ("charset="))
        return mimeType;

    return mimeType + "; charset=utf-8";
}

void WebViewData::addResource (const std::string& path, const std::string& mimeType, const std::string& content)
{
    // Converted before the lock is taken, so a large text does not hold up other threads.
    ResourceItem item { path, toStoredBytes (content), withTextCharset (mimeType) };

    const juce::ScopedLock sl (lock);

    for (auto& existing : resources)
    {
        // Replacing in place keeps one entry per path. serveResource takes the first match, so an
        // appended second entry would never be seen.
        if (existing.path == path)
        {
            existing.data = std::move (item.data);
            existing.mimeType = std::move (item.mimeType);
            return;
        }
    }

    resources.push_back (std::move (item));
}

void WebViewData::setIndexFile (const juce::File& file)
{
    const juce::ScopedLock sl (lock);

    // After restoreResources the root folder and the mode stay as they are, and just the index
    // file changes.
    if (serveMode != ServeMode::StoredResources)
    {
        rootDirectory = file.getParentDirectory();
        serveMode = ServeMode::RootDirectory;
    }

    // The leading slash makes this a key that serveResource can look up: /tmp/ui/index.html gives
    // the root /tmp/ui and the index "/index.html".
    indexFile = ("/" + file.getFileName()).toStdString();
}

void WebViewData::setHtmlContent (const juce::String& html)
{
    {
        const juce::ScopedLock sl (lock);
        cachedItems->resources.clear();
        indexFile.clear();
        rootDirectory = juce::File();
        serveMode = ServeMode::HtmlContent;
    }

    // An entry for "/" is matched before serveResource would swap "/" for the index file, so this
    // page wins. Resources added earlier under other paths stay available.
    addResource ("/", "text/html", html.toStdString());
}

void WebViewData::bindCallback (const std::string& name, const CallbackFunction& function)
{
    const juce::ScopedLock sl (lock);

    // A name that is bound again gets the new function in its old place, so names stay unique.
    for (auto& c : cachedItems->callbacks)
    {
        if (c.name == name)
        {
            c.function = function;
            return;
        }
    }

    cachedItems->callbacks.push_back ({ name, function });
}

void WebViewData::reset()
{
    const juce::ScopedLock sl (lock);

    // With the cache on, nothing is dropped, not even callbacks or persistent calls.
    // restoreResources turns the cache on, so restored data survives a reset.
    if (enableCache)
        return;

    cachedItems->resources.clear();
    cachedItems->callbacks.clear();
    persistentCalls.clear();
}

void WebViewData::restoreResources (const juce::ValueTree& v)
{
    static const juce::Identifier relativePathId ("RelativePath"), indexFileId ("IndexFile"),
                                  pathId ("path"), mimeTypeId ("mime-type"), dataId ("data");

    const juce::ScopedLock sl (lock);

    // In this mode serveResource does not read the root folder; the items loaded below are found
    // through the cache.
    serveMode = ServeMode::StoredResources;
    enableCache = true;

    // Without an existing base folder, the previous root directory stays.
    if (baseDirectory.isDirectory())
        rootDirectory = baseDirectory.getChildFile (v.getProperty (relativePathId).toString());

    indexFile = v.getProperty (indexFileId, "/").toString().toStdString();

    for (const auto& child : v)
    {
        ResourceItem item;
        item.path = child.getProperty (pathId).toString().toStdString();
        item.mimeType = child.getProperty (mimeTypeId).toString().toStdString();

        // A child without binary data still becomes an entry, and its path is then answered with
        // no bytes.
        if (auto* mb = child.getProperty (dataId).getBinaryData())
        {
            auto* bytes = static_cast<const uint8_t*> (mb->getData());
            item.data.assign (bytes, bytes + mb->getSize());
        }

        cachedItems->resources.push_back (std::move (item));
    }
}

//==============================================================================
void WebViewData::evaluate (const juce::String& identifier, const juce::String& code)
{
    juce::Array<juce::WeakReference<WebViewPageHost>> hosts;

    {
        const juce::ScopedLock sl (lock);

        // Setting an identifier again replaces its code, so the latest call is the one that is
        // kept.
        if (enablePersistence)
            persistentCalls.set (identifier, code);

        // Works on a copy, so that a page's code can register or remove hosts without the lock
        // being held. The references are weak: a host deleted before its turn reads as null and is
        // skipped.
        hosts = registeredWrappers;
    }

    for (auto& h : hosts)
        if (auto* host = h.get())
            host->evaluateInPage (code);
}

void WebViewData::registerWrapper (WebViewPageHost* host)
{
    if (host == nullptr)
        return;

    const juce::ScopedLock sl (lock);

    // A host listed twice would run each evaluated code twice.
    for (auto& h : registeredWrappers)
        if (h.get() == host)
            return;

    registeredWrappers.add (host);
}

void WebViewData::unregisterWrapper (WebViewPageHost* host)
{
    const juce::ScopedLock sl (lock);

    // Runs backwards so that a removal does not shift entries still to be visited. A null host
    // removes the entries whose host has been deleted.
    for (int i = registeredWrappers.size(); --i >= 0;)
        if (registeredWrappers.getReference (i).get() == host)
            registeredWrappers.remove (i);
}

void WebViewData::closeAllWrappers()
{
    juce::Array<juce::WeakReference<WebViewPageHost>> hosts;

    {
        const juce::ScopedLock sl (lock);
        // Empties the list in one step under the lock, so an unregisterWrapper call made while a
        // view closes finds nothing left to remove and cannot disturb the loop below.
        hosts.swapWith (registeredWrappers);
    }

    for (auto& h : hosts)
        if (auto* host = h.get())
            host->closeNativeView();
}

int WebViewData::getNumRegisteredWrappers() const
{
    const juce::ScopedLock sl (lock);
    // Counts entries, including those whose host was deleted without being unregistered.
    return registeredWrappers.size();
}

//==============================================================================
bool WebViewData::isOwnPageAddress (const juce::String& originOrUrl)
{
    // The "://" keeps out a longer scheme that merely begins with the same letters.
    return originOrUrl.trim().startsWith (juce::String (pageScheme) + "://");
}

std::string WebViewData::getMimeTypeForFile (const juce::File& file)
{
    auto extension = file.getFileExtension().substring (1).toLowerCase();

    if (extension == "js")
        extension = "javascript";

    // The type is built from the extension: "logo.png" gives "image/png" and "app.js" gives
    // "text/javascript".
    const bool isImage = extension == "png" || extension == "jpeg" || extension == "jpg" || extension == "gif";
    return ((isImage ? "image/" : "text/") + extension).toStdString();
}

// The caller must hold the lock, as this reads rootDirectory and enableCache. cacheIt is written
// on success alone; storing the result is left to the caller.
std::optional<WebViewData::Resource> WebViewData::findInRootDirectory (const std::string& key, bool& cacheIt)
{
    std::string decoded;

    if (key.size() < 2 || key[0] != '/' || ! webViewDataDecodePercent (key.substr (1), decoded) || decoded.empty())
        return {};

    const auto rootPath = webViewDataRealPath (rootDirectory);

    if (rootPath.empty())
        return {};

    const auto file = rootDirectory.getChildFile (textFromBytes (decoded));
    // Empty when the file does not exist. The slash in the comparison below matters: with the root
    // /srv/ui, a file in /srv/ui-old does not count as inside.
    const auto filePath = webViewDataRealPath (file);

    // Both paths are canonical, so ".." (plain or percent-encoded) and symbolic links that
    // lead out of the root folder are caught here.
    if (filePath.empty() || filePath.compare (0, rootPath.size() + 1, rootPath + "/") != 0)
        return {};

    const juce::File realFile (textFromBytes (filePath));

    // A folder has a canonical path too, so it gets this far and is turned away here.
    if (! realFile.existsAsFile())
        return {};

    juce::MemoryBlock mb;
    realFile.loadFileAsData (mb);

    Resource r;
    auto* bytes = static_cast<const uint8_t*> (mb.getData());
    r.data.assign (bytes, bytes + mb.getSize());
    // Uses the requested name, not the resolved one, so a link called a.js is served as a script
    // whatever its target is called.
    r.mimeType = getMimeTypeForFile (file);
    // With the cache off the file is read again for each request, so a change on disk shows at the
    // next load.
    cacheIt = enableCache;
    return r;
}

std::optional<WebViewData::Resource> WebViewData::serveResource (const std::string& path)
{
    std::vector<juce::String> messages;
    std::optional<Resource> result;

    {
        const juce::ScopedLock sl (lock);

        // Until a mode is set nothing is served, not even resources added explicitly, and no
        // message is logged.
        if (serveMode == ServeMode::None)
            return {};

        // Compares the whole path, query included, and comes first, so an added resource hides a
        // cached item or a file of the same path.
        for (const auto& r : resources)
            if (r.path == path)
                return Resource { r.data, r.mimeType };

        // Cuts the query: "/app.js?v=2" looks up "/app.js". Without a '?' find returns npos, and
        // substr then keeps the whole path.
        const auto key = path == "/" ? indexFile : path.substr (0, path.find ('?'));

        for (const auto& r : cachedItems->resources)
            if (r.path == key)
                return Resource { r.data, r.mimeType };

        // Providers get the path without its leading slash and with readable braces:
        // "/%7BA%7Db.png" becomes "{A}b.png". Other escapes stay encoded.
        auto providerPath = (! path.empty() && path[0] == '/') ? path.substr (1) : path;
        webViewDataReplaceAll (providerPath, "%7B", "{");
        webViewDataReplaceAll (providerPath, "%7D", "}");
        const auto providerPathText = textFromBytes (providerPath);

        // Providers are asked in the order they were added, each for an image and then for text,
        // and the first answer wins. The lock is held meanwhile, so a provider must not wait for a
        // thread that needs it.
        for (auto& provider : resourceProviders)
        {
            auto image = provider->getImage (providerPathText);

            if (image.isValid())
            {
                juce::MemoryOutputStream out;
                juce::PNGImageFormat().writeImageToStream (image, out);

                ResourceItem item;
                item.path = path;
                auto* bytes = static_cast<const uint8_t*> (out.getData());
                item.data.assign (bytes, bytes + out.getDataSize());
                cachedItems->resources.push_back (item);
                return Resource { item.data, item.mimeType };
            }

            auto text = provider->getText (providerPathText);

            // first is the MIME type and second the content. The type alone marks an answer, so an
            // empty text can be served too.
            if (text.first.isNotEmpty())
            {
                for (const auto& r : cachedItems->resources)
                    if (r.path == providerPath)
                        messages.push_back ("Duplicate WebView resource: " + providerPathText);

                ResourceItem item { providerPath, toStoredBytes (text.second.toStdString()), withTextCharset (text.first.toStdString()) };
                cachedItems->resources.push_back (item);
                result = Resource { item.data, item.mimeType };
                break;
            }
        }

        if (! result.has_value() && serveMode == ServeMode::RootDirectory)
        {
            bool cacheIt = false;
            result = findInRootDirectory (key, cacheIt);

            if (result.has_value() && cacheIt)
                cachedItems->resources.push_back ({ key, result->data, result->mimeType });
        }

        if (! result.has_value())
            messages.push_back ("WebView Resource for " + textFromBytes (key) + " not found");
    }

    // Logged after the lock is released, so the log function cannot hold up other requests or
    // deadlock on this lock.
    for (const auto& m : messages)
        log (m);

    return result;
}

//==============================================================================
void WebViewData::setEnableWebSocket (int port)
{
    {
        const juce::ScopedLock sl (lock);

        // A later call changes nothing: the server keeps the port of the first one.
        if (server != nullptr)
            return;

        server = std::make_unique<TCPServer> (*this, port);
    }

    addResource ("/kobuwebsocket-min.js", "text/js", webViewDataClientLibrary);
    // Started last, so the client library is already stored when the first page connects, and
    // outside the lock, which the server's threads need for logging.
    server->start();
}

//==============================================================================
void WebViewData::setEnableCache (bool shouldCache)
{
    const juce::ScopedLock sl (lock);
    enableCache = shouldCache;

    // This also drops the items that restoreResources loaded; the callbacks stay.
    if (! shouldCache)
        cachedItems->resources.clear();
}

void WebViewData::setEnablePersistence (bool b)    { const juce::ScopedLock sl (lock); enablePersistence = b; }
void WebViewData::setScaleFactorToZoom (bool b)    { const juce::ScopedLock sl (lock); scaleFactorToZoom = b; }
void WebViewData::setEnableDebugMode (bool b)      { const juce::ScopedLock sl (lock); enableDebugMode = b; }
bool WebViewData::isCacheEnabled() const           { const juce::ScopedLock sl (lock); return enableCache; }
bool WebViewData::isPersistenceEnabled() const     { const juce::ScopedLock sl (lock); return enablePersistence; }
bool WebViewData::shouldScaleFactorZoom() const    { const juce::ScopedLock sl (lock); return scaleFactorToZoom; }
bool WebViewData::isDebugModeEnabled() const       { const juce::ScopedLock sl (lock); return enableDebugMode; }

WebViewData::ServeMode WebViewData::getServeMode() const    { const juce::ScopedLock sl (lock); return serveMode; }
juce::File WebViewData::getRootDirectory() const             { const juce::ScopedLock sl (lock); return rootDirectory; }
std::string WebViewData::getIndexFile() const                { const juce::ScopedLock sl (lock); return indexFile; }

std::vector<WebViewData::ResourceItem> WebViewData::getResources() const
{
    // Returns a copy made under the lock, so the caller can go through it while other threads add
    // resources.
    const juce::ScopedLock sl (lock);
    return resources;
}

std::vector<WebViewData::ResourceItem> WebViewData::getCachedResources() const
{
    const juce::ScopedLock sl (lock);
    return cachedItems->resources;
}

std::vector<WebViewData::NamedCallback> WebViewData::getCallbacks() const
{
    const juce::ScopedLock sl (lock);
    return cachedItems->callbacks;
}

juce::StringPairArray WebViewData::getPersistentCalls() const
{
    const juce::ScopedLock sl (lock);
    return persistentCalls;
}

void WebViewData::addResourceProvider (std::unique_ptr<ExternalResourceProviderBase> provider)
{
    const juce::ScopedLock sl (lock);
    resourceProviders.push_back (std::move (provider));
}

void WebViewData::setLogFunction (const LogFunction& f)
{
    const juce::ScopedLock sl (lock);
    logFunction = f;
}

void WebViewData::log (const juce::String& message) const
{
    LogFunction f;

    {
        const juce::ScopedLock sl (lock);
        // Calling a copy without the lock lets the function use this object freely. It also means
        // that a call already under way can outlast a setLogFunction that replaces the function.
        f = logFunction;
    }

    if (f)
        f (message);
}

} // namespace kobu
