#pragma once

#include <juce_core/juce_core.h>

namespace kobu::simple_css
{

/** The kinds of simple selector. */
enum class SelectorType
{
    None,           ///< no selector
    Type,           ///< an element-type name such as "button"
    Class,          ///< a class name, stored without the "."
    ID,             ///< an id, stored without the "#"
    Element,        ///< one component instance, named by its address in hexadecimal
    AtRule,         ///< an at-rule name without the "@", such as "import"
    All,            ///< the universal selector "*"
    ParentDivider   ///< the descendant combinator: the white space between two selectors
};

/** The element types that widgets give themselves; each names a Type selector. */
enum class ElementType
{
    Body,
    Button,
    TextInput,
    Paragraph,
    Select,
    Panel,
    Ruler,
    Image,
    Table,
    TableHeader,
    TableRow,
    TableCell,
    Label,
    Headline1,
    Headline2,
    Headline3,
    Headline4,
    Progress,
    Scrollbar
};

/** One simple selector: a kind and a name. Two selectors are equal when their kinds are
    and their names compare equal, case-sensitively.
*/
struct Selector
{
    Selector() = default;

    /** A selector read from one token of CSS text: a leading blank makes a divider, "#", "."
        and "@" make an id, a class and an at-rule (the rest of the token, at most 999
        characters, trimmed), anything else a type whose name is the whole token.
    */
    explicit Selector (const juce::String& token);

    /** The Type selector of an element type ("button" for Button); a value outside the
        table gives a Type selector with an empty name.
    */
    explicit Selector (ElementType elementType);

    /** Stores both; an ID loses one leading "#", a Class one leading ".". */
    Selector (SelectorType selectorType, const juce::String& selectorName);

    /** The CSS form: ".x", "#x", "@x", "element(x)", two blanks for a divider, else the name. */
    juce::String toString() const;

    /** The type name of an element type, empty for a value outside the table. */
    static juce::String getTypeName (ElementType elementType);

    bool operator== (const Selector& other) const noexcept  { return type == other.type && name == other.name; }
    bool operator!= (const Selector& other) const noexcept  { return ! (*this == other); }

    SelectorType type = SelectorType::None;
    juce::String name;
};

} // namespace kobu::simple_css
