#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/laf/GlobalKobuLookAndFeel.h"

#include <memory>

namespace kobu
{

class MainController;

/** The look-and-feels of an interface script as the toolkit makes them and asks them.

    A scripted look-and-feel draws with a script's look-and-feel object where the script
    defines a paint function, and as the framework's global look-and-feel elsewhere. It lives in
    the scripting folder, above the toolkit: that folder installs the functions when the program
    starts (scripting/laf/ui/ScriptedLookAndFeelLaf.cpp, kept in every program by
    src/CMakeLists.txt). Without them the toolkit makes no scripted look-and-feel.

    Message thread.
*/
class ScriptedLookAndFeelFactory
{
public:
    struct Functions
    {
        /** A new scripted look-and-feel of the instance, which draws with the main
            controller's global script look-and-feel object while there is one.
        */
        std::unique_ptr<GlobalKobuLookAndFeel> (*create) (MainController* mc) = nullptr;

        /** True while the instance's interface script has made a global look-and-feel object
            (Engine.createGlobalScriptLookAndFeel).
        */
        bool (*hasScriptObject) (MainController* mc) = nullptr;

        /** The style-sheet part of a scripted look-and-feel (the look-and-feel it names for
            popup menus), or null: also for any other look-and-feel.
        */
        juce::LookAndFeel* (*getStyleSheetPart) (juce::LookAndFeel& laf) = nullptr;
    };

    /** Installs the functions; returns true, so that a source file can install them by
        initialising a global.
    */
    static bool install (const Functions& functions) noexcept;

    /** A new scripted look-and-feel of the instance, or null without the installed functions. */
    static std::unique_ptr<GlobalKobuLookAndFeel> create (MainController* mc);

    /** A new scripted look-and-feel of the instance while its interface script has made a
        global look-and-feel object, else null (also for a null controller).
    */
    static std::unique_ptr<GlobalKobuLookAndFeel> createIfTheScriptMadeOne (MainController* mc);

    /** The style-sheet part of a scripted look-and-feel, or null (also for any other one). */
    static juce::LookAndFeel* getStyleSheetPart (juce::LookAndFeel& laf);

private:
    ScriptedLookAndFeelFactory() = delete;
};

} // namespace kobu
