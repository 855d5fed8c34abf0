#include "WindowManagerAtoms.h"

#include <dlfcn.h>

#include <cstdlib>
#include <initializer_list>

namespace kobu::tool
{

namespace
{
    /** What JUCE installs in a standalone application (and a host in its own process): X
        errors are ignored. A program with its own main function is no standalone application
        for JUCE, so
        without this Xlib's default handler ends the process at the first error, such as a
        query of a window that JUCE has just destroyed.
    */
    int ignoreXError (void*, void*)
    {
        return 0;
    }

    /** The connection that keeps the atoms, held for the whole process (so that the leak
        checker of the sanitizer builds sees it in use).
    */
    void* keptDisplay = nullptr;
}

void internWindowManagerAtoms()
{
    // The display JUCE opens: DISPLAY, or ":0.0" when it is unset or empty.
    const auto* variable = std::getenv ("DISPLAY");
    const auto* displayName = variable != nullptr && *variable != 0 ? variable : ":0.0";

    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (x11 == nullptr)
        return;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

    if (auto setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
        setErrorHandler (ignoreXError);

    if (openDisplay == nullptr || internAtom == nullptr)
        return;

    if (auto* display = openDisplay (displayName))
    {
        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                            "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                            "_NET_WM_STATE_FULLSCREEN", "_NET_WM_ALLOWED_ACTIONS", "_NET_FRAME_EXTENTS",
                            "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_WIN_HINTS", "KWM_WIN_DECORATION",
                            "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_WINDOW_TYPE_DIALOG",
                            "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_NAME",
                            "_NET_WM_ICON", "_NET_ACTIVE_WINDOW", "UTF8_STRING", "XdndAware", "XdndEnter",
                            "XdndLeave", "XdndPosition", "XdndStatus", "XdndDrop", "XdndFinished", "XdndSelection",
                            "XdndTypeList", "XdndActionList", "XdndActionDescription", "XdndActionCopy",
                            "XdndActionPrivate", "CLIPBOARD", "TARGETS", "JXSelectionWindowProperty" })
            internAtom (display, name, 0);

        // Kept open: a server whose last client leaves resets and forgets the atoms.
        keptDisplay = display;
    }
}

} // namespace kobu::tool
