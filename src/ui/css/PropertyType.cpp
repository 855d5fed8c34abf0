#include "ui/css/PropertyType.h"

namespace kobu::simple_css
{

PropertyType getPropertyType (const juce::String& name)
{
    static const juce::StringArray positioningNames { "x", "y", "left", "right", "top", "bottom", "width", "height",
                                                      "min-width", "min-height", "max-width", "max-height",
                                                      "opacity", "gap" };

    if (name.startsWith ("--") || name.startsWith ("var(--"))
        return PropertyType::Variable;

    if (name == "transform")
        return PropertyType::Transform;

    if (name.startsWith ("border"))
        return name.endsWith ("radius") ? PropertyType::BorderRadius : PropertyType::Border;

    if (name.startsWith ("padding"))
        return PropertyType::Layout;

    if (positioningNames.contains (name))
        return PropertyType::Positioning;

    if (name.startsWith ("margin") || name.startsWith ("layout"))
        return PropertyType::Layout;

    if (name.startsWith ("background"))
        return PropertyType::Background;

    if (name.startsWith ("transition"))
        return PropertyType::Transition;

    if (name.endsWith ("-shadow"))
        return PropertyType::Shadow;

    if (name.startsWith ("font") || name.startsWith ("letter") || name.startsWith ("line"))
        return PropertyType::Font;

    return PropertyType::Other;
}

bool isPaintPropertyType (PropertyType type) noexcept
{
    switch (type)
    {
        case PropertyType::Transform:
        case PropertyType::Border:
        case PropertyType::BorderRadius:
        case PropertyType::Background:
        case PropertyType::Shadow:
        case PropertyType::Font:
        case PropertyType::Variable:
            return true;

        case PropertyType::Layout:
        case PropertyType::Positioning:
        case PropertyType::Transition:
        case PropertyType::Other:
        default:
            return false;
    }
}

} // namespace kobu::simple_css
