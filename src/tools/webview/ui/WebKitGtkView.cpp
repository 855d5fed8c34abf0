#include "tools/webview/ui/WebKitGtkView.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cerrno>
#include <string>
#include <vector>
#include <cstdlib>
#include <utility>

#include <csignal>
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kobu
{

namespace
{

// How long the child may take to show its window before the view goes without one (WebKit
// starts slowly on a busy machine), and to end once asked to.
constexpr int webKitGtkStartTimeoutMilliseconds = 30000;
constexpr int webKitGtkQuitTimeoutMilliseconds = 3000;

bool webKitGtkWaitForChild (pid_t child, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    for (;;)
    {
        int status = 0;
        const auto r = ::waitpid (child, &status, WNOHANG);

        if (r == child || (r < 0 && errno != EINTR))
            return true;

        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        juce::Thread::sleep (10);
    }
}

/** The web-view program: "KOBU_WEBVIEW_CHILD" when set, else "kobu-webview-child" beside the
    binary this code lives in (the plug-in's library or the program), else the one of the build
    tree; empty when none exists.
*/
std::string findChildProgram()
{
    if (const auto* fromEnvironment = std::getenv ("KOBU_WEBVIEW_CHILD"); fromEnvironment != nullptr && *fromEnvironment != 0)
        return fromEnvironment;

    Dl_info info {};

    if (::dladdr (reinterpret_cast<void*> (&findChildProgram), &info) != 0 && info.dli_fname != nullptr)
    {
        const auto beside = juce::File (juce::String::fromUTF8 (info.dli_fname)).getSiblingFile ("kobu-webview-child");

        if (beside.existsAsFile())
            return beside.getFullPathName().toStdString();
    }

   #ifdef KOBU_WEBVIEW_CHILD_BUILD_PATH
    if (juce::File (KOBU_WEBVIEW_CHILD_BUILD_PATH).existsAsFile())
        return KOBU_WEBVIEW_CHILD_BUILD_PATH;
   #endif

    return {};
}

} // namespace

//==============================================================================
WebKitGtkView::WebKitGtkView (const Options& o)
    : juce::Thread ("Web View Channel"),
      options (o)
{
    const auto* display = std::getenv ("DISPLAY");

    if (display == nullptr || *display == 0)
        return;

    // Everything the child needs is made before the fork: after it, the child only execs.
    const auto childProgram = findChildProgram();

    if (childProgram.empty())
        return;

    std::string debugFlag ("--debug"), transparentFlag ("--transparent");
    std::vector<char*> childArguments { const_cast<char*> (childProgram.c_str()) };

    if (options.debugMode)
        childArguments.push_back (debugFlag.data());

    if (options.transparentBackground)
        childArguments.push_back (transparentFlag.data());

    childArguments.push_back (nullptr);

    int fds[2];

    if (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return;

    const auto pid = ::fork();

    if (pid < 0)
    {
        ::close (fds[0]);
        ::close (fds[1]);
        return;
    }

    if (pid == 0)
    {
        // The child keeps only its end of the channel: an inherited end of another view's
        // channel would keep that view's child alive after its parent closed it.
        int childSocket = fds[1];

        if (childSocket != 3)
        {
            ::dup2 (childSocket, 3);
            childSocket = 3;
        }

        if (::close_range (4, ~0u, 0) != 0)
            for (int fd = 4; fd < 65536; ++fd)
                ::close (fd);

        ::signal (SIGPIPE, SIG_IGN);

        // Only exec is safe in the child of a process with other threads: a lock another
        // thread held at the fork (GLib's, the allocator's, the host's) stays locked here.
        // Without the program the channel closes at once and the view goes without a window.
        ::execv (childProgram.c_str(), childArguments.data());
        ::_exit (127);
    }

    ::close (fds[1]);
    socket = fds[0];
    childId = pid;
    channel = std::make_unique<WebViewChildChannel> (socket);

    // The child announces its window (or that it has none) first.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) webKitGtkStartTimeoutMilliseconds;
    bool answered = false;

    while (! answered)
    {
        const auto now = juce::Time::getMillisecondCounter();

        if (now >= end || ! channel->waitForData ((int) (end - now)))
            break;

        const bool open = channel->readAvailable();
        WebViewChildChannel::Message m;

        while (channel->next (m))
        {
            if (! answered && m.type == WebViewChildChannel::Type::windowCreated && m.id != 0)
            {
                windowId = (unsigned long) m.id;
                answered = true;
            }
            else if (! answered && m.type == WebViewChildChannel::Type::noWindow)
            {
                answered = true;
            }
            else
            {
                const std::lock_guard<std::mutex> sl (inboxLock);
                inbox.push_back (std::move (m));
            }
        }

        if (! open)
            break;
    }

    if (windowId == 0)
    {
        endChild();
        return;
    }

    startThread();

    if (! inbox.empty())
        triggerAsyncUpdate();
}

WebKitGtkView::~WebKitGtkView()
{
    send (WebViewChildChannel::Type::quit, {});
    stopThread (webKitGtkQuitTimeoutMilliseconds);
    cancelPendingUpdate();
    endChild();
}

WebViewNativeView::Factory WebKitGtkView::getFactory()
{
    return [] (const Options& o) -> std::unique_ptr<WebViewNativeView> { return std::make_unique<WebKitGtkView> (o); };
}

//==============================================================================
bool WebKitGtkView::send (WebViewChildChannel::Type type, const juce::String& text)
{
    if (channel == nullptr || windowId == 0)
        return false;

    return channel->write ({ type, 0, text.toStdString(), {} });
}

bool WebKitGtkView::addInitScript (const juce::String& code)
{
    return send (WebViewChildChannel::Type::addInitScript, code);
}

void WebKitGtkView::evaluate (const juce::String& code)
{
    send (WebViewChildChannel::Type::evaluate, code);
}

void WebKitGtkView::navigate (const juce::String& url)
{
    send (WebViewChildChannel::Type::navigate, url);
}

std::unique_ptr<juce::Component> WebKitGtkView::createHolderComponent()
{
    if (windowId == 0)
        return std::make_unique<juce::Component>();

    return std::make_unique<juce::XEmbedComponent> (windowId, true, false);
}

//==============================================================================
void WebKitGtkView::run()
{
    while (! threadShouldExit())
    {
        if (! channel->waitForData (50))
            continue;

        const bool open = channel->readAvailable();
        bool any = false;

        {
            const std::lock_guard<std::mutex> sl (inboxLock);
            WebViewChildChannel::Message m;

            while (channel->next (m))
            {
                inbox.push_back (std::move (m));
                any = true;
            }
        }

        if (any)
            triggerAsyncUpdate();

        if (! open)
            return;
    }
}

void WebKitGtkView::handleAsyncUpdate()
{
    std::vector<WebViewChildChannel::Message> messages;

    {
        const std::lock_guard<std::mutex> sl (inboxLock);
        messages.swap (inbox);
    }

    // A page's call may run a script function that deletes this view.
    juce::WeakReference<WebKitGtkView> self (this);

    for (const auto& m : messages)
    {
        handle (m);

        if (self == nullptr)
            return;
    }
}

void WebKitGtkView::handle (const WebViewChildChannel::Message& m)
{
    using T = WebViewChildChannel::Type;

    switch (m.type)
    {
        case T::resourceRequest:
        {
            auto resource = options.resourceFunction ? options.resourceFunction (m.first) : std::nullopt;

            if (resource.has_value())
                channel->write ({ T::resourceFound, m.id, resource->mimeType,
                                  std::string (resource->data.begin(), resource->data.end()) });
            else
                channel->write ({ T::resourceMissing, m.id, {}, {} });

            break;
        }

        case T::scriptMessage:
            if (options.messageFunction)
                options.messageFunction (WebViewData::textFromBytes (m.first), WebViewData::textFromBytes (m.second));

            break;

        case T::loadFinished:
            ++numFinishedLoads;
            lastLoadedAddress = WebViewData::textFromBytes (m.first);
            break;

        case T::navigate:
        case T::addInitScript:
        case T::evaluate:
        case T::resourceFound:
        case T::resourceMissing:
        case T::quit:
        case T::windowCreated:
        case T::noWindow:
        default:
            break;
    }
}

void WebKitGtkView::endChild()
{
    if (socket >= 0)
    {
        ::close (socket);
        socket = -1;
    }

    if (childId <= 0)
        return;

    // Closing the channel ends the child; one that does not end is stopped.
    if (! webKitGtkWaitForChild (childId, webKitGtkQuitTimeoutMilliseconds))
    {
        ::kill (childId, SIGTERM);

        if (! webKitGtkWaitForChild (childId, webKitGtkQuitTimeoutMilliseconds))
        {
            ::kill (childId, SIGKILL);
            webKitGtkWaitForChild (childId, webKitGtkQuitTimeoutMilliseconds);
        }
    }

    childId = 0;
}

} // namespace kobu
