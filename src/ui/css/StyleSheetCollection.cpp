#include "ui/css/StyleSheetCollection.h"

#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/Parser.h"
#include "ui/css/PropertyType.h"

#include "frontend/controller/FontRegistry.h"

#include <algorithm>

namespace kobu::simple_css
{

/** One complex selector of a sheet that matched a component, with what decides its rank. */
struct StyleSheet::Collection::MatchRecord
{
    int numIds = 0;
    int numClasses = 0;
    int numTypes = 0;
    bool hasParentPart = false;
    StyleSheet::Ptr sheet;

    /** Lower ranks come first: without ancestor part below with one, then by ids, classes
        and types.
    */
    static bool ranksBelow (const MatchRecord& a, const MatchRecord& b) noexcept
    {
        if (a.hasParentPart != b.hasParentPart)
            return ! a.hasParentPart;

        if (a.numIds != b.numIds)
            return a.numIds < b.numIds;

        if (a.numClasses != b.numClasses)
            return a.numClasses < b.numClasses;

        return a.numTypes < b.numTypes;
    }
};

namespace styleSheetCollectionHelpers
{
    /** Sets the sheet's flags of the pseudo-elements that hold a property a painter draws. */
    void updatePaintFlags (StyleSheet& sheet)
    {
        for (int t = 0; t < numPseudoElementTypes; ++t)
        {
            const auto& properties = sheet.properties[(size_t) t];
            sheet.hasPaintProperties[t] = std::any_of (properties.begin(), properties.end(), [] (const Property& p)
            {
                return isPaintPropertyType (getPropertyType (p.name));
            });
        }
    }

    /** The name of the at-rule that a sheet stands for (one complex selector, a single named
        AtRule item); empty for any other sheet.
    */
    juce::String getAtRuleName (const StyleSheet& sheet)
    {
        if (sheet.selectors.size() != 1)
            return {};

        for (auto* cs : sheet.selectors)
            if (cs->thisSelectors.size() == 1 && cs->thisSelectors[0].selector.type == SelectorType::AtRule)
                return cs->thisSelectors[0].selector.name;

        return {};
    }

    bool isAtRuleSheet (const StyleSheet& sheet)
    {
        return getAtRuleName (sheet).isNotEmpty();
    }

    bool hasLoneUniversalSelector (const StyleSheet& sheet)
    {
        for (auto* cs : sheet.selectors)
            if (cs->isLoneUniversal())
                return true;

        return false;
    }

    /** The sheets in merging order, each only at its last place: a sheet that several rules
        share is listed once per rule, and merging it again after others gives what merging it
        only at its last place gives (the last merge of a sheet wins every value it sets,
        unless an earlier value is more important, which it would be at the last place too).
    */
    template <typename Sheets>
    std::vector<StyleSheet*> withoutEarlierRepeats (const Sheets& sheets)
    {
        std::vector<StyleSheet*> result;

        for (auto it = std::rbegin (sheets); it != std::rend (sheets); ++it)
            if (std::find (result.begin(), result.end(), *it) == result.end())
                result.push_back (*it);

        std::reverse (result.begin(), result.end());
        return result;
    }

    bool isRoot (juce::Component* c)
    {
        return dynamic_cast<CSSRootComponent*> (c) != nullptr;
    }

    /** True when the list's component is c or one of its ancestors at or below its nearest
        CSS root.
    */
    bool isScopeOf (juce::Component* scope, juce::Component* c)
    {
        for (auto* q = c; q != nullptr; q = q->getParentComponent())
        {
            if (q == scope)
                return true;

            if (isRoot (q))
                break;
        }

        return false;
    }

    juce::String getElementName (juce::Component* c)
    {
        return juce::String::toHexString ((juce::pointer_sized_int) c);
    }

    /** The text of a url(...) value, without quotes; the text itself when it is none. */
    juce::String getURL (const juce::String& value)
    {
        auto url = value.trim();

        if (url.startsWith ("url("))
            url = url.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);

        return url.trim().unquoted();
    }
} // namespace styleSheetCollectionHelpers

StyleSheet::Collection::Collection (StyleSheet::List sheets)
    : list (std::move (sheets))
{
}

//==============================================================================
void StyleSheet::Collection::addMatchingSheets (const juce::Array<Selector>& componentSelectors,
                                                const juce::Array<Selector>& parentSelectors,
                                                const StyleSheet::List& sheets, StyleSheet::Ptr& universalSheet,
                                                std::vector<MatchRecord>& matches) const
{
    using namespace styleSheetCollectionHelpers;

    for (auto* sheet : sheets)
    {
        if (isAtRuleSheet (*sheet) || sheet->selectors.isEmpty())
            continue;

        if (hasLoneUniversalSelector (*sheet))
        {
            universalSheet = sheet;
            continue;
        }

        for (auto* cs : sheet->selectors)
        {
            if (! ComplexSelector::matchesSelectorList (cs->thisSelectors, componentSelectors))
                continue;

            if (! cs->parentSelectors.empty() && ! ComplexSelector::matchesSelectorList (cs->parentSelectors, parentSelectors))
                continue;

            MatchRecord record;
            record.hasParentPart = ! cs->parentSelectors.empty();
            record.sheet = sheet;

            auto firstItemOf = [cs] (SelectorType type) -> const Selector*
            {
                for (const auto& item : cs->thisSelectors)
                    if (item.selector.type == type)
                        return &item.selector;

                return nullptr;
            };

            const auto* firstId = firstItemOf (SelectorType::ID);
            const auto* firstType = firstItemOf (SelectorType::Type);

            for (const auto& s : componentSelectors)
            {
                if (s.type == SelectorType::ID && firstId != nullptr && s.name == firstId->name)
                    record.numIds = 1;
                else if (s.type == SelectorType::Type && firstType != nullptr && s.name == firstType->name)
                    record.numTypes = 1;
                else if (s.type == SelectorType::Class)
                    for (const auto& item : cs->thisSelectors)
                        if (item.selector == s)
                        {
                            ++record.numClasses;
                            break;
                        }
            }

            matches.push_back (std::move (record));
        }
    }
}

StyleSheet::Ptr StyleSheet::Collection::getForComponent (juce::Component* c)
{
    using namespace styleSheetCollectionHelpers;

    c = resolveInvisibleParent (c);

    if (c == nullptr)
        return nullptr;

    for (const auto& entry : componentCache)
        if (entry.component.get() == c)
            return entry.sheet;

    if (std::find (lookupsInProgress.begin(), lookupsInProgress.end(), c) != lookupsInProgress.end())
        return nullptr;

    lookupsInProgress.push_back (c);
    const juce::ScopeGuard endOfLookup { [this] { lookupsInProgress.pop_back(); } };

    static const Selector universal (SelectorType::All, "*");
    auto universalSheet = getForComponentAndSelector (c, universal);

    StyleSheet::Ptr parentSheet;
    juce::Array<Selector> parentSelectors;

    if (! scopedOnly && ! isRoot (c))
    {
        if (auto* parent = c->getParentComponent())
        {
            // A wrapper that stands for c (an invisible parent whose first child is c) has no
            // sheet of its own: c inherits from the first ancestor that is not such a wrapper.
            auto* inheritFrom = parent;

            while (inheritFrom != nullptr && resolveInvisibleParent (inheritFrom) == c)
                inheritFrom = inheritFrom->getParentComponent();

            if (inheritFrom != nullptr)
                parentSheet = getForComponent (inheritFrom);

            for (auto* p = parent; p != nullptr && ! isRoot (p); p = p->getParentComponent())
                parentSelectors.addArray (getSelectorsFromComponent (p));
        }
    }

    const auto componentSelectors = getSelectorsFromComponent (c);
    std::vector<MatchRecord> matches;

    if (! scopedOnly)
    {
        addMatchingSheets (componentSelectors, parentSelectors, list, universalSheet, matches);

        for (const auto& scoped : scopedLists)
            if (auto* scope = scoped.first.get(); scope != nullptr && scope->isParentOf (c))
                addMatchingSheets (componentSelectors, parentSelectors, scoped.second, universalSheet, matches);
    }
    else
    {
        for (const auto& scoped : scopedLists)
        {
            if (auto* scope = scoped.first.get(); scope != nullptr && isScopeOf (scope, c))
            {
                addMatchingSheets (componentSelectors, parentSelectors, scoped.second, universalSheet, matches);
                break;
            }
        }
    }

    const auto style = c->getProperties()[ComponentPropertyIds::style].toString();
    const auto inlineStyle = getInlineStyleText (c);

    if (style.isEmpty() && inlineStyle.isEmpty() && parentSheet == nullptr)
    {
        if (matches.empty() && universalSheet == nullptr)
            return nullptr;

        if (matches.size() == 1 && universalSheet == nullptr && ! scopedOnly)
        {
            // The rule's own sheet stands for the component: it must tell painters, as a merged
            // sheet does, whether it has anything to paint, and draw with the fonts that the
            // font-face rules loaded.
            auto& sheet = *matches.front().sheet;

            if (sheet.customFonts != customFonts)
                sheet.customFonts = customFonts;

            updatePaintFlags (sheet);
            return matches.front().sheet;
        }
    }

    if (matches.size() > 1)
        std::stable_sort (matches.begin(), matches.end(), MatchRecord::ranksBelow);

    const Selector element (SelectorType::Element, getElementName (c));
    StyleSheet::Ptr base;

    if (style.isNotEmpty())
        base = styleTexts.createStyleSheet (style, element);

    if (base == nullptr)
    {
        ComplexSelector::List elementSelector;
        elementSelector.add (new ComplexSelector (element, {}));
        base = new StyleSheet (elementSelector);
    }

    base->inheritPropertiesFrom (universalSheet);
    base->inheritPropertiesFrom (parentSheet);

    std::vector<StyleSheet*> matchedSheets;

    for (const auto& m : matches)
        matchedSheets.push_back (m.sheet.get());

    for (auto* sheet : withoutEarlierRepeats (matchedSheets))
        base->copyPropertiesFrom (sheet, true, {});

    if (inlineStyle.isNotEmpty())
        base->copyPropertiesFrom (styleTexts.getInlineStyleSheet (inlineStyle, element), true, {});

    static const juce::Identifier nameVariable ("name");
    base->setPropertyVariable (nameVariable, c->getName());
    base->customFonts = customFonts;

    // Entries of components that are gone are dropped here: an interface that makes and
    // deletes components (a list filled anew) would otherwise keep their merged sheets, and
    // every lookup would walk past them.
    componentCache.removeIf ([] (const ComponentCacheEntry& e) { return e.component.get() == nullptr; });
    componentCache.add ({ c, base });
    base->animator = animator;

    updatePaintFlags (*base);
    return base;
}

StyleSheet::Ptr StyleSheet::Collection::getForComponentAndSelector (juce::Component* c, const Selector& s)
{
    using namespace styleSheetCollectionHelpers;

    c = resolveInvisibleParent (c);

    // The entry of a component that is gone answers no lookup: its sheet holds the lists of
    // that component's scopes, which a lookup for no component does not see.
    for (const auto& entry : selectorCache)
        if (entry.forComponent == (c != nullptr) && entry.component.get() == c && entry.type == s.type && entry.name == s.name)
            return entry.sheet;

    const auto universal = s.type == SelectorType::All;
    StyleSheet::List collected;

    auto addSheetsMatchingSelector = [&] (const StyleSheet::List& sheets)
    {
        for (auto* sheet : sheets)
        {
            if (isAtRuleSheet (*sheet) || hasLoneUniversalSelector (*sheet) != universal)
                continue;

            for (auto* cs : sheet->selectors)
            {
                if (! cs->parentSelectors.empty() || cs->thisSelectors.size() != 1)
                    continue;

                const auto& item = cs->thisSelectors.front().selector;

                if (item.type == SelectorType::All || universal || item == s)
                    collected.add (sheet);
            }
        }
    };

    if (! scopedOnly)
    {
        addSheetsMatchingSelector (list);

        if (c != nullptr)
            for (const auto& scoped : scopedLists)
                if (auto* scope = scoped.first.get(); scope != nullptr && scope->isParentOf (c))
                    addSheetsMatchingSelector (scoped.second);
    }
    else
    {
        for (const auto& scoped : scopedLists)
        {
            if (c == nullptr)
                addSheetsMatchingSelector (scoped.second);
            else if (auto* scope = scoped.first.get(); scope != nullptr && isScopeOf (scope, c))
                addSheetsMatchingSelector (scoped.second);
        }
    }

    if (collected.isEmpty())
        return nullptr;

    ComplexSelector::List selectorOfSheet;
    selectorOfSheet.add (new ComplexSelector (s, {}));
    StyleSheet::Ptr sheet (new StyleSheet (selectorOfSheet));

    for (auto* source : withoutEarlierRepeats (std::vector<StyleSheet*> (collected.begin(), collected.end())))
        sheet->copyPropertiesFrom (source, true, {});

    // Drawn with the fonts of the font-face rules, as a component's merged sheet is (popup
    // items and pseudo-elements draw their texts with such a sheet).
    sheet->customFonts = customFonts;
    selectorCache.removeIf ([] (const SelectorCacheEntry& e) { return e.forComponent && e.component.get() == nullptr; });
    selectorCache.add ({ c, c != nullptr, s.type, s.name, sheet });
    sheet->animator = animator;
    return sheet;
}

StyleSheet::Ptr StyleSheet::Collection::getSheetForSelector (const Selector& s) const
{
    using namespace styleSheetCollectionHelpers;

    juce::Array<Selector> single;
    single.add (s);

    StyleSheet::Ptr universalMatch;

    auto find = [&] (const StyleSheet::List& sheets) -> StyleSheet::Ptr
    {
        for (auto* sheet : sheets)
        {
            for (auto* cs : sheet->selectors)
            {
                const auto& parents = cs->parentSelectors;
                const auto parentsFit = parents.empty()
                                     || (parents.size() == 1 && parents.front().selector.type == SelectorType::All);

                if (! parentsFit || ! ComplexSelector::matchesSelectorList (cs->thisSelectors, single))
                    continue;

                if (! hasLoneUniversalSelector (*sheet))
                    return sheet;

                universalMatch = sheet;
                break;
            }
        }

        return nullptr;
    };

    if (! scopedOnly)
    {
        if (auto result = find (list))
            return result;
    }
    else
    {
        for (const auto& scoped : scopedLists)
            if (auto result = find (scoped.second))
                return result;
    }

    return universalMatch;
}

//==============================================================================
void StyleSheet::Collection::forEach (const std::function<void (StyleSheet::Ptr)>& f)
{
    for (auto* sheet : list)
        f (sheet);

    for (const auto& entry : componentCache)
        if (entry.component.get() != nullptr)
            f (entry.sheet);

    for (const auto& entry : selectorCache)
        f (entry.sheet);
}

void StyleSheet::Collection::setAnimator (Animator* newAnimator)
{
    animator = newAnimator;
    forEach ([newAnimator] (StyleSheet::Ptr sheet) { sheet->animator = newAnimator; });
}

void StyleSheet::Collection::setPropertyVariable (const juce::Identifier& name, const juce::var& value)
{
    const auto text = value.toString();
    forEach ([&] (StyleSheet::Ptr sheet) { sheet->setPropertyVariable (name, text); });
}

void StyleSheet::Collection::clearCache (juce::Component* c)
{
    if (c == nullptr)
    {
        componentCache.clear();
        selectorCache.clear();
        return;
    }

    c = resolveInvisibleParent (c);

    for (int i = 0; i < componentCache.size(); ++i)
    {
        if (componentCache.getReference (i).component.get() == c)
        {
            componentCache.remove (i);
            return;
        }
    }
}

juce::Component* StyleSheet::Collection::resolveInvisibleParent (juce::Component* c)
{
    while (c != nullptr && (bool) c->getProperties()[ComponentPropertyIds::invisibleParent])
        c = c->getChildComponent (0);

    return c;
}

void StyleSheet::Collection::addCollectionForComponent (juce::Component* c, const Collection& other)
{
    // The fonts that the other collection's font-face rules loaded: its sheets name them, and
    // the sheets are built from this collection, with its fonts.
    for (const auto& font : other.customFonts)
        if (! customFonts.contains (font))
            customFonts.add (font);

    for (int i = 0; i < scopedLists.size();)
    {
        auto& scoped = scopedLists.getReference (i);

        if (scoped.first.get() == nullptr)
        {
            scopedLists.remove (i);
            continue;
        }

        if (scoped.first.get() == c)
        {
            scoped.second = other.list;
            return;
        }

        ++i;
    }

    scopedLists.add ({ c, other.list });
}

juce::Result StyleSheet::Collection::performAtRules (DataProvider* provider)
{
    using namespace styleSheetCollectionHelpers;

    if (provider == nullptr)
        return juce::Result::ok();

    auto result = juce::Result::ok();

    // Imported texts may import again; a text that imports itself after its first rule would
    // grow the list without end, so a run resolves a bounded number of imports.
    constexpr int maxImportsPerRun = 256;
    int importsResolved = 0;

    for (int i = 0; i < list.size(); ++i)
    {
        StyleSheet::Ptr sheet (list.getObjectPointerUnchecked (i));

        if (sheet == nullptr)
            continue;

        const auto rule = getAtRuleName (*sheet);

        if (rule == "font-face")
        {
            const auto family = sheet->getPropertyValueString ({ "font-family", {} }).trim().unquoted();
            const auto url = getURL (sheet->getPropertyValueString ({ "src", {} }));
            const std::pair<juce::String, juce::Font> font (family, provider->loadFont (family, url));

            if (! customFonts.contains (font))
                customFonts.add (font);
        }
        else if (rule == "import")
        {
            if (importsResolved == maxImportsPerRun)
                continue;

            const auto url = getURL (sheet->getPropertyValueString ({ "src", {} }));
            const auto code = provider->importStyleSheet (url);

            if (code.isEmpty())
                continue;

            ++importsResolved;

            // A text that does not parse still gives the rules read before the error: they
            // take the import's place, and the failure is named in the result.
            Parser parser (code);

            if (auto parsed = parser.parse(); parsed.failed() && result.wasOk())
                result = juce::Result::fail ("Error at importing " + url + ": " + parsed.getErrorMessage());

            auto imported = parser.createStyleSheets();
            list.remove (i);

            for (int j = 0; j < imported.list.size(); ++j)
                list.insert (i + j, imported.list[j]);

            // The next pass looks at the second imported sheet: the at-rules of the imported
            // text are run too, except one that comes first in it.
        }
    }

    setAnimator (animator);
    return result;
}

void StyleSheet::Collection::addRegisteredFonts (const FontRegistry& registry)
{
    for (const auto& entry : registry.getCustomTypefaces())
    {
        if (entry.typeface == nullptr)
            continue;

        const juce::Font font (entry.typeface);

        for (const auto& name : { entry.getKey(), entry.typeface->getName() })
        {
            const std::pair<juce::String, juce::Font> pair (name, font);

            if (name.isNotEmpty() && ! customFonts.contains (pair))
                customFonts.add (pair);
        }
    }
}

} // namespace kobu::simple_css
