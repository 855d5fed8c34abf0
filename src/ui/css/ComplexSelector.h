#pragma once

#include "ui/css/PseudoState.h"
#include "ui/css/Selector.h"

#include <vector>

namespace kobu::simple_css
{

/** A selector chain split at its first descendant combinator: the items in front of it (the
    ancestor part) and those after it (the part that the component itself must match).

    "div .a .b" has the parent part [div] and the this part [.a, .b]; only the first divider
    splits. Shared between the builder, the sheets and the collection by reference count.
*/
class ComplexSelector : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ComplexSelector>;
    using List = juce::ReferenceCountedArray<ComplexSelector>;

    /** One selector of a chain with the pseudo-classes and pseudo-element written after it. */
    struct Item
    {
        Item() = default;
        Item (const Selector& s, PseudoState st = {}) : selector (s), state (st) {}

        /** Same selector and pseudo-element; the pseudo-class mask is not compared. */
        bool matchesIgnoringPseudoClasses (const Item& other) const noexcept
        {
            return selector == other.selector && state.element == other.state.element;
        }

        Selector selector;
        PseudoState state;
    };

    /** A chain of one item, without ancestor part. */
    ComplexSelector (const Selector& selector, PseudoState state);

    /** A parsed chain, dividers included: the first divider that is not the last item splits
        it, later dividers and a trailing one are dropped.
    */
    explicit ComplexSelector (const std::vector<Item>& chain);

    ~ComplexSelector() override;

    /** True when one part of a chain matches the selectors of a component (see the class
        comment of StyleSheet::Collection): an empty part always; a part of one item when it
        is universal or the list holds a universal or an equal selector; a longer part when
        the list is not empty and every item finds such a match. Pseudo-states are ignored.
    */
    static bool matchesSelectorList (const std::vector<Item>& part, const juce::Array<Selector>& selectors);

    /** Same parts, item by item (selector and pseudo-element; pseudo-classes ignored). */
    bool matchesIgnoringPseudoClasses (const ComplexSelector& other) const noexcept;

    /** True for a chain of one universal item without ancestor part. */
    bool isLoneUniversal() const noexcept;

    /** True for a chain of one at-rule item ("@import", "@font-face") without ancestor part. */
    bool isAtRule() const noexcept;

    std::vector<Item> parentSelectors;
    std::vector<Item> thisSelectors;

    JUCE_LEAK_DETECTOR (ComplexSelector)
};

} // namespace kobu::simple_css
