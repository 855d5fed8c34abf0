/*
 * Turns CSS text into rules and spares a text that was parsed before a second reading. parse()
 * asks a process-wide memo first; a new text goes through parseRules(), which calls readSelector()
 * for each selector item and is left by a thrown ParseError at the first syntax error.
 * createStyleSheets() uses a second memo that keeps the contents of the sheets, not the sheets
 * themselves. Both memos use the whole text as the key and have a lock of their own. parse() has
 * to run before createStyleSheets(), which otherwise has no rules to work on.
 */
#include "ui/css/Parser.h"

#include "ui/css/KeywordDataBase.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

/*  The parser's rules: the pass over the rules, their selectors and declarations. The tokens
    are read in ParserTokens.cpp, the values in ParserValues.cpp, and the style sheets are made
    in ParserStyleSheets.cpp.
*/

namespace kobu::simple_css
{

namespace parserHelpers
{
    // An unknown name gives 0, which changes nothing when the caller combines it with the flags it
    // has; the warning for such a name comes from KeywordChecker.
    int getPseudoClassBit (const juce::String& name)
    {
        static const std::pair<const char*, PseudoClassType> names[] = {
            { "first-child", PseudoClassType::First }, { "last-child", PseudoClassType::Last },
            { "root", PseudoClassType::Root }, { "hover", PseudoClassType::Hover },
            { "active", PseudoClassType::Active }, { "focus", PseudoClassType::Focus },
            { "disabled", PseudoClassType::Disabled }, { "hidden", PseudoClassType::Hidden },
            { "checked", PseudoClassType::Checked }, { "empty", PseudoClassType::Empty }
        };

        for (const auto& [n, bit] : names)
            if (name == n)
                return (int) bit;

        return 0;
    }

    /** What parsing a text gave, for the next parser of the same text. */
    struct ParseOutcome
    {
        juce::Result result;
        std::vector<Parser::ParsedRule> rules;
        juce::StringArray warnings;
        juce::String lastToken;
        int endPosition = 0;    ///< in bytes from the start of the text
    };

    /** The style sheets that the rules of a text built, as they were when built, for the next
        parser of the same text to make new sheets from (it holds no sheets itself, so that the
        keyword database is still deleted with its last user).
    */
    struct BuiltSheets
    {
        struct Sheet
        {
            ComplexSelector::List selectors;
            std::array<std::vector<Property>, numPseudoElementTypes> properties;
            std::array<TransitionData, numPseudoElementTypes> transitions;
            juce::DynamicObject::Ptr variables;
        };

        /** The builder fills only the properties, transitions and variables of a sheet. */
        static std::shared_ptr<const BuiltSheets> of (const StyleSheet::Collection& built)
        {
            auto result = std::make_shared<BuiltSheets>();
            // The collection may list one sheet several times. A list A, B, A is kept as the
            // sheets A, B and the indices 0, 1, 0, from which create() restores the sharing.
            std::vector<const StyleSheet*> seen;

            for (auto* sheet : built.list)
            {
                // For a sheet not seen yet the search ends at seen.end(), so the index equals the
                // size, which is also the place the sheet gets when it is added below.
                auto index = (size_t) std::distance (seen.begin(), std::find (seen.begin(), seen.end(), sheet));

                if (index == seen.size())
                {
                    seen.push_back (sheet);
                    // The variables are a reference-counted object, so copying the pointer would
                    // let later changes to the live sheet reach the remembered one. create()
                    // clones them again for the same reason.
                    result->sheets.push_back ({ sheet->selectors, sheet->properties, sheet->transitions,
                                                sheet->varProperties != nullptr ? sheet->varProperties->clone() : nullptr });
                }

                result->list.push_back (index);
            }

            return result;
        }

        /** New sheets, a sheet that several rules share again shared by them. */
        StyleSheet::Collection create() const
        {
            std::vector<StyleSheet::Ptr> made;

            for (const auto& s : sheets)
            {
                StyleSheet::Ptr sheet (new StyleSheet (s.selectors));
                sheet->properties = s.properties;
                sheet->transitions = s.transitions;

                if (s.variables != nullptr)
                    sheet->varProperties = s.variables->clone();

                made.push_back (sheet);
            }

            StyleSheet::List result;

            for (auto index : list)
                result.add (made[index]);

            return StyleSheet::Collection (std::move (result));
        }

        std::vector<Sheet> sheets;
        std::vector<size_t> list;   ///< the collection's list, as indices into sheets
    };

    /** Outcomes for the last texts, process-wide. The same texts come back again and again:
        the default style sheet of every dialog, the "style" texts that every instance of a
        container sets on itself. What a text gives depends on the text alone (the keywords
        that warnings are checked against never change), so a parser of a known text takes
        the outcome instead of reading the text. Long texts are not kept; one text more than
        maxTexts forgets them all.
    */
    template <typename Outcome>
    class TextMemo
    {
    public:
        static constexpr int maxTexts = 128;
        static constexpr int maxTextBytes = 16384;

        // Each Outcome type has its own instance, so parse outcomes and built sheets are counted
        // and forgotten separately.
        static TextMemo& getInstance()
        {
            static TextMemo memo;
            return memo;
        }

        // Returns a copy made under the lock, which the caller may move from. For built sheets the
        // copy is a shared pointer, so they stay alive even if another thread empties the memo
        // meanwhile.
        std::optional<Outcome> find (const juce::String& code)
        {
            if (code.getNumBytesAsUTF8() > (size_t) maxTextBytes)
                return std::nullopt;

            const std::lock_guard<std::mutex> lock (mutex);

            if (const auto it = outcomes.find (code); it != outcomes.end())
                return it->second;

            return std::nullopt;
        }

        void add (const juce::String& code, Outcome&& outcome)
        {
            if (code.getNumBytesAsUTF8() > (size_t) maxTextBytes)
                return;

            const std::lock_guard<std::mutex> lock (mutex);

            // With 128 texts stored, the next add empties the map and then stores its own text as
            // the only one.
            if ((int) outcomes.size() >= maxTexts)
                outcomes.clear();

            // Two threads may have parsed the same text at the same time; emplace() then keeps the
            // entry that came first, which is equal.
            outcomes.emplace (code, std::move (outcome));
        }

    private:
        std::mutex mutex;
        std::map<juce::String, Outcome> outcomes;
    };

    using ParseMemo = TextMemo<ParseOutcome>;
    using SheetMemo = TextMemo<std::shared_ptr<const BuiltSheets>>;
} // namespace parserHelpers

//==============================================================================
class Parser::KeywordChecker
{
public:
    // The position must be saved before the name is matched, so that the warning points to the
    // start of the word and not behind it.
    KeywordChecker (Parser& p, juce::String::CharPointerType savedPosition)
        : parser (p), position (savedPosition)
    {
    }

    /** Adds "unsupported <kind>: <token>" at the saved position unless the list of the kind
        has the current token (case-sensitive).
    */
    void check (KeywordDataBase::KeywordType type)
    {
        // This is the token matched last, so check() has to follow the match directly, before
        // another token is read.
        const auto& token = parser.currentToken;

        if (! database->getKeywords (type).contains (token))
            parser.warnings.add (parser.getLocation (position) + "unsupported "
                                 + KeywordDataBase::getKeywordTypeName ((int) type) + ": " + token);
    }

private:
    const KeywordDataBase::Holder database;
    Parser& parser;
    const juce::String::CharPointerType position;
};

// Both pointers refer to the member copy of the text, not to the argument. Members are initialised
// in the order of their declaration, so code must stay declared before current and end.
Parser::Parser (const juce::String& cssCode)
    : code (cssCode),
      current (code.getCharPointer()),
      end (code.getCharPointer().getAddress() + code.getNumBytesAsUTF8())
{
}

//==============================================================================
juce::Result Parser::parse()
{
    auto& memo = parserHelpers::ParseMemo::getInstance();

    if (auto known = memo.find (code))
    {
        rules = std::move (known->rules);
        warnings = std::move (known->warnings);
        currentToken = known->lastToken;
        // The offset is applied to this parser's own copy of the text; a stored pointer would
        // refer to the string of the parser that did the reading.
        current = juce::String::CharPointerType (code.getCharPointer().getAddress() + known->endPosition);
        parsed = true;
        return known->result;
    }

    const auto result = [this]
    {
        // Held for the whole parse because each KeywordChecker takes a hold only for a moment.
        // Without this one, the database could be built and deleted again for every name checked.
        const KeywordDataBase::Holder database;

        try
        {
            parseRules();
            return juce::Result::ok();
        }
        catch (const ParseError& e)
        {
            return juce::Result::fail (e.message);
        }
    }();

    // Failures are stored as well, with the rules completed before the error, so the same faulty
    // text gives the same message again. The members are copied because this parser still needs
    // them.
    memo.add (code, { result, rules, warnings, currentToken,
                      (int) (current.getAddress() - code.getCharPointer().getAddress()) });
    parsed = true;
    return result;
}

ComplexSelector::Item Parser::readSelector()
{
    using KT = KeywordDataBase::KeywordType;

    ComplexSelector::Item item;

    if (matchIf (TokenType::Asterisk))
    {
        item.selector = { SelectorType::All, "*" };
    }
    else if (matchIf (TokenType::At))
    {
        match (TokenType::Keyword);
        item.selector = { SelectorType::AtRule, currentToken };
    }
    else if (matchIf (TokenType::Colon))
    {
        match (TokenType::Colon);
        match (TokenType::Keyword);
        // The colons stay part of the name, so this is stored as a class such as "::before" and
        // not as a pseudo-element state.
        item.selector = { SelectorType::Class, "::" + currentToken };
    }
    else if (matchIf (TokenType::Dot))
    {
        match (TokenType::Keyword);
        item.selector = { SelectorType::Class, currentToken };
    }
    else if (matchIf (TokenType::Hash))
    {
        match (TokenType::Keyword);
        item.selector = { SelectorType::ID, currentToken };
    }
    else
    {
        skipWhitespaceAndComments();
        // Taken after the whitespace is skipped, so a warning about an unknown type points at the
        // word itself.
        const auto position = current;
        match (TokenType::Keyword);

        // The form "element(name)" selects by the name in the parentheses, which is not checked
        // against the list of types.
        if (currentToken == "element")
        {
            match (TokenType::OpenParen);
            match (TokenType::Keyword);
            item.selector = { SelectorType::Element, currentToken };
            match (TokenType::CloseParen);
        }
        else
        {
            KeywordChecker (*this, position).check (KT::Type);
            item.selector = { SelectorType::Type, currentToken };
        }
    }

    return item;
}

void Parser::parseRules()
{
    using KT = KeywordDataBase::KeywordType;

    if (code.isEmpty())
    {
        match (TokenType::EndOfFile);
        return;
    }

    // Each pass reads one rule: selectors up to the brace, then the declarations. The rule is
    // local and is added to rules only when it is complete.
    do
    {
        ParsedRule rule;
        std::vector<ComplexSelector::Item> chain;
        skipWhitespaceAndComments();

        while (! atEnd() && *current != '{')
        {
            // A comma closes the current chain; std::exchange() stores it and leaves an empty one
            // for the next selector. "a, b" therefore gives two chains of their own.
            if (matchIf (TokenType::Comma) && ! chain.empty())
                rule.selectors.push_back (std::exchange (chain, {}));

            auto item = readSelector();
            // Must be noted before whitespace is skipped, as the space itself is the descendant
            // combinator: "a b" becomes the item a, a ParentDivider and the item b.
            const auto followedBySpace = ! atEnd() && current.isWhitespace();

            while (matchIf (TokenType::Colon))
            {
                if (matchIf (TokenType::Colon))
                {
                    skipWhitespaceAndComments();
                    const auto position = current;
                    match (TokenType::Keyword);
                    KeywordChecker (*this, position).check (KT::PseudoClass);

                    // Other names leave the element as it was; if the database does not know them,
                    // the check above has added a warning.
                    if (currentToken == "before")          item.state.element = PseudoElementType::Before;
                    else if (currentToken == "after")      item.state.element = PseudoElementType::After;
                    else if (currentToken == "before2")    item.state.element = PseudoElementType::Before2;
                    else if (currentToken == "after2")     item.state.element = PseudoElementType::After2;
                }
                else
                {
                    skipWhitespaceAndComments();
                    const auto position = current;
                    match (TokenType::Keyword);
                    KeywordChecker (*this, position).check (KT::PseudoClass);
                    // The flags add up, so "a:hover:focus" gives one item with both bits set.
                    item.state.stateFlag |= parserHelpers::getPseudoClassBit (currentToken);
                }

                skipWhitespaceAndComments();
            }

            const auto isAtRule = item.selector.type == SelectorType::AtRule;
            chain.push_back (item);

            // An at-rule is a single item. Reading on would take the text after "@import" for a
            // selector.
            if (isAtRule)
                break;

            if (followedBySpace)
                chain.push_back ({ { SelectorType::ParentDivider, " " }, {} });

            skipWhitespaceAndComments();
        }

        if (! chain.empty())
            rule.selectors.push_back (std::move (chain));

        // Nothing but whitespace and comments was left, which is fine at the end of the text. A
        // block without a selector also arrives here, and match() then reports it.
        if (rule.selectors.empty())
        {
            match (TokenType::EndOfFile);
            return;
        }

        if (! matchIf (TokenType::OpenBrace))
        {
            if (rule.selectors.front().front().selector.toString() == "@import")
            {
                match (TokenType::ValueString);
                // An import has no block; its target is kept as a property named "src", so later
                // steps can handle it like any other rule.
                rule.properties.push_back ({ "src", { currentToken } });
                match (TokenType::Semicolon);
                rules.push_back (std::move (rule));
                skipWhitespaceAndComments();
                // In a do-while loop this jumps to the condition, so an import at the very end of
                // the text finishes the parse normally.
                continue;
            }

            // matchIf() has already found no brace; match() is called for the syntax error it
            // raises.
            match (TokenType::OpenBrace);
        }

        auto position = current;

        // Ends at the first thing that is not a name, which must then be the closing brace. An
        // empty block gives a rule without properties.
        while (matchIf (TokenType::Keyword))
        {
            RawProperty declaration;
            declaration.name = currentToken;
            KeywordChecker (*this, position).check (KT::Property);

            skipWhitespaceAndComments();

            if (peek() != ':')
                fail ("Expected token: :");

            ++current;

            if (! atEnd())
            {
                // Takes one value token per pass until the semicolon: "margin: 1px 2px;" gives the
                // values "1px" and "2px".
                for (;;)
                {
                    match (TokenType::ValueString);
                    declaration.values.push_back (currentToken);
                    skipWhitespaceAndComments();

                    // Text that stops inside a declaration leaves the loop here and fails at the
                    // closing brace below, so the unfinished rule is not added.
                    if (atEnd())
                        break;

                    if (*current == ';')
                    {
                        ++current;
                        break;
                    }
                }
            }

            rule.properties.push_back (std::move (declaration));
            skipWhitespaceAndComments();
            // Moved on after the whitespace is skipped, so the next property's warning gets the
            // place of its own name.
            position = current;
        }

        match (TokenType::CloseBrace);
        skipWhitespaceAndComments();
        rules.push_back (std::move (rule));
    }
    while (! atEnd());

    match (TokenType::EndOfFile);
}

StyleSheet::Collection Parser::createStyleSheets() const
{
    // Without a parse the rules are empty, and storing their result would give later parsers of
    // this text an empty collection.
    if (! parsed)
        return createStyleSheets (rules);

    auto& memo = parserHelpers::SheetMemo::getInstance();

    if (const auto known = memo.find (code))
        return (*known)->create();

    auto built = createStyleSheets (rules);
    // The contents are copied before the caller gets the sheets, so whatever it changes in them
    // later does not reach the memo.
    memo.add (code, parserHelpers::BuiltSheets::of (built));
    return built;
}

} // namespace kobu::simple_css
