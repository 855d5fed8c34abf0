#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

class MainController;

/** The global look-and-feel of an instance: what the framework shows beside a widget's own
    look takes it, the automation menu of a bound widget (when the widget's look names no
    popup look of its own) and the expansion selector among them.

    It is the scripted look-and-feel of the instance's main controller, which draws with the
    interface script's global look-and-feel object while there is one (Engine.
    createGlobalScriptLookAndFeel) and as the framework's global look-and-feel otherwise. It is
    made on the first request and kept by the controller (MainController::
    setGlobalLookAndFeel()), so it lives as long as the instance. It takes the global font that
    a script sets (Engine.setGlobalFont) as its own, and the components on the screen that draw
    with it are told when that font changes. Without a controller the framework's global
    look-and-feel, shared by the process. Message thread.
*/
class GlobalLookAndFeelProvider
{
public:
    static juce::LookAndFeel& getFor (MainController* mc);

    /** The look-and-feel of a popup menu of the widget: the widget's own when it is a style
        sheet look-and-feel; else the one that a script look-and-feel names for popup menus
        (its style-sheet part); else the instance's global look-and-feel.
    */
    static juce::LookAndFeel& getPopupMenuLookAndFeel (juce::Component& widget, MainController* mc);

private:
    GlobalLookAndFeelProvider() = delete;

    /** Tells every component on the screen that draws with the look-and-feel that it changed. */
    static void refreshComponentsUsing (juce::LookAndFeel& laf);
};

} // namespace kobu
