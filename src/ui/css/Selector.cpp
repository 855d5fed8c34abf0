#include "ui/css/Selector.h"

#include <array>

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
        name = juce::StringPool::getGlobalPool().getPooledString (token.substring (1, 1000).trim());
        return;
    }

    type = SelectorType::Type;
    name = juce::StringPool::getGlobalPool().getPooledString (token);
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

    // Names are pooled: equal names then share their text, and comparing them is quick. The
    // name of one component instance (its address) is made afresh for every style lookup of
    // that component and shared with no rule: pooling it would only cost a search of the pool.
    if (type != SelectorType::Element)
        name = juce::StringPool::getGlobalPool().getPooledString (name);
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
    static const juce::String names[] = { "body", "button", "input", "p", "select", "div", "hr", "img", "table",
                                          "th", "tr", "td", "label", "h1", "h2", "h3", "h4", "progress",
                                          "scrollbar" };

    const auto index = (int) elementType;

    if (index < 0 || index >= (int) std::size (names))
        return {};

    // Pooled like the names of parsed selectors, so that comparing them is quick.
    static const auto pooled = []
    {
        std::array<juce::String, std::size (names)> result;

        for (size_t i = 0; i < result.size(); ++i)
            result[i] = juce::StringPool::getGlobalPool().getPooledString (names[i]);

        return result;
    }();

    return pooled[(size_t) index];
}

} // namespace kobu::simple_css
