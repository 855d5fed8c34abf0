#pragma once

// What the X server shows inside a host's editor window: whether the plug-in's own window lies
// in it. The X11 types stay in the source file, out of the test files' unity batches.

namespace quillmere::test
{

/** Whether a mapped window of the given size lies two or more levels inside the X window (on
    the display that DISPLAY names): a plug-in's own window inside a host's editor window, where
    JUCE's hosting embeds it in a window of its own inside the editor's.
*/
bool containsEmbeddedWindowOfSize (unsigned long window, int width, int height);

} // namespace quillmere::test
