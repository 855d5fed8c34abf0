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

    const auto bold = font.isBold() || font.getTypefaceStyle().containsIgnoreCase ("Bold");
    return StaticTypefaces::findByFamilyName (font.getTypefaceName(), bold);
}

} // namespace kobu
