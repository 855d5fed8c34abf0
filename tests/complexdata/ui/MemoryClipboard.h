#pragma once

// A clipboard of the test's own, for editors that copy and paste: the desktop's clipboard is
// shared by every program on the display.

#include "complexdata/ui/TextClipboard.h"

namespace kobu::test
{

struct MemoryClipboard : public TextClipboard
{
    void copyText (const juce::String& t) override  { text = t; }
    juce::String getText() const override           { return text; }
    juce::String text;
};

} // namespace kobu::test
