#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace kobu::simple_css
{

/** The CSS vocabulary that the engine knows: element types, properties, pseudo-classes,
    at-rules and expression functions, the properties that a component inherits from its
    parent, and per property the keyword values and function names it accepts.

    There is one database per process. It is built on first use and deleted when its last
    user lets go: every style sheet, every parse and every syntax tokeniser holds it (see
    Holder). Creating and deleting it happens under a process-wide spin lock; while anyone
    holds it, it does not change, so reading it needs no lock.
*/
class KeywordDataBase
{
public:
    /** The lists of keywords, in the order of their display names (see getKeywordTypeName()). */
    enum class KeywordType
    {
        Type,
        Property,
        PseudoClass,
        AtRule,
        Keywords,
        Expressions,
        numKeywords,
        undefined
    };

    /** The name of a list as the parser's warnings write it: "type", "property",
        "pseudo-class", "at-rule", "keywords", "expression", then "numKeywords" and
        "undefined"; an index outside the table gives the empty text.
    */
    static juce::String getKeywordTypeName (int index);

    /** Takes a hold on the shared database, creating and filling it when nobody holds it.
        Never null. Give the hold back with release().
    */
    static KeywordDataBase* acquire();

    /** Gives a hold back; the last one deletes the database. */
    static void release();

    /** True while someone holds the database. */
    static bool exists();

    /** A hold on the shared database for the lifetime of the object (copies hold it again). */
    class Holder
    {
    public:
        Holder() : database (acquire()) {}
        Holder (const Holder&) : database (acquire()) {}
        Holder& operator= (const Holder&)               { return *this; }
        ~Holder()                                        { release(); }

        const KeywordDataBase* operator->() const noexcept { return database; }
        const KeywordDataBase& operator*() const noexcept  { return *database; }
        const KeywordDataBase* get() const noexcept        { return database; }

    private:
        const KeywordDataBase* database;
    };

    /** One of the six keyword lists; the empty list for numKeywords and undefined. */
    const juce::StringArray& getKeywords (KeywordType type) const noexcept;

    /** The properties a component takes over from its parent's sheet. */
    const juce::StringArray& getInheritedProperties() const noexcept   { return inheritedProperties; }

    /** The keyword values (else the function names) registered for a property name; the
        empty list for a name that is not a known property or has neither.
    */
    const juce::StringArray& getKeywordsForProperty (const juce::String& propertyName) const;

    const std::map<juce::String, juce::StringArray>& getValueKeywords() const noexcept    { return valueKeywords; }
    const std::map<juce::String, juce::StringArray>& getFunctionKeywords() const noexcept { return functionKeywords; }

private:
    KeywordDataBase();

    /** Puts a database (or none) into the shared slot and deletes the one that was there. */
    static void resetCssKeywordTable (KeywordDataBase* newDatabase);

    std::map<juce::String, juce::StringArray> valueKeywords;
    std::map<juce::String, juce::StringArray> functionKeywords;
    juce::StringArray keywords[(int) KeywordType::numKeywords];
    juce::StringArray inheritedProperties;

    JUCE_DECLARE_NON_COPYABLE (KeywordDataBase)
};

} // namespace kobu::simple_css
