/*
 * Resolves a font's typeface through the framework's embedded set rather than JUCE's own lookup.
 */
#include "NetworkEditorLookAndFeel.h"

#include "identifiers/StaticTypefaces.h"

namespace quillmere::network
{

juce::Typeface::Ptr NetworkEditorLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    return kobu::StaticTypefaces::findForFont (font);
}

} // namespace quillmere::network
