#pragma once

#include "ui/css/StyleSheet.h"
#include "ui/css/StyleTextCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kobu
{
class FontRegistry;
}

namespace kobu::simple_css
{

/** The style sheets that one CSS text produced, and the answer to the question every painter
    asks: which one merged sheet applies to this component?

    getForComponent() matches the complex selectors of the sheets against the selectors of a
    component (its element type or "custom-type", its classes and its id) and against those of
    its ancestors, orders the matches by specificity (rules with an ancestor part above all
    others; then by the numbers of matching ids, classes and types; ties keep their order), and
    merges, lowest first: the component's "style" property, the inherited properties of the
    universal sheet and of the parent's sheet, the matching rules, and the "inline-style"
    property. The result is cached per component until clearCache() drops it; the writers of a
    component's CSS identity (see ComponentSelectors.h) do that through the nearest root. The
    "style" and "inline-style" texts are parsed once per text (see StyleTextCache), not once
    per lookup: what they give depends on the text alone, so clearCache() keeps them.

    Every CSSRootComponent owns one collection; its animator pointer reaches every sheet that
    the collection holds or builds. Message thread only.
*/
class StyleSheet::Collection
{
public:
    /** What a CSS root offers for the resources that style sheets name: fonts of "@font-face"
        rules, the texts of "@import" rules and the images of url() backgrounds.
    */
    struct DataProvider
    {
        virtual ~DataProvider() = default;

        virtual juce::Font loadFont (const juce::String& fontName, const juce::String& url) = 0;
        virtual juce::String importStyleSheet (const juce::String& url) = 0;
        virtual juce::Image loadImage (const juce::String& url) = 0;
    };

    Collection() = default;

    /** The builder's sheets, in rule order. */
    explicit Collection (StyleSheet::List sheets);

    Collection (const Collection&) = default;
    Collection (Collection&&) = default;
    Collection& operator= (const Collection&) = default;
    Collection& operator= (Collection&&) = default;
    ~Collection() = default;

    bool isEmpty() const noexcept                   { return list.isEmpty() && scopedLists.isEmpty(); }

    //==============================================================================
    /** The merged sheet of a component; null when nothing applies. A component with a
        single matching rule and nothing else to merge gets that rule's sheet itself,
        uncached.
    */
    StyleSheet::Ptr getForComponent (juce::Component* c);

    /** The merged sheet of the rules whose only selector is the given one (or universal),
        cached per component and selector; the component may be null.
    */
    StyleSheet::Ptr getForComponentAndSelector (juce::Component* c, const Selector& s);

    /** The first sheet with a rule for the selector alone (a universal one only when no other
        matches); null when none.
    */
    StyleSheet::Ptr getSheetForSelector (const Selector& s) const;

    //==============================================================================
    /** Calls the function for every sheet of the list, of the live components' cache entries
        and of the selector cache.
    */
    void forEach (const std::function<void (StyleSheet::Ptr)>& f);

    /** Stores the animator and hands it to every sheet that forEach() reaches. */
    void setAnimator (Animator* newAnimator);

    /** Sets a CSS variable on every sheet that forEach() reaches. */
    void setPropertyVariable (const juce::Identifier& name, const juce::var& value);

    /** Drops the cached sheet of a component (of what its invisible parent stands for), or
        with null both caches entirely.
    */
    void clearCache (juce::Component* c = nullptr);

    /** A component marked "invisibleParent" stands for its first child (repeatedly); null when
        such a component has no children.
    */
    static juce::Component* resolveInvisibleParent (juce::Component* c);

    /** Registers the sheets of another collection for the subtree of a component, replacing
        the list that the component had. The sheets are shared, not copied. The fonts that the
        other collection's font-face rules loaded join this one's. Entries of deleted
        components found on the way to the component's entry are dropped.
    */
    void addCollectionForComponent (juce::Component* c, const Collection& other);

    /** Runs the at-rules of the sheet list with the provider: "@font-face" loads a font for
        custom fonts, "@import" replaces its rule by the sheets of the imported text (an empty
        text leaves the rule in place; a text with an error gives the sheets of the rules read
        before it). The at-rules of an imported text run as well, but for its first rule. The
        result names the first import whose text does not parse.
    */
    juce::Result performAtRules (DataProvider* provider);

    /** Adds the fonts registered with an instance (under their ids and under their
        typefaces' own names) to the custom fonts, so that a "font-family" naming one uses it.
        Call it before the lookups: sheets take the custom fonts when they are built.
    */
    void addRegisteredFonts (const FontRegistry& registry);

    //==============================================================================
    struct SelectorCacheEntry
    {
        juce::WeakReference<juce::Component> component;
        bool forComponent = false;      ///< asked for by a component (which may be gone since)
        SelectorType type = SelectorType::None;
        juce::String name;
        StyleSheet::Ptr sheet;
    };

    struct ComponentCacheEntry
    {
        juce::WeakReference<juce::Component> component;
        StyleSheet::Ptr sheet;
    };

    bool scopedOnly = false;
    juce::Array<std::pair<juce::WeakReference<juce::Component>, juce::String>> componentTexts;
    juce::Array<std::pair<juce::WeakReference<juce::Component>, StyleSheet::List>> scopedLists;
    juce::Array<SelectorCacheEntry> selectorCache;
    juce::Array<ComponentCacheEntry> componentCache;
    Animator* animator = nullptr;
    juce::Array<std::pair<juce::String, juce::Font>> customFonts;
    StyleSheet::List list;

    /** The parsed "style" and "inline-style" texts of the components looked up. */
    StyleTextCache styleTexts;

private:
    struct MatchRecord;

    void addMatchingSheets (const juce::Array<Selector>& componentSelectors, const juce::Array<Selector>& parentSelectors,
                            const StyleSheet::List& sheets, StyleSheet::Ptr& universalSheet,
                            std::vector<MatchRecord>& matches) const;

    /** Components whose lookup is running: a lookup that comes back to one of them (through
        a cycle of invisible parents) finds no sheet instead of recursing for ever.
    */
    std::vector<juce::Component*> lookupsInProgress;
};

} // namespace kobu::simple_css
