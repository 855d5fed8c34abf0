#pragma once

#include "tools/webview/ui/WebViewChildChannel.h"
#include "tools/webview/ui/WebViewNativeView.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <mutex>
#include <vector>

namespace kobu
{

/** A WebKitGTK web view, run by a child process of its own and embedded through XEmbed.

    GTK's main loop can't share the host's main thread, so, as JUCE's Linux browser does, the
    view starts a program ("kobu-webview-child", which runs kobu::WebKitGtkChildProcess: forked and
    at once exec'd) that shows the page in a GTK plug window;
    the holder component is a juce::XEmbedComponent of that window. A thread of the view reads
    what the child sends and hands it to the message thread, where resource requests are
    answered through the resource function and posted page messages reach the message function.

    Without a display, or when the child can't make its window, the view has no native view.
    Message thread only, apart from its reading thread.
*/
class WebKitGtkView : public WebViewNativeView,
                      private juce::Thread,
                      private juce::AsyncUpdater
{
public:
    explicit WebKitGtkView (const Options& options);
    ~WebKitGtkView() override;

    /** The factory that the web-view wrapper uses by default. */
    static Factory getFactory();

    bool hasNativeView() const override                              { return windowId != 0; }
    bool addInitScript (const juce::String& code) override;
    void evaluate (const juce::String& code) override;
    void navigate (const juce::String& url) override;
    std::unique_ptr<juce::Component> createHolderComponent() override;

    /** The number of page loads the view finished, and the address of the last one. */
    int getNumFinishedLoads() const noexcept                         { return numFinishedLoads; }
    juce::String getLastLoadedAddress() const                        { return lastLoadedAddress; }

    /** The X window of the child's plug (0 without a native view). */
    unsigned long getWindowId() const noexcept                       { return windowId; }

private:
    void run() override;
    void handleAsyncUpdate() override;
    void handle (const WebViewChildChannel::Message& message);
    bool send (WebViewChildChannel::Type type, const juce::String& text);
    void endChild();

    Options options;
    int socket = -1;
    pid_t childId = 0;
    unsigned long windowId = 0;
    std::unique_ptr<WebViewChildChannel> channel;

    std::mutex inboxLock;
    std::vector<WebViewChildChannel::Message> inbox;

    int numFinishedLoads = 0;
    juce::String lastLoadedAddress;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WebKitGtkView)
    JUCE_DECLARE_NON_COPYABLE (WebKitGtkView)
};

} // namespace kobu
