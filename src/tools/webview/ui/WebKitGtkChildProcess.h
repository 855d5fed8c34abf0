#pragma once

namespace kobu
{

/** The process that runs one WebKitGTK web view for a web-view wrapper.

    GTK wants its main loop on the main thread of its process, which a plug-in host owns; so
    the native side starts a program of its own ("kobu-webview-child") that runs the web view in a GTK plug (an XEmbed client
    window that the interface embeds) and talks to its parent over a stream socket
    (kobu::WebViewChildChannel): it announces its window, loads pages of the web view's own
    scheme with resources that the parent serves, adds init scripts, evaluates code, passes
    what pages post to the message handler "external" and reports finished loads. It ends when
    asked to, or when the parent goes.
*/
class WebKitGtkChildProcess
{
public:
    /** Runs the web view until the channel is told to quit or closes. The result is the
        process's exit code.
    */
    static int run (int socket, bool debugMode, bool transparentBackground);
};

} // namespace kobu
