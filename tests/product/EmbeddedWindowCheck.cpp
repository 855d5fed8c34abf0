#include "EmbeddedWindowCheck.h"

#include <X11/Xlib.h>

#include <memory>

namespace quillmere::test
{

namespace
{
    bool containsWindowOfSize (Display* display, Window window, int width, int height, int depth)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int numChildren = 0;

        if (XQueryTree (display, window, &root, &parent, &children, &numChildren) == 0)
            return false;

        bool found = false;

        for (unsigned int i = 0; i < numChildren && ! found; ++i)
        {
            XWindowAttributes a {};

            if (depth >= 1 && XGetWindowAttributes (display, children[i], &a) != 0 && a.map_state == IsViewable
                && a.width == width && a.height == height)
                found = true;
            else
                found = containsWindowOfSize (display, children[i], width, height, depth + 1);
        }

        if (children != nullptr)
            XFree (children);

        return found;
    }
}

bool containsEmbeddedWindowOfSize (unsigned long window, int width, int height)
{
    std::unique_ptr<Display, int (*) (Display*)> display (XOpenDisplay (nullptr), XCloseDisplay);
    return display != nullptr && containsWindowOfSize (display.get(), (Window) window, width, height, 0);
}

} // namespace quillmere::test
