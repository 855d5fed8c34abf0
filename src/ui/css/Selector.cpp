#include "ui/css/Selector.h"

namespace kobu::simple_css
{

Selector::Selector (const juce::String& token)
{
    const auto first = token[0];

    if (first == ' ')
    {
        type = SelectorType::ParentDivider;
        name = " ";
        return;
    }

    if (first == '#' || first == '.' || first == '@')
    {
        type = first == '#' ? SelectorType::ID : (first == '.' ? SelectorType::Class : SelectorType::AtRule);
        name = token.substring (1, 1000).trim();
        return;
    }

    type = SelectorType::Type;
    name = token;
}

Selector::Selector (ElementType elementType)
    : type (SelectorType::Type),
      name (getTypeName (elementType))
{
}

Selector::Selector (SelectorType selectorType, const juce::String& selectorName)
    : type (selectorType),
      name (selectorName)
{
    if (type == SelectorType::ID && name.startsWithChar ('#'))
        name = name.substring (1);
    else if (type == SelectorType::Class && name.startsWithChar ('.'))
        name = name.substring (1);
}

juce::String Selector::toString() const
{
    switch (type)
    {
        case SelectorType::Class:           return "." + name;
        case SelectorType::ID:              return "#" + name;
        case SelectorType::AtRule:          return "@" + name;
        case SelectorType::Element:         return "element(" + name + ")";
        case SelectorType::ParentDivider:   return " " + name;
        case SelectorType::None:
        case SelectorType::Type:
        case SelectorType::All:
        default:                            return name;
    }
}

juce::String Selector::getTypeName (ElementType elementType)
{
    static const char* const names[] = { "body", "button", "input", "p", "select", "div", "hr", "img", "table",
                                         "th", "tr", "td", "label", "h1", "h2", "h3", "h4", "progress",
                                         "scrollbar" };

    const auto index = (int) elementType;

    if (index < 0 || index >= (int) std::size (names))
        return {};

    return names[index];
}

} // namespace kobu::simple_css
