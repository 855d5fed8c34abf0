#pragma once

#include "ui/css/StyleSheetCollection.h"

namespace juce
{
class Component;
}

namespace kobu::simple_css
{

/** What parents, roots and dialogs use to treat every CSS flex container alike, scrolling or
    not: it takes its sheets from a collection, has children added and removed, and lays them
    out again.
*/
class FlexboxContainer
{
public:
    virtual ~FlexboxContainer() = default;

    /** Sets the container's inline style; applied by the next setCSS(). */
    virtual void setInlineStyle (const juce::String& css) = 0;

    /** Takes the container's and its children's sheets from the collection and lays out. */
    virtual void setCSS (StyleSheet::Collection& collection) = 0;

    /** Adds a child and remembers its sheet. */
    virtual void addFlexItem (juce::Component& c) = 0;

    /** Removes a child and forgets its sheet and its visibility settings (ChildInfo), so that
        a component added later, at the same address or the same one again, starts afresh.
        Returns the removed child, or null when it was no child.
    */
    virtual juce::Component* removeFlexItem (juce::Component& c) = 0;

    /** Shows and hides the children by their sheets and lays them out again. */
    virtual void rebuildLayout() = 0;

    /** The next layout pass also lays out nested containers whose size did not change. */
    bool fullRelayoutPending = true;

    /** The container passes its whole area to its first child and measures as that child. */
    bool isInvisibleWrapper = false;
};

} // namespace kobu::simple_css
