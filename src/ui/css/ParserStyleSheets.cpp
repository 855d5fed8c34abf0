/*
 * Makes style sheets from parsed rules, one rule at a time: a builder is set up, the rule's
 * declarations go into it in their order, and its transitions are handed out last. The builder
 * takes up a sheet from the output if the selectors are equal and starts a new one otherwise, so
 * later rules add to and override what earlier ones stored. Shorthands are split into longhand
 * names before Parser::addProperty() stores them for the pseudo states of the rule. Transitions
 * wait in the builder, because they attach to stored values and those have to exist first.
 */
#include "ui/css/Parser.h"

#include "ui/css/ShadowParser.h"

#include <map>

/*  The style sheets made from the parsed rules. */

namespace kobu::simple_css
{

//==============================================================================
namespace parserHelpers
{
    // The last token alone decides and has to equal the text exactly. The test for an empty list
    // stands first because back() needs an element.
    bool isImportant (const std::vector<juce::String>& tokens)
    {
        return ! tokens.empty() && tokens.back() == "!important";
    }

    /** Equal selector lists: as many complex selectors, each of the sheet's equal to one of
        the rule's (pseudo-class masks are not compared).
    */
    bool haveEqualSelectors (const ComplexSelector::List& sheetSelectors, const ComplexSelector::List& ruleSelectors)
    {
        // The loop below asks only whether the sheet's selectors occur in the rule, so the sizes
        // have to agree first: a sheet for "a" would otherwise take in a rule for "a, b".
        if (sheetSelectors.size() != ruleSelectors.size())
            return false;

        for (auto* a : sheetSelectors)
        {
            bool found = false;

            for (auto* b : ruleSelectors)
                found = found || a->matchesIgnoringPseudoClasses (*b);

            if (! found)
                return false;
        }

        return true;
    }

    /** The working state of one rule while its declarations are stored. */
    struct RuleBuilder
    {
        // The order of the steps matters: the selectors are made first, the states are read from
        // them, and the search for a sheet compares them with the sheets made so far. Afterwards
        // the sheet is never null.
        RuleBuilder (const Parser::ParsedRule& r, StyleSheet::List& output)
            : rule (r)
        {
            for (const auto& chain : rule.selectors)
                selectors.add (new ComplexSelector (chain));

            // Each distinct state is kept once. If two selectors of a rule share a state and it
            // were listed twice, addProperty() would run twice for it and append a shadow or
            // transform to itself.
            for (auto* cs : selectors)
                for (const auto& item : cs->thisSelectors)
                    if (std::find (states.begin(), states.end(), item.state) == states.end())
                        states.push_back (item.state);

            // Every at-rule keeps a sheet of its own: two "@import" or "@font-face" rules have
            // equal selectors, but the second must not overwrite the first.
            const auto isAtRule = selectors.size() == 1
                               && std::all_of (selectors.begin(), selectors.end(), [] (auto* cs) { return cs->isAtRule(); });

            // The first sheet with equal selectors is taken. As pseudo-class masks are not
            // compared, a rule for "a:hover" joins the sheet of "a"; the state flag stored with
            // the values keeps the two apart.
            for (auto* existing : output)
            {
                if (! isAtRule && haveEqualSelectors (existing->selectors, selectors))
                {
                    sheet = existing;
                    break;
                }
            }

            if (sheet == nullptr)
                sheet = new StyleSheet (selectors);
        }

        // Values of properties and variables all pass through here, so that they are stored for
        // the states of the rule and under the same importance rules. Transitions take the way
        // through addTransition() instead.
        void add (PropertyType type, bool important, const juce::String& name, const juce::String& value)
        {
            Parser::addProperty (*sheet, states, type, important, name, value);
        }

        // Works on a copy of the tokens, since "!important" is taken off its end. Radius and
        // layout are handled first because they have their own rules for one value and for
        // several; then come single values, and the switch deals with two or more tokens.
        void addDeclaration (const Parser::RawProperty& declaration)
        {
            const auto& name = declaration.name;
            const auto type = getPropertyType (name);
            auto tokens = declaration.values;
            const auto important = isImportant (tokens);

            if (important)
                tokens.pop_back();

            // A declaration that held nothing but "!important" ends here too; the calls of front()
            // below rely on at least one token.
            if (tokens.empty())
                return;

            const auto n = tokens.size();

            if (type == PropertyType::BorderRadius)
            {
                // Only the shorthand spreads over the corners. A name for one corner keeps its
                // first token and ignores further ones.
                if (name == "border-radius")
                    addCorners (important, tokens);
                else
                    addSingleValue (type, important, name, tokens.front());

                return;
            }

            if (type == PropertyType::Layout)
            {
                // A dash marks the name of a single side, which keeps its first token:
                // "margin-top: 4px 8px" stores 4px.
                if (! name.containsChar ('-'))
                    addSides (important, name, tokens);
                else
                    addSingleValue (type, important, name, tokens.front());

                return;
            }

            if (n == 1)
            {
                addSingleValue (type, important, name, tokens.front());
                return;
            }

            switch (type)
            {
                case PropertyType::Transform:
                    // The functions are added one by one and addProperty() joins them:
                    // "rotate(10deg) scale(2)" becomes "rotate(10deg)scale(2)" if nothing was
                    // stored before.
                    for (const auto& t : tokens)
                        add (type, important, name, t);

                    break;

                case PropertyType::Border:
                case PropertyType::Background:
                    // The token is a copy because getPropertySuffix() may rewrite it. "border: 1px
                    // solid red" is stored as border-width 1px, border-style solid and
                    // border-color 0xFFFF0000.
                    for (auto t : tokens)
                    {
                        const auto suffix = Parser::getPropertySuffix (type, name, t);
                        add (type, important, name + suffix, Parser::processValue (t, ValueType::Undefined));
                    }

                    break;

                case PropertyType::Transition:
                {
                    const auto [target, data] = Parser::parseTransition (tokens);
                    addTransition (target, data);
                    break;
                }

                case PropertyType::Shadow:
                    addShadow (important, name, tokens);
                    break;

                // The first two kinds have returned above. For the others, a declaration with
                // several values stores nothing.
                case PropertyType::Layout:
                case PropertyType::BorderRadius:
                case PropertyType::Positioning:
                case PropertyType::Font:
                case PropertyType::Variable:
                case PropertyType::Other:
                default:
                    break;
            }
        }

        // Takes the value by copy, as getPropertySuffix() may change it: "background: red" comes
        // back as 0xFFFF0000 with the suffix "-color" and is stored as background-color.
        void addSingleValue (PropertyType type, bool important, const juce::String& name, juce::String value)
        {
            const auto suffix = Parser::getPropertySuffix (type, name, value);

            // A gradient is kept under the same name whether it is written as "background" or as
            // "background-image", so there is one place to look for it.
            if (name == "background-image" && value.startsWith ("linear-gradient"))
            {
                add (type, important, "background-color", Parser::processValue (value, ValueType::Undefined));
                return;
            }

            // A single value is a duration without a target, so it holds for "all".
            if (type == PropertyType::Transition)
            {
                addTransition ("all", Parser::parseTransition ({ value }).second);
                return;
            }

            add (type, important, name + suffix, Parser::processValue (value, ValueType::Undefined));
        }

        /** "margin" and "padding": one to four values (top; top and bottom, left and right;
            top, left and right, bottom; top, bottom, left, right). Four values are read in
            this engine's own order, not in the top, right, bottom, left order of browsers:
            style sheets written for the engine rely on it. Five or more store nothing.
        */
        void addSides (bool important, const juce::String& name, const std::vector<juce::String>& t)
        {
            const auto n = t.size();

            if (n == 0 || n > 4)
                return;

            auto store = [&] (const char* side, const juce::String& v) { add (PropertyType::Layout, important, name + side, v); };

            // Three values need a branch of their own: the bottom is the last of them, while with
            // four values it is the second.
            if (n == 3)
            {
                store ("-top", t[0]);
                store ("-left", t[1]);
                store ("-right", t[1]);
                store ("-bottom", t[2]);
                return;
            }

            // "4px" goes to all sides; "4px 8px" gives top and bottom 4px, left and right 8px;
            // "1px 2px 3px 4px" gives top 1px, bottom 2px, left 3px, right 4px.
            const auto& top = t[0];
            const auto& bottom = n == 4 ? t[1] : t[0];
            const auto& left = n == 4 ? t[2] : (n == 2 ? t[1] : t[0]);
            const auto& right = n == 4 ? t[3] : left;

            store ("-top", top);
            store ("-bottom", bottom);
            store ("-left", left);
            store ("-right", right);
        }

        /** "border-radius": one, two or four values (all corners; top-left and bottom-right,
            top-right and bottom-left; top-left, top-right, bottom-left, bottom-right). Four
            values are read in this engine's own order, not in the top-left, top-right,
            bottom-right, bottom-left order of browsers. Three or more than four store nothing.
        */
        void addCorners (bool important, const std::vector<juce::String>& t)
        {
            const auto n = t.size();

            if (n != 1 && n != 2 && n != 4)
                return;

            // "4px 8px" gives top-left and bottom-right 4px, the other two corners 8px. "1px 2px
            // 3px 4px" gives bottom-left 3px and bottom-right 4px.
            const auto& topLeft = t[0];
            const auto& topRight = n > 1 ? t[1] : t[0];
            const auto& bottomLeft = n == 4 ? t[2] : topRight;
            const auto& bottomRight = n == 4 ? t[3] : t[0];

            auto store = [&] (const char* corner, const juce::String& v)
            {
                add (PropertyType::BorderRadius, important, juce::String ("border-") + corner + "-radius", v);
            };

            store ("top-left", topLeft);
            store ("top-right", topRight);
            store ("bottom-left", bottomLeft);
            store ("bottom-right", bottomRight);
        }

        // Tokens with a variable among them are not parsed but joined with a "|" before each: a
        // and b become "|a|b". The leading bar also keeps the tokens apart when addProperty()
        // appends a second list. Without a variable, the text of the parsed shadows is stored.
        void addShadow (bool important, const juce::String& name, const std::vector<juce::String>& tokens)
        {
            const auto hasVariable = std::any_of (tokens.begin(), tokens.end(), [] (const juce::String& t)
            {
                return getPropertyType (t) == PropertyType::Variable;
            });

            if (hasVariable)
            {
                juce::String text;

                for (const auto& t : tokens)
                    text << "|" << t;

                add (PropertyType::Shadow, important, name, text);
                return;
            }

            add (PropertyType::Shadow, important, name, ShadowParser::toString (ShadowParser (tokens).getShadows()));
        }

        // A later transition for the same target replaces the earlier one. One for "all" is also
        // put on the sheet itself at once, for the elements whose state flag is 0.
        void addTransition (const juce::String& target, const TransitionData& data)
        {
            if (target == "all")
                for (const auto& state : states)
                    if (state.stateFlag == 0)
                        sheet->transitions[(size_t) state.element] = data;

            transitions[target] = data;
        }

        /** Gives the transitions of the rule to the values of the properties they name. */
        void applyTransitions()
        {
            // The map runs in the order of its keys, not of the declarations. Where several keys
            // fit a property the last one stays, so "background" overrides "all" and
            // "background-color" overrides both.
            for (const auto& [key, data] : transitions)
            {
                for (const auto& state : states)
                {
                    for (auto& p : sheet->properties[(size_t) state.element])
                    {
                        // Prefixes count in both directions: the key "border" reaches
                        // border-color, and the key "background-color" reaches a property named
                        // background.
                        if (! (key == "all" || p.name == key || p.name.startsWith (key) || key.startsWith (p.name)))
                            continue;

                        // The sheet may hold properties from other rules, so a property can lack a
                        // value for this state; it is then passed over.
                        auto entry = std::find_if (p.values.begin(), p.values.end(),
                                                   [&state] (const auto& e) { return e.first == state.stateFlag; });

                        if (entry == p.values.end())
                            continue;

                        entry->second.transition = data;

                        // The value stored first for the property gets the transition as well
                        // while it is unset or "default"; one with a text of its own keeps what it
                        // has.
                        if (auto& first = p.values.front().second; ! first.isSet() || first.valueAsString == "default")
                            first.transition = data;
                    }
                }
            }
        }

        // Refers to the caller's rule, which has to outlive the builder.
        const Parser::ParsedRule& rule;
        ComplexSelector::List selectors;
        std::vector<PseudoState> states;
        StyleSheet::Ptr sheet;
        // Filled by addTransition() under the name of the target, read by applyTransitions().
        std::map<juce::String, TransitionData> transitions;
    };
} // namespace parserHelpers

// The transitions are applied after the last declaration, so "transition" may stand before the
// property it names. The sheet is added before the next turn because the next builder searches the
// output for it.
StyleSheet::Collection Parser::createStyleSheets (const std::vector<ParsedRule>& parsedRules)
{
    StyleSheet::List output;

    for (const auto& rule : parsedRules)
    {
        parserHelpers::RuleBuilder builder (rule, output);

        for (const auto& declaration : rule.properties)
            builder.addDeclaration (declaration);

        builder.applyTransitions();
        output.add (builder.sheet);
    }

    return StyleSheet::Collection (std::move (output));
}

} // namespace kobu::simple_css
