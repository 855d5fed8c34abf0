#pragma once

#include "ui/css/ColourInfo.h"
#include "ui/css/ComplexSelector.h"
#include "ui/css/KeywordDataBase.h"
#include "ui/css/NonUniformBorderData.h"
#include "ui/css/PropertyValue.h"
#include "ui/css/ShadowParameters.h"
#include "ui/css/TransitionValue.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <map>

namespace juce
{
class Component;
}

namespace kobu::simple_css
{

class Animator;
class CSSRootComponent;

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

    /** A new sheet for other selectors with everything that this one holds: its properties,
        transitions, variables (a copy, not shared), fonts, defaults, paint flags and animator.
        Its cache of parsed colours starts empty.
    */
    Ptr createCopy (const ComplexSelector::List& newSelectors) const;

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
    /** The shadows of one kind (inset or drop) of "box-shadow" or "text-shadow" for the key,
        their sizes evaluated against the area (a percentage of its height); interpolated while
        a transition of the property runs. Empty when not set or "none".
    */
    std::vector<ShadowParameters> getShadow (juce::Rectangle<float> area, const PropertyKey& key, bool inset) const;

    //==============================================================================
    /** The outline of the box: the area as a rectangle, rounded by the four corner radii
        (one common radius for the corners whose radius is above 0), or, when
        "background-image" holds path data (neither a gradient nor a url), that shape fitted
        into the area keeping its proportions. Path data that does not decode gives an empty
        path.
    */
    juce::Path getBorderPath (juce::Rectangle<float> area, PseudoState state) const;

    /** The per-side border of the box; active only when a side's width or colour differs
        from the uniform "border-width" and "border-color".
    */
    NonUniformBorderData getNonUniformBorder (juce::Rectangle<float> area, PseudoState state) const;

    /** The "transform" of the box about the area's centre; the identity when not set.
        Follows a running transition of it.
    */
    juce::AffineTransform getTransform (juce::Rectangle<float> area, PseudoState state) const;

    //==============================================================================
    /** The box of an element or pseudo-element inside an area: "width", "height" and their
        limits (the maximum before the minimum, neither larger than the area), at the left of
        the area (at its right for ::after and ::after2), then moved by "top", "left",
        "bottom" and "right" measured against the area (later ones win; they follow running
        transitions). Offsets are not clamped.
    */
    juce::Rectangle<float> getBounds (juce::Rectangle<float> area, PseudoState state) const;

    /** The box of a pseudo-element in the area, empty when it has no "content" declared (an
        empty text counts) or its "display" is "none" in the plain state.
    */
    juce::Rectangle<float> getPseudoArea (juce::Rectangle<float> area, int stateFlag, PseudoElementType type) const;

    /** The index of "position" in its keyword list: 0 "initial" (and not set or unknown),
        1 "relative", 2 "absolute", 3 "fixed".
    */
    int getPositionType (PseudoState state) const;

    /** The area less the room that the pseudo-elements which are not absolute take at its
        left or right edge.
    */
    juce::Rectangle<float> truncateBeforeAndAfter (juce::Rectangle<float> area, int stateFlag) const;

    /** The room a text needs under the sheet, as width and height: the shown text in the
        sheet's font, sized by the box properties, grown by padding and margin and by the
        ::before and ::after boxes that are not absolute or fixed.
    */
    std::pair<float, float> getPreferredTextBounds (const juce::String& text, PseudoState state) const;

    /** The area grown on every side by a box property ("padding", "margin": its "-left",
        "-right", "-top" and "-bottom" values); negative sizes become 0.
    */
    juce::Rectangle<float> expandArea (juce::Rectangle<float> area, const PropertyKey& key) const;

    /** The area shrunk on every side by a box property ("margin", "padding"), measured against
        the area; a side never takes more than is left. With "margin-left: auto" the width and
        height stay.
    */
    juce::Rectangle<float> getArea (juce::Rectangle<float> area, const PropertyKey& key) const;

    /** The address of a url(...) value (quotes removed); empty for any other value. */
    juce::String getURLFromProperty (const PropertyKey& key) const;

    //==============================================================================
    /** Copies what the sheet says into the settings of a built-in widget that keeps its look
        itself: a juce::TextEditor (colours, border from margin and padding, justification,
        font, and the "::selection" colours of the root), a juce::TableHeaderComponent inside a
        juce::TableListBox (the header height) or a juce::ListBox (row height, and the width of
        the root's "scrollbar" rule). Other components are left alone.
    */
    void applyToComponent (CSSRootComponent* root, juce::Component* c, int stateFlag);

    /** Sets one colour of a component from a colour property of the sheet, the component's
        own colour as the default.
    */
    static void setColourFromProperty (juce::Component& c, Ptr sheet, int stateFlag, int colourId,
                                       const juce::String& propertyName);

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
    StyleSheet (const StyleSheet&) = default;

    JUCE_LEAK_DETECTOR (StyleSheet)
};

} // namespace kobu::simple_css
