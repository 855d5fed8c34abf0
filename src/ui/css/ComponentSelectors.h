#pragma once

#include "ui/css/Selector.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** How a component takes part in CSS matching: entries of its property set.

    - "custom-type": the text form of one selector, used in place of the element type;
    - "id": the id, without "#";
    - "class": an array of class names (or a single text), without ".";
    - "style": CSS declarations (or a whole CSS text when it holds "{"), the base of the
      component's sheet, which every other source overwrites;
    - "inline-style": CSS declarations merged last, over every other source;
    - "invisibleParent": true for a wrapper that stands for its first child.

    The writers below refresh the component's entry in its nearest CSS root (they drop the
    cached sheet; repainting is the caller's). Message thread only; components must not be
    null.
*/
namespace kobu::simple_css
{

namespace ComponentPropertyIds
{
    const juce::Identifier customType ("custom-type");
    const juce::Identifier id ("id");
    const juce::Identifier class_ ("class");
    const juce::Identifier style ("style");
    const juce::Identifier inlineStyle ("inline-style");
    const juce::Identifier invisibleParent ("invisibleParent");
} // namespace ComponentPropertyIds

/** Sets "custom-type" to the selector's text form and refreshes the component. */
void setCustomTypeProperty (juce::Component* c, const Selector& s);

/** Sets "style" and refreshes the component, unless it has a "style" already: the first
    inline style that was set stays.
*/
void setInlineStyle (juce::Component* c, const juce::String& css);

/** Appends CSS declarations to the component's "style" property (which setInlineStyle() sets
    only once) and refreshes the component.
*/
void addInlineStyle (juce::Component* c, const juce::String& css);

/** Sets the classes and the id from selector texts (".a", "#main"): trimmed, duplicates and
    blank texts removed; the classes in order, the last id; other kinds are ignored. The id is
    left as it was when the texts hold none.
*/
void setComponentSelectors (juce::Component* c, const juce::StringArray& selectorTexts);

/** Sets "class" to the names of the selectors, after the component's class array when
    appending (a single class text is not kept), and refreshes the component.
*/
void setComponentClasses (juce::Component* c, const juce::Array<Selector>& classes, bool append);

/** The id selector of a component; a None selector when it has no id. A FlexboxViewport
    answers with the id of its content.
*/
Selector getIdSelectorFromComponent (juce::Component* c);

/** The class selectors of a component: one for a "class" text (not split at blanks), one per
    non-empty text of a "class" array. A FlexboxViewport answers with the classes of its
    content.
*/
juce::Array<Selector> getClassSelectorsFromComponent (juce::Component* c);

/** The selectors a component is matched by: its type (the "custom-type", or the type of its
    widget class: "button", "select", "input", "table", "th", "progress", "scrollbar",
    "label", else "div"), its classes, then its id.
*/
juce::Array<Selector> getSelectorsFromComponent (juce::Component* c);

/** The "inline-style" property as text, trimmed; empty when missing. */
juce::String getInlineStyleText (juce::Component* c);

class CSSRootComponent;
class StyleSheet;

/** The sheet of the root's rules for popup menus: the class "popup-item" for their items, else
    "popup"; cached under no component and shared by every caller. The root must not be null.
*/
juce::ReferenceCountedObjectPtr<StyleSheet> getPopupStyleSheet (CSSRootComponent* root, bool forItem);

/** Drops the cached sheet of the component in its nearest CSS root, if it has one. */
void refreshComponentStyle (juce::Component* c);

} // namespace kobu::simple_css
