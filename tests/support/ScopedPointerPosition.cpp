// JUCE asks the X server where the pointer is through the X11 functions it loaded: the test's
// pointer replaces that one function. The X headers come after GoogleTest's, whose names
// (None, Bool) they take for macros.
#include <gtest/gtest.h>

#if defined (__linux__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include <juce_gui_basics/juce_gui_basics.h>

#include "support/ScopedPointerPosition.h"

#include <atomic>

namespace kobu::test
{

#if JUCE_LINUX
namespace
{
    // Where the test's pointer is, in the display's physical pixels.
    std::atomic<int> pointerX { 0 }, pointerY { 0 };

    // XQueryPointer as the X server answers it for a pointer at the test's place, over the
    // root window (which is what JUCE asks about) and no window of it, with no button held.
    Bool queryTheTestsPointer (::Display*, ::Window window, ::Window* root, ::Window* child,
                               int* rootX, int* rootY, int* windowX, int* windowY, unsigned int* mask)
    {
        *root = window;
        *child = None;
        *rootX = *windowX = pointerX.load();
        *rootY = *windowY = pointerY.load();
        *mask = 0;
        return True;
    }

    using QueryPointer = decltype (&queryTheTestsPointer);
}
#endif

ScopedPointerPosition::ScopedPointerPosition (juce::Point<int> screenPosition)
{
   #if JUCE_LINUX
    JUCE_ASSERT_MESSAGE_THREAD

    // The window system loads the X11 functions when it connects: only then is there one to
    // replace (that is, when there is a display).
    if (auto* xWindowSystem = juce::XWindowSystem::getInstance(); xWindowSystem != nullptr && xWindowSystem->getDisplay() != nullptr)
    {
        auto* x11 = juce::X11Symbols::getInstance();
        jassert (x11->xQueryPointer != &queryTheTestsPointer);     // one at a time

        moveTo (screenPosition);
        replacedQuery = reinterpret_cast<void (*)()> (x11->xQueryPointer);
        x11->xQueryPointer = &queryTheTestsPointer;
    }
   #else
    juce::ignoreUnused (screenPosition);
   #endif
}

ScopedPointerPosition::~ScopedPointerPosition()
{
   #if JUCE_LINUX
    if (replacedQuery != nullptr)
        juce::X11Symbols::getInstance()->xQueryPointer = reinterpret_cast<QueryPointer> (replacedQuery);
   #endif
}

void ScopedPointerPosition::moveTo (juce::Point<int> screenPosition)
{
   #if JUCE_LINUX
    const auto physical = juce::Desktop::getInstance().getDisplays().logicalToPhysical (screenPosition.toFloat()).roundToInt();
    pointerX = physical.x;
    pointerY = physical.y;
   #else
    juce::ignoreUnused (screenPosition);
   #endif
}

} // namespace kobu::test
