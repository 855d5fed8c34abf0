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
    it installs itself with the first and goes with the last. The plug-in opens no display
    without an editor, so before the first one every answer is empty; once the last has gone
    the mouse and the keys are not followed (no buttons, no keys, nothing under the mouse), but
    the main display's area, as last read, is still answered.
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
