#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quillmere::host
{

/** Opens a plug-in's editor the way a DAW does and keeps it open for a while.

    The editor is made with createEditorIfNeeded() on the host's message thread (JUCE's VST3
    hosting asks the plug-in for its view there; its LV2 hosting instantiates the plug-in's UI)
    and shown in a window of its own, while another thread renders audio through the instance
    (LiveRenderThread). After the given time the session can take a screenshot of the editor
    as the X server shows it (the plug-in draws into a window of its own inside the host's),
    then it closes the window, deletes the editor and stops rendering. Closing the window
    ends the session early.

    The screenshot waits for the window to settle: it is taken once five captures in a row,
    100 ms apart, show the same picture of an interface (many colours, where a window that the
    plug-in has not drawn yet has one or two), or after 30 seconds with what it shows then.
*/
class EditorSession
{
public:
    struct Options
    {
        double sampleRate = 48000.0;

        /** The sizes of the blocks rendered while the window is open, in turn and repeating. */
        juce::Array<int> blockSizes { 512 };

        /** How long the window stays open (unless it is closed first). */
        double seconds = 5.0;

        /** Whether the session takes a screenshot of the editor before it closes. */
        bool takeScreenshot = false;
    };

    /** What the session did, for the host's summary. */
    struct Report
    {
        int editorWidth = 0, editorHeight = 0;
        int blocksRendered = 0;
        bool closedByUser = false;
        bool screenshotSettled = false;

        /** The screenshot, when one was asked for and taken. */
        juce::Image screenshot;
    };

    EditorSession (juce::AudioPluginInstance& plugin, Options options);
    ~EditorSession();

    /** Prepares the instance, opens the editor and runs the message loop until the session
        is over. Fails, with a message, when there is no display, when the plug-in makes no
        editor or when the screenshot asked for can't be taken.
    */
    juce::Result run (Report& report);

private:
    class Window;

    juce::AudioPluginInstance& plugin;
    Options options;

    JUCE_DECLARE_NON_COPYABLE (EditorSession)
};

} // namespace quillmere::host
