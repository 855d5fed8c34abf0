#pragma once

#include <juce_core/juce_core.h>

namespace kobu::simple_css
{

/** The bits of a pseudo-class mask: what the parser sets for ":hover" and the others, and what
    a painter computes for a component. A mask of 0 is the plain state.
*/
enum class PseudoClassType : int
{
    First    = 0x1,     ///< ":first-child"
    Last     = 0x2,     ///< ":last-child"
    Root     = 0x4,     ///< ":root"
    Hover    = 0x8,     ///< ":hover"
    Active   = 0x10,    ///< ":active"
    Focus    = 0x20,    ///< ":focus"
    Disabled = 0x40,    ///< ":disabled"
    Hidden   = 0x80,    ///< ":hidden"
    Checked  = 0x100,   ///< ":checked"
    Empty    = 0x200    ///< ":empty"
};

/** The pseudo-elements; the values index the per-element lists of a style sheet. */
enum class PseudoElementType : int
{
    None,       ///< the element itself
    Before,     ///< "::before"
    After,      ///< "::after"
    Before2,    ///< "::before2"
    After2      ///< "::after2"
};

/** The number of pseudo-elements (the size of a style sheet's per-element lists). */
constexpr int numPseudoElementTypes = (int) PseudoElementType::After2 + 1;

/** A pseudo-class mask together with a pseudo-element: the state for which a value is wanted. */
struct PseudoState
{
    PseudoState() = default;

    explicit PseudoState (int flags, PseudoElementType pseudoElement = PseudoElementType::None) noexcept
        : stateFlag (flags), element (pseudoElement) {}

    explicit PseudoState (PseudoClassType pseudoClass) noexcept
        : stateFlag ((int) pseudoClass) {}

    /** A copy with the pseudo-class bit added. */
    PseudoState withClass (PseudoClassType pseudoClass) const noexcept
    {
        return PseudoState (stateFlag | (int) pseudoClass, element);
    }

    /** A copy for the pseudo-element. */
    PseudoState withElement (PseudoElementType pseudoElement) const noexcept
    {
        return PseudoState (stateFlag, pseudoElement);
    }

    bool operator== (const PseudoState& other) const noexcept { return stateFlag == other.stateFlag && element == other.element; }
    bool operator!= (const PseudoState& other) const noexcept { return ! (*this == other); }

    int stateFlag = 0;
    PseudoElementType element = PseudoElementType::None;
};

/** What every value lookup asks for: a property name in a pseudo-state. */
struct PropertyKey
{
    PropertyKey() = default;

    PropertyKey (const juce::String& propertyName, PseudoState pseudoState)
        : name (propertyName), state (pseudoState) {}

    juce::String name;
    PseudoState state;
};

} // namespace kobu::simple_css
