#pragma once

#include "ui/css/StyleSheet.h"

#include <map>

namespace kobu::simple_css
{

/** The parsed forms of the "style" and "inline-style" texts of components, so that a text is
    read by the parser once, however many components carry it and however often their sheets
    are looked up again.

    A parsed form depends on its text alone: a component's texts are parsed for a stand-in
    element, and the sheet handed out is a copy for the component's own element. Texts with a
    brace of their own (a "style" that is a whole style sheet, or declarations that close the
    rule) are the exception: a "style" style sheet is kept as its parsed sheets and searched for
    the component's element on every lookup, and declarations with a brace are parsed for the
    component's element every time, as if there were no cache.

    The kept forms are never changed: what a lookup merges into is always a copy. Each kind of
    text keeps at most maxTexts forms; one more text forgets them all. A StyleSheet::Collection
    owns one, and copies of the collection take a copy of it; a CSS root that installs new
    sheets keeps the texts that it had parsed (they do not depend on the sheets). Message thread
    only, like the collection.
*/
class StyleTextCache
{
public:
    StyleTextCache() = default;

    /** The most texts of one kind that are kept. */
    static constexpr int maxTexts = 256;

    /** A new sheet for the element from a component's "style" text: the declarations (one
        semicolon added when the text does not end with one) as the element's rule, or, for a
        text holding "{", the first rule of that style sheet that the element's selector
        alone matches. Null when the text does not parse or no rule matches.
    */
    StyleSheet::Ptr createStyleSheet (const juce::String& style, const Selector& element);

    /** The merged sheet of a component's "inline-style" declarations (a semicolon added when
        they do not end with one) for the element, to be merged into the component's sheet and
        never changed itself; null when nothing applies.
    */
    StyleSheet::Ptr getInlineStyleSheet (const juce::String& inlineStyle, const Selector& element);

    /** Takes over the parsed texts of another cache that this one does not hold, as long as
        there is room for them.
    */
    void addTextsFrom (const StyleTextCache& other);

    /** Forgets every parsed text. */
    void clear();

    /** The number of texts kept, of both kinds. */
    int getNumTexts() const noexcept;

private:
    static StyleSheet::List parse (const juce::String& code, bool onlyWhenValid);

    std::map<juce::String, StyleSheet::List> styleTexts;
    std::map<juce::String, StyleSheet::Ptr> inlineTexts;
};

} // namespace kobu::simple_css
