#pragma once

#include "ui/css/ComponentWithAutoTextSize.h"
#include "ui/css/FlexboxContainer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

namespace kobu::simple_css
{

class CSSRootComponent;

/** The CSS container: a component that paints its CSS box from the sheet its root hands it and
    lays its children out by the flex rules of its own and its children's sheets, through a
    juce::FlexBox.

    The container reads the plain state only: hover and the other pseudo-classes never change a
    layout. Its deliberate defaults: without "display: flex" the children still lie in a row
    (JUCE's defaults), and "align-items" and "align-content" default to centre. "gap" becomes
    half-gap flex margins between neighbours; the children's own CSS margins stay inside their
    bounds and are applied when they paint. Children with "position: absolute" or "fixed" are
    placed at their StyleSheet::getBounds() box and take no room. A "flex-basis" in percent is
    a share of the container's main size, as in browsers.

    @code
    FlexboxComponent row (Selector (".toolbar"));
    row.addFlexItem (button);
    root.addAndMakeVisible (row);
    row.setCSS (root.css);
    @endcode

    Message thread only.
*/
class FlexboxComponent : public juce::Component,
                         public FlexboxContainer
{
public:
    /** Per-child visibility set by owners. */
    struct ChildInfo
    {
        bool forceShow = true;
        bool forceHide = false;
        bool includeWhenHidden = false;
    };

    /** A text child that paints its CSS box and its text under its own sheet. */
    class SimpleTextDisplay : public juce::Component,
                              public ComponentWithAutoTextSize
    {
    public:
        explicit SimpleTextDisplay (ElementType type);

        void paint (juce::Graphics& g) override;
        juce::String getTextForAutoSize() override     { return text; }

        /** Sets the text; a new text makes the root lay out again and repaints. */
        void setText (const juce::String& newText);

        ElementType elementType;
        juce::String text;
    };

    /** The layout plan of one container for one pass. */
    struct Positioner
    {
        explicit Positioner (FlexboxComponent& container);

        /** The flex item of a child from its sheet, measured against the reference area. */
        static juce::FlexItem createFlexItem (StyleSheet::Ptr childSheet, juce::Component* c,
                                              juce::Rectangle<float> referenceArea, bool isColumn = false);

        struct AbsolutePosition
        {
            juce::Component* component = nullptr;
            juce::Rectangle<int> bounds;
        };

        juce::Rectangle<float> area;
        juce::FlexBox flexBox;
        std::vector<AbsolutePosition> absolutePositions;
    };

    /** A container matched by the selector: a type selector is its element type, an id or
        class selector becomes its id or class.
    */
    explicit FlexboxComponent (const Selector& s);
    ~FlexboxComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void setCSS (StyleSheet::Collection& collection) override;
    void setInlineStyle (const juce::String& css) override;
    void rebuildLayout() override;
    void addFlexItem (juce::Component& c) override;
    juce::Component* removeFlexItem (juce::Component& c) override;

    /** Adds an owned text child with the selectors and text. */
    SimpleTextDisplay* addTextElement (const juce::StringArray& selectors, const juce::String& text);

    /** Adds an owned, empty child of the class "spacer" that takes the room left over
        ("flex-grow: 1;" by default, which a sheet may override).
    */
    void addSpacer();

    /** Makes the container stand for its first child: the container's id and classes move to
        that child, the container becomes a plain "div" that gives the child its whole area,
        so that the rules meant for the container style its content. Does nothing the second
        time.
    */
    void makeInvisibleWrapper();

    /** The mouse cursor that "cursor" names; the normal arrow for anything else. */
    static juce::MouseCursor getCursorFromSheet (StyleSheet::Ptr sheet);

    /** Calls the function for every flex container of the subtree, depth first, the start
        first; true as soon as the function returns true.
    */
    static bool forEachContainer (juce::Component* start, const std::function<bool (FlexboxContainer*)>& f);

    /** The item of an invisible wrapper: the item of its first child. */
    juce::FlexItem createFlexItemFromFirstChild (juce::Rectangle<float> referenceArea);

    /** "defaultWidth" and "defaultHeight" of a component (0 when missing). */
    static std::pair<int, int> getDefaultSize (juce::Component* c);

    /** Whether a child takes part in the layout (visible, or forced by its ChildInfo). */
    bool isVisibleFlexChild (juce::Component* c) const;

    /** The first and the last laid-out child by "order" (children without it first, in
        child order); absolute and fixed children do not count.
    */
    std::pair<juce::Component*, juce::Component*> getFirstAndLastChild();

    /** The height the container needs for a width. */
    float calculateLayoutSize (float width);

    /** The sheet of a child (null when it has none). */
    StyleSheet::Ptr getChildSheet (juce::Component* c);

    std::map<juce::Component*, ChildInfo> childInfo;
    ElementType textElementType = ElementType::Paragraph;
    CSSRootComponent* rootComponent = nullptr;
    bool applyMargin = true;
    juce::OwnedArray<juce::Component> spacers;
    juce::OwnedArray<SimpleTextDisplay> textDisplays;
    Selector selector;
    StyleSheet::Ptr styleSheet;
    std::map<juce::Component*, StyleSheet::Ptr> childSheets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlexboxComponent)
};

} // namespace kobu::simple_css
