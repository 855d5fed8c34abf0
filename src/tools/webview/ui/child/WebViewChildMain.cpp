// The program that runs one WebKitGTK web view for a web-view wrapper, started by the wrapper's
// native view with its end of the channel as descriptor 3 (see WebKitGtkView).
//
// A fresh program rather than the forked interface process: a process with other threads (a
// plug-in host always has them) may only exec after fork, since a lock that another thread held
// at the fork stays locked in the child for ever, and GTK and WebKit take many.
//
// Arguments: "--debug" allows the inspector, "--transparent" gives the page no background.

#include "tools/webview/ui/WebKitGtkChildProcess.h"

#include <cstring>

// Under a sanitizer leg the program is linked with its runtime: GTK's and WebKit's allocations
// that live until the end are no leaks of ours.
extern "C" const char* __asan_default_options()     { return "detect_leaks=0"; }

int main (int argc, char** argv)
{
    bool debugMode = false;
    bool transparentBackground = false;

    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--debug") == 0)
            debugMode = true;
        else if (std::strcmp (argv[i], "--transparent") == 0)
            transparentBackground = true;
    }

    return kobu::WebKitGtkChildProcess::run (3, debugMode, transparentBackground);
}
