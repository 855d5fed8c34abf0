#pragma once

#include "ui/css/ColourInfo.h"
#include "ui/css/ComplexSelector.h"
#include "ui/css/KeywordDataBase.h"
#include "ui/css/PropertyValue.h"
#include "ui/css/TransitionValue.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <map>

namespace kobu::simple_css
{

class Animator;

/** The style of the components that a list of complex selectors matches: per pseudo-element a
    list of properties, each holding its values under the pseudo-class masks for which they
    apply, together with the sheet's CSS variables, custom fonts, sheet-wide transitions and
    the animator whose running transitions its getters follow.

    Values stay texts and are resolved again by every getter for the state and area asked for:
    a value for the exact state or for one of its single pseudo-classes wins over the plain
    value, variables (var(--name)) are substituted, and lengths become pixels in the area. The
    texts "default" and empty mean "not set": getters then answer their default argument.

    The builder (Parser::createStyleSheets) fills a sheet; afterwards it changes only by
    merging (copyPropertiesFrom), by its variables, fonts, paint flags and animator, and by the
    cache of parsed colours. Sheets are shared by reference count; everything else runs on the
    message thread.
*/
class StyleSheet : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<StyleSheet>;
    using List = juce::ReferenceCountedArray<StyleSheet>;

    class Collection;

    /** A sheet for the selectors, with no properties and the default font size 16. */
    explicit StyleSheet (const ComplexSelector::List& complexSelectors);
    ~StyleSheet() override;

    //==============================================================================
    /** Sets a CSS variable (the name without its leading "--") to a text. */
    void setPropertyVariable (const juce::Identifier& name, const juce::String& value);

    /** The text of a variable, empty when it is not set. */
    juce::String getPropertyVariable (const juce::Identifier& name) const;

    //==============================================================================
    /** Merges another sheet into this one: its variables always; its properties per
        pseudo-element, name and pseudo-class mask, replacing values of this sheet when
        overwrite is set and the new value is at least as important; an "all" property resets
        every value of the pseudo-element's list. A non-empty name list limits the properties
        taken over (not the variables or "all"). Afterwards every property's values are
        sorted by mask. A null sheet is ignored.
    */
    void copyPropertiesFrom (Ptr other, bool overwrite, const juce::StringArray& names);

    /** Takes over the inherited properties ("color", the fonts, "opacity" ...) of another
        sheet; nothing for a null one.
    */
    void inheritPropertiesFrom (Ptr other);

    /** Calls the function for every property, the pseudo-element lists in order; stops when
        it returns true.
    */
    void forEachProperty (const std::function<bool (PseudoElementType, Property&)>& f);

    //==============================================================================
    /** The value that applies in a pseudo-class state: for the plain state the first plain
        value; otherwise, from the last value backwards, the first one whose mask is the state
        or a single pseudo-class of it, else the first plain value; else an empty value.
    */
    static PropertyValue getValueForState (const std::vector<std::pair<int, PropertyValue>>& values, int state);

    /** The value's text with its variable references replaced by the variables' texts. A text
        that starts with var( is one reference; references inside a text are replaced until
        none is left. References that cannot be resolved (unclosed, or a variable that refers
        to itself) end the substitution and stay in the text. Without variables at all a text
        with a reference gives the empty text.
    */
    static juce::String resolveVariables (const PropertyValue& value, const juce::DynamicObject* variables);

    /** The first property of the name in the list of the key's pseudo-element, or null. */
    const Property* findProperty (const PropertyKey& key) const;

    /** The value for the key's state, without variables resolved (empty when missing). */
    PropertyValue getPropertyValue (const PropertyKey& key) const;

    /** The value's text for the key's state with variables resolved; empty when missing. */
    juce::String getPropertyValueString (const PropertyKey& key) const;

    /** The position of the value in the property's keyword list, or the default. */
    int getKeywordIndex (const PropertyKey& key, int defaultIndex) const;

    /** The value in pixels for the area ("%" of its height for vertical properties: names
        holding "top" or "bottom", "height" and "font-size"; else of its width). "auto" gives
        -1. Follows a running transition of the property.
    */
    float getPixelValue (juce::Rectangle<float> area, const PropertyKey& key, float defaultValue) const;

    /** The running transition of the property for the animator's current target, if any. */
    TransitionValue getTransitionValue (const PropertyKey& key) const;

    //==============================================================================
    /** The font for the state: "font-family" ("sans-serif" and no family give the embedded
        Lato face, "monospace" the platform's monospaced font, a custom font of the sheet its
        font), "font-size", "font-weight", "font-style", "font-stretch" and "letter-spacing".
    */
    juce::Font getFont (PseudoState state, juce::Rectangle<float> area) const;

    /** The text shown for the state: the "content" property when set, else the text, with
        "text-transform" applied.
    */
    juce::String getText (const juce::String& text, PseudoState state) const;

    /** "text-align" (or the default horizontal part) combined with "vertical-align"
        (centred when not set).
    */
    juce::Justification getJustification (PseudoState state, int defaultJustification) const;

    //==============================================================================
    /** A colour property ("background" reads "background-color") as a flat colour or a
        gradient laid out in the area, with "background-size" and "background-position"
        applied; the default colour (or the sheet's default colour of the property, when the
        default is transparent black) when the property is not set.
    */
    ColourInfo getColourOrGradient (juce::Rectangle<float> area, PropertyKey key, juce::Colour defaultColour) const;

    /** "opacity" for the state ("50%" gives 0.5); 1 when not set. */
    float getOpacity (int state) const;

    //==============================================================================
    ComplexSelector::List selectors;
    bool hasPaintProperties[numPseudoElementTypes] = {};
    juce::Array<std::pair<juce::String, juce::Font>> customFonts;
    juce::DynamicObject::Ptr varProperties;
    KeywordDataBase::Holder database;
    juce::Rectangle<float> defaultArea;
    std::map<juce::String, juce::Colour> defaultColours;
    float defaultFontSize = 16.0f;
    std::array<std::vector<Property>, numPseudoElementTypes> properties;
    std::array<TransitionData, numPseudoElementTypes> transitions;
    Animator* animator = nullptr;

    /** A colour parsed from a text, with the text and the area it was laid out in. */
    struct CachedColour
    {
        juce::String text;
        juce::Rectangle<float> area;
        ColourInfo colour;
    };

    /** Colours parsed from texts without variable references, by the hash code of the text. */
    mutable std::map<juce::int64, CachedColour> gradientCache;

private:
    JUCE_LEAK_DETECTOR (StyleSheet)
};

} // namespace kobu::simple_css
