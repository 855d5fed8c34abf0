#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** Where the editors of complex data copy their text forms to and paste them from.

    The editors go through this small interface rather than juce::SystemClipboard, so that
    an owner (or a test) can give them a clipboard of its own. getSystemClipboard() is the
    desktop's clipboard and is the editors' default. Message thread.
*/
class TextClipboard
{
public:
    virtual ~TextClipboard() = default;

    virtual void copyText (const juce::String& text) = 0;
    virtual juce::String getText() const = 0;

    /** The desktop's clipboard (juce::SystemClipboard); lives as long as the program. */
    static TextClipboard& getSystemClipboard();
};

} // namespace kobu
