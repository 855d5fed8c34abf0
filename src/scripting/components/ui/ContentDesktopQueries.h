#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "scripting/components/ScriptingApiContent.h"

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    The answers of the interface to the desktop queries of script contents
    (Content.isCtrlDown(), isMouseDown(), getComponentUnderMouse(), getCurrentTooltip() and
    getScreenBounds()).

    Scripts ask on the script thread or the audio thread, where the desktop must not be
    touched; so the answers are read on the message thread, 30 times a second, into a snapshot
    that the contents read without waiting. The plug-in's editors hold one (a shared resource):
    it installs itself with the first and goes with the last, after which the contents answer
    nothing again.
*/
class ContentDesktopQueries : private juce::Timer
{
public:
    ContentDesktopQueries();
    ~ContentDesktopQueries() override;

    /** Reads the desktop now and installs the new snapshot. Message thread. */
    void refresh();

private:
    void timerCallback() override                   { refresh(); }

    JUCE_DECLARE_NON_COPYABLE (ContentDesktopQueries)
};

} // namespace kobu::ScriptingApi
