#include "frontend/ui/CustomFontLookAndFeel.h"

#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"

namespace kobu
{

CustomFontLookAndFeel::CustomFontLookAndFeel (MainController* mc)
    : mainController (mc)
{
}

juce::Typeface::Ptr CustomFontLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (auto typeface = findCustomTypeface (mainController.get(), font))
        return typeface;

    return juce::LookAndFeel_V3::getTypefaceForFont (font);
}

juce::Typeface::Ptr CustomFontLookAndFeel::findCustomTypeface (MainController* mc, const juce::Font& font)
{
    if (mc != nullptr)
        if (auto typeface = mc->getTypefaceForFont (font))
            return typeface;

    // A font that names no face of its own (juce::Font(), a plain text editor's, the default
    // monospaced name) is drawn in an embedded face too, not in whatever the system offers.
    return StaticTypefaces::findEmbeddedFace (font);
}

void CustomFontLookAndFeel::forgetFacesFoundElsewhere()
{
    // JUCE keeps a face per name and style, in a cache of a few faces: each look-up here may
    // push out a face that is kept for the next editor, so only the default fonts that text
    // is most often drawn with are asked.
    const juce::Font defaultFonts[] = { juce::Font(),
                                        juce::Font (14.0f),
                                        juce::Font (14.0f, juce::Font::bold),
                                        juce::Font (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain) };

    for (const auto& font : defaultFonts)
    {
        if (font.getTypefacePtr() != getTypefaceForFont (font))
        {
            juce::Typeface::clearTypefaceCache();
            return;
        }
    }
}

} // namespace kobu
