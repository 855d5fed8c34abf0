#pragma once

#include "ui/laf/GlobalKobuLookAndFeel.h"

namespace quillmere::network
{

/** The look of the network editor's window: the framework's own widgets and dialogs, every
    text in the embedded typefaces (a family it does not embed, the default sans-serif among
    them, is Lato; the monospaced names the code face), so that the window looks the same on
    every machine. The editor makes it the default look-and-feel while it is open: JUCE finds a
    font's typeface through the default one.
*/
class NetworkEditorLookAndFeel : public kobu::GlobalKobuLookAndFeel
{
public:
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
};

} // namespace quillmere::network
