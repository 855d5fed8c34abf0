/*
 * Forwards the clipboard interface to juce::SystemClipboard through one object without state,
 * created on the first getSystemClipboard() call and shared by its callers, who must not delete
 * it.
 */
#include "complexdata/ui/TextClipboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

namespace
{
    struct SystemTextClipboard : public TextClipboard
    {
        void copyText (const juce::String& text) override  { juce::SystemClipboard::copyTextToClipboard (text); }
        juce::String getText() const override               { return juce::SystemClipboard::getTextFromClipboard(); }
    };
} // namespace

TextClipboard& TextClipboard::getSystemClipboard()
{
    static SystemTextClipboard clipboard;
    return clipboard;
}

} // namespace kobu
