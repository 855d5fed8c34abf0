#include "NetworkEditorLookAndFeel.h"

#include "identifiers/StaticTypefaces.h"

namespace quillmere::network
{

juce::Typeface::Ptr NetworkEditorLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    using kobu::StaticTypefaces;

    const auto bold = font.isBold() || font.getTypefaceStyle().containsIgnoreCase ("Bold");
    const auto name = font.getTypefaceName();

    if (auto t = StaticTypefaces::findByFamilyName (name, bold))
        return t;

    if (name == juce::Font::getDefaultMonospacedFontName())
        return StaticTypefaces::get (bold ? StaticTypefaces::Face::codeBold : StaticTypefaces::Face::code);

    return bold ? StaticTypefaces::getBold() : StaticTypefaces::getRegular();
}

} // namespace quillmere::network
