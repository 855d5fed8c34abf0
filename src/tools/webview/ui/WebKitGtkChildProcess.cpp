/*
 * Runs one WebKitGTK view in a process of its own and connects it to the parent through a socket.
 * Setup in run() builds the view inside a GTK plug, reports the plug's window id and then hands
 * control to the GTK main loop. From there on everything happens in callbacks: WebKit's signals
 * and scheme requests become messages to the parent, and messages from the parent become calls on
 * the view. A single state object on run()'s stack is shared by the callbacks as their user
 * pointer, so it has to outlive the loop and the widgets.
 */
#include "tools/webview/ui/WebKitGtkChildProcess.h"

#include "tools/webview/ui/WebViewChildChannel.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

#include <map>
#include <string>

namespace kobu
{

namespace
{

/** The child's state: the web view, its content manager and the resource requests that wait
    for their answers from the parent.
*/
struct WebKitGtkChildState
{
    explicit WebKitGtkChildState (int socket) : channel (socket) {}

    WebViewChildChannel channel;
    WebKitWebView* webView = nullptr;
    WebKitUserContentManager* contentManager = nullptr;
    // Each entry owns one reference, taken in onSchemeRequest and dropped in answerRequest or, for
    // requests still unanswered, at the end of run().
    std::map<uint64_t, WebKitURISchemeRequest*> pendingRequests;
    // Starts at 1, so that no request gets the 0 that send() uses for messages without an id.
    uint64_t nextRequestId = 1;
    std::string homePage = "kobu://localhost/";

    // A failed write ends the main loop, because without the channel no request of the page could
    // be answered.
    void send (WebViewChildChannel::Type type, uint64_t id = 0, std::string first = {}, std::string second = {})
    {
        if (! channel.write ({ type, id, std::move (first), std::move (second) }))
            gtk_main_quit();
    }

    static std::string currentAddress (WebKitWebView* view)
    {
        const auto* uri = webkit_web_view_get_uri (view);
        return uri != nullptr ? uri : "";
    }

    //==============================================================================
    static void onSchemeRequest (WebKitURISchemeRequest* request, gpointer user)
    {
        auto& self = *static_cast<WebKitGtkChildState*> (user);
        const auto id = self.nextRequestId++;
        const auto* path = webkit_uri_scheme_request_get_path (request);

        g_object_ref (request);
        self.pendingRequests[id] = request;
        self.send (WebViewChildChannel::Type::resourceRequest, id, path != nullptr && *path != 0 ? path : "/");
    }

    void answerRequest (const WebViewChildChannel::Message& m)
    {
        auto it = pendingRequests.find (m.id);

        if (it == pendingRequests.end())
            return;

        auto* request = it->second;
        // Erased before it is finished, so a second answer with the same id finds nothing and is
        // ignored.
        pendingRequests.erase (it);

        if (m.type == WebViewChildChannel::Type::resourceFound)
        {
            // The stream may be read after this message is gone, so it gets its own copy, which
            // g_free releases along with the stream. For a found resource, first holds the MIME
            // type and second the bytes.
            auto* copy = g_memdup2 (m.second.data(), m.second.size());
            auto* stream = g_memory_input_stream_new_from_data (copy, (gssize) m.second.size(), g_free);
            webkit_uri_scheme_request_finish (request, stream, (gint64) m.second.size(), m.first.c_str());
            g_object_unref (stream);
        }
        else
        {
            auto* error = g_error_new_literal (g_quark_from_static_string ("kobu-webview"), 404, "Not found");
            webkit_uri_scheme_request_finish_error (request, error);
            g_error_free (error);
        }

        g_object_unref (request);
    }

    //==============================================================================
    static void onScriptMessage (WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer user)
    {
        auto& self = *static_cast<WebKitGtkChildState*> (user);
        auto* value = webkit_javascript_result_get_js_value (result);

        // Only strings are passed on; a page that posts an object or a number has to turn it into
        // text first.
        if (value == nullptr || ! jsc_value_is_string (value))
            return;

        auto* text = jsc_value_to_string (value);
        self.send (WebViewChildChannel::Type::scriptMessage, 0, text != nullptr ? text : "", currentAddress (self.webView));
        g_free (text);
    }

    static void onLoadChanged (WebKitWebView* view, WebKitLoadEvent event, gpointer user)
    {
        // Earlier stages of a load are not reported. WebKit also ends a failed load with this
        // event, so the message does not prove that the page arrived.
        if (event == WEBKIT_LOAD_FINISHED)
            static_cast<WebKitGtkChildState*> (user)->send (WebViewChildChannel::Type::loadFinished, 0, currentAddress (view));
    }

    //==============================================================================
    static gboolean onChannelReady (gint, GIOCondition, gpointer user)
    {
        auto& self = *static_cast<WebKitGtkChildState*> (user);
        const bool open = self.channel.readAvailable();

        WebViewChildChannel::Message m;

        // Messages that came in before the channel closed are still handled, which is why the open
        // flag is checked only after this loop.
        while (self.channel.next (m))
            if (! self.handle (m))
                return G_SOURCE_REMOVE;

        if (! open)
        {
            // The parent is gone (or sent garbage): nothing more can be shown.
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        }

        return G_SOURCE_CONTINUE;
    }

    bool handle (const WebViewChildChannel::Message& m)
    {
        using T = WebViewChildChannel::Type;

        switch (m.type)
        {
            case T::navigate:
                // An empty address means the home page.
                webkit_web_view_load_uri (webView, m.first.empty() ? homePage.c_str() : m.first.c_str());
                break;

            case T::addInitScript:
            {
                // The script runs in the top frame only, before the page's own scripts, and takes
                // effect from the next load on; a page already showing is not changed. The manager
                // keeps its own reference, so ours is released.
                auto* script = webkit_user_script_new (m.first.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
                webkit_user_content_manager_add_script (contentManager, script);
                webkit_user_script_unref (script);
                break;
            }

            case T::evaluate:
                // The length is passed along, so the code needs no terminating zero. Without a
                // callback the script's result is dropped.
                webkit_web_view_evaluate_javascript (webView, m.first.data(), (gssize) m.first.size(),
                                                     nullptr, nullptr, nullptr, nullptr, nullptr);
                break;

            case T::resourceFound:
            case T::resourceMissing:
                answerRequest (m);
                break;

            case T::quit:
                gtk_main_quit();
                return false;

            // These travel from child to parent only; if one is received here it is ignored and
            // the loop goes on.
            case T::windowCreated:
            case T::noWindow:
            case T::resourceRequest:
            case T::scriptMessage:
            case T::loadFinished:
            default:
                break;
        }

        return true;
    }
};

} // namespace

int WebKitGtkChildProcess::run (int socket, bool debugMode, bool transparentBackground)
{
    WebKitGtkChildState state (socket);

    // The view is embedded into an X11 window; WebKitGTK under Wayland can't be.
    gdk_set_allowed_backends ("x11");

    if (! gtk_init_check (nullptr, nullptr))
    {
        // The parent waits for a first answer while it constructs its view; this message ends that
        // wait without a window.
        state.send (WebViewChildChannel::Type::noWindow);
        return 1;
    }

    auto* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy (settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_developer_extras (settings, debugMode ? TRUE : FALSE);
    webkit_settings_set_enable_fullscreen (settings, TRUE);
    webkit_settings_set_javascript_can_access_clipboard (settings, TRUE);
    webkit_settings_set_enable_write_console_messages_to_stdout (settings, debugMode ? TRUE : FALSE);

    // Nothing of a page is kept on disk: the web view's pages come from its own data.
    auto* context = webkit_web_context_new_ephemeral();
    // Registered before the view exists, since its first load already uses this scheme.
    webkit_web_context_register_uri_scheme (context, "kobu", WebKitGtkChildState::onSchemeRequest, &state, nullptr);

    auto* security = webkit_web_context_get_security_manager (context);
    webkit_security_manager_register_uri_scheme_as_secure (security, "kobu");
    webkit_security_manager_register_uri_scheme_as_cors_enabled (security, "kobu");

    state.contentManager = webkit_user_content_manager_new();
    // Connected before the handler is registered, so that no early message is missed. The detail
    // after "::" has to match the handler's name.
    g_signal_connect (state.contentManager, "script-message-received::external",
                      G_CALLBACK (WebKitGtkChildState::onScriptMessage), &state);
    webkit_user_content_manager_register_script_message_handler (state.contentManager, "external");

    // The context and the content manager can only be set while the view is constructed. The new
    // widget's floating reference is taken over by the plug below.
    auto* widget = GTK_WIDGET (g_object_new (WEBKIT_TYPE_WEB_VIEW,
                                             "web-context", context,
                                             "settings", settings,
                                             "user-content-manager", state.contentManager,
                                             nullptr));
    state.webView = WEBKIT_WEB_VIEW (widget);

    if (transparentBackground)
    {
        const GdkRGBA clear { 0.0, 0.0, 0.0, 0.0 };
        webkit_web_view_set_background_color (state.webView, &clear);
    }

    g_signal_connect (state.webView, "load-changed", G_CALLBACK (WebKitGtkChildState::onLoadChanged), &state);

    // With id 0 the plug starts without a socket window; the parent embeds it later using the id
    // sent below.
    auto* plug = gtk_plug_new (0);
    gtk_container_add (GTK_CONTAINER (plug), widget);
    gtk_widget_show_all (plug);

    // The window id travels in the message's id field, and the parent counts only a non-zero one
    // as a window.
    state.send (WebViewChildChannel::Type::windowCreated, (uint64_t) gtk_plug_get_id (GTK_PLUG (plug)));
    webkit_web_view_load_uri (state.webView, state.homePage.c_str());

    // Hang-up and error are watched too, so the loop also wakes when the parent closes its end
    // without sending quit.
    g_unix_fd_add (socket, (GIOCondition) (G_IO_IN | G_IO_HUP | G_IO_ERR), WebKitGtkChildState::onChannelReady, &state);

    gtk_main();

    for (auto& r : state.pendingRequests)
        g_object_unref (r.second);

    // Destroys the view inside the plug as well, while the state its signal handlers point to
    // still exists.
    gtk_widget_destroy (plug);
    g_object_unref (state.contentManager);
    g_object_unref (context);
    g_object_unref (settings);
    return 0;
}

} // namespace kobu
