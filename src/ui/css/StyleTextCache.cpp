#include "ui/css/StyleTextCache.h"

#include "ui/css/Parser.h"
#include "ui/css/StyleSheetCollection.h"

namespace kobu::simple_css
{

namespace styleTextCacheHelpers
{
    /** The element that texts are parsed for. No component's element has this name: theirs
        are the addresses of the components.
    */
    const Selector& getStandInElement()
    {
        // Built on first use and shared from then on, so the text that is parsed and the later
        // search use the same selector.
        static const Selector standIn (SelectorType::Element, "0");
        return standIn;
    }

    juce::String withFinalSemicolon (const juce::String& declarations)
    {
        return declarations.endsWithChar (';') ? declarations : declarations + ";";
    }

    juce::String wrapStyle (const juce::String& style, const Selector& element)
    {
        return element.toString() + "{ " + withFinalSemicolon (style) + " }";
    }

    juce::String wrapInlineStyle (const juce::String& inlineStyle, const Selector& element)
    {
        return element.toString() + "{" + withFinalSemicolon (inlineStyle) + "}";
    }

    bool hasBrace (const juce::String& text)
    {
        return text.containsChar ('{') || text.containsChar ('}');
    }

    /** The merged sheet of the element's rules in the sheets that the code made. */
    StyleSheet::Ptr mergeInlineSheets (const juce::String& code, const Selector& element)
    {
        Parser parser (code);
        parser.parse();

        // Declarations that fail to parse still give the rules read before the error.
        auto inlineSheets = parser.createStyleSheets();
        // There is no component to match against, so the rules are chosen by the selector alone.
        return inlineSheets.getForComponentAndSelector (nullptr, element);
    }

    template <typename Map>
    void makeRoomForOneMore (Map& map)
    {
        // Called after a miss and before the insertion, so a hit does not empty the map. With 256
        // texts held, the next new one clears them and becomes the sole entry.
        if ((int) map.size() >= StyleTextCache::maxTexts)
            map.clear();
    }
} // namespace styleTextCacheHelpers

StyleSheet::List StyleTextCache::parse (const juce::String& code, bool onlyWhenValid)
{
    Parser parser (code);

    // parse() has to stay on the left of the &&: it does the reading, and would be skipped for
    // onlyWhenValid == false if the operands changed places.
    if (parser.parse().failed() && onlyWhenValid)
        return {};

    return parser.createStyleSheets().list;
}

StyleSheet::Ptr StyleTextCache::createStyleSheet (const juce::String& style, const Selector& element)
{
    using namespace styleTextCacheHelpers;

    const auto isStyleSheet = style.containsChar ('{');

    // Declarations that close the rule themselves are read for this element alone.
    if (! isStyleSheet && style.containsChar ('}'))
    {
        // Not stored, because the wrapped text names this element and its result would be wrong
        // for another one.
        auto sheets = parse (wrapStyle (style, element), true);
        return StyleSheet::Collection (std::move (sheets)).getSheetForSelector (element);
    }

    auto entry = styleTexts.find (style);

    if (entry == styleTexts.end())
    {
        makeRoomForOneMore (styleTexts);
        // The key is the text as the component has it, without the wrapping. A text that fails to
        // parse is stored as an empty list, so it is not parsed again on the next lookup.
        entry = styleTexts.emplace (style, parse (isStyleSheet ? style : wrapStyle (style, getStandInElement()), true)).first;
    }

    const StyleSheet::Collection parsed (entry->second);
    const auto found = parsed.getSheetForSelector (isStyleSheet ? element : getStandInElement());

    if (found == nullptr)
        return nullptr;

    // The rule of a whole style sheet keeps the selectors it was written with.
    if (isStyleSheet)
        return found->createCopy (found->selectors);

    ComplexSelector::List elementSelector;
    elementSelector.add (new ComplexSelector (element, {}));
    return found->createCopy (elementSelector);
}

StyleSheet::Ptr StyleTextCache::getInlineStyleSheet (const juce::String& inlineStyle, const Selector& element)
{
    using namespace styleTextCacheHelpers;

    if (hasBrace (inlineStyle))
        return mergeInlineSheets (wrapInlineStyle (inlineStyle, element), element);

    auto entry = inlineTexts.find (inlineStyle);

    if (entry == inlineTexts.end())
    {
        makeRoomForOneMore (inlineTexts);
        const auto& standIn = getStandInElement();
        // The stored sheet may be null when nothing came of the text. The test against end() tells
        // such an entry from a text not seen yet.
        entry = inlineTexts.emplace (inlineStyle, mergeInlineSheets (wrapInlineStyle (inlineStyle, standIn), standIn)).first;
    }

    return entry->second;
}

void StyleTextCache::addTextsFrom (const StyleTextCache& other)
{
    // A generic lambda because the two maps hold different value types. insert leaves an existing
    // key alone, and a full target is not cleared: with 250 texts held and 10 new ones offered,
    // the first 6 in key order get in.
    auto addMissing = [] (auto& target, const auto& source)
    {
        for (const auto& entry : source)
            if ((int) target.size() < maxTexts)
                target.insert (entry);
    };

    addMissing (styleTexts, other.styleTexts);
    addMissing (inlineTexts, other.inlineTexts);
}

void StyleTextCache::clear()
{
    styleTexts.clear();
    inlineTexts.clear();
}

int StyleTextCache::getNumTexts() const noexcept
{
    // Each map has its own limit, so the sum can reach twice maxTexts.
    return (int) (styleTexts.size() + inlineTexts.size());
}

} // namespace kobu::simple_css
