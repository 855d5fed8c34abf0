#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "scripting/api/engine/ScriptedLookAndFeel.h"

namespace kobu::ScriptingObjects
{

/**
    What every scripted look-and-feel answers: the script look-and-feel object whose paint
    functions it draws with, and its style-sheet part.

    The look-and-feel of the main controller asks the controller's global object; the one of a
    single component (LocalLaf) the object it was made from. Code that finds a widget's
    look-and-feel tells the scripted ones from the others with a cast to this class.
*/
class ScriptedLookAndFeel::LafBase
{
public:
    virtual ~LafBase() = default;

    /** The object whose paint functions apply; null when there is none (any more).

        The script thread may release the object at any time: callers on other threads ask
        and use it under a ScriptedLookAndFeel::DrawingReadHold, and keep no strong
        reference to it.
    */
    virtual ScriptedLookAndFeel* get() = 0;

    /** The style-sheet look-and-feel part of this look-and-feel; none by default. It is also
        the look-and-feel that this one names for popup menus: the automation menu of a bound
        widget takes it (GlobalLookAndFeelProvider::getPopupMenuLookAndFeel()).
    */
    virtual juce::LookAndFeel* getStyleSheetLookAndFeel()           { return nullptr; }
};

} // namespace kobu::ScriptingObjects
