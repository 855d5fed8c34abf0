/*
 * Splits a parsed selector chain into its ancestor part and its own part, and compares such parts
 * with a component's selectors or with another chain. Matching looks at one part at a time and
 * leaves the pseudo-states aside, so a caller has to test both parts and the states itself.
 */
#include "ui/css/ComplexSelector.h"

namespace kobu::simple_css
{

ComplexSelector::ComplexSelector (const Selector& selector, PseudoState state)
{
    thisSelectors.push_back ({ selector, state });
}

ComplexSelector::ComplexSelector (const std::vector<Item>& chain)
{
    std::vector<Item> pending;
    bool divided = false;

    for (size_t i = 0; i < chain.size(); ++i)
    {
        const auto& item = chain[i];

        if (item.selector.type == SelectorType::ParentDivider)
        {
            // For [.a, divider, .b, divider, .c] the parent part is [.a] and the own part [.b,
            // .c]: the second divider is skipped without ending the part.
            if (divided || i + 1 == chain.size())
                continue;

            parentSelectors = std::move (pending);
            // A moved-from vector has no specified content, so it is emptied before it collects
            // the second part.
            pending.clear();
            divided = true;
            continue;
        }

        pending.push_back (item);
    }

    thisSelectors = std::move (pending);
}

ComplexSelector::~ComplexSelector() = default;

bool ComplexSelector::matchesSelectorList (const std::vector<Item>& part, const juce::Array<Selector>& selectors)
{
    auto findsMatch = [&selectors] (const Item& item)
    {
        if (item.selector.type == SelectorType::All)
            return true;

        for (const auto& s : selectors)
            if (s.type == SelectorType::All || s == item.selector)
                return true;

        return false;
    };

    if (part.empty())
        return true;

    if (part.size() == 1)
        return findsMatch (part.front());

    // Universal items match without looking at the list, so without this test a part of several of
    // them would match a component that has no selectors.
    if (selectors.isEmpty())
        return false;

    bool result = true;

    for (const auto& item : part)
        result = findsMatch (item) && result;

    return result;
}

bool ComplexSelector::matchesIgnoringPseudoClasses (const ComplexSelector& other) const noexcept
{
    auto partsMatch = [] (const std::vector<Item>& a, const std::vector<Item>& b)
    {
        // The order counts: the same items written in another order do not match.
        if (a.size() != b.size())
            return false;

        for (size_t i = 0; i < a.size(); ++i)
            if (! a[i].matchesIgnoringPseudoClasses (b[i]))
                return false;

        return true;
    };

    return partsMatch (parentSelectors, other.parentSelectors) && partsMatch (thisSelectors, other.thisSelectors);
}

bool ComplexSelector::isLoneUniversal() const noexcept
{
    return parentSelectors.empty() && thisSelectors.size() == 1
        && thisSelectors.front().selector.type == SelectorType::All;
}

bool ComplexSelector::isAtRule() const noexcept
{
    return parentSelectors.empty() && thisSelectors.size() == 1
        && thisSelectors.front().selector.type == SelectorType::AtRule;
}

} // namespace kobu::simple_css
