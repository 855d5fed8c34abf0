#pragma once

#include "multipage/ui/DialogPageBase.h"
#include "multipage/ui/DialogPageInfo.h"
#include "multipage/ui/Factory.h"

namespace kobu::multipage::factory
{

/** The base of elements that hold child elements (List, Column, Branch).

    A container builds its children from the "Children" array of its description every time
    it is initialised, hands them the object their values bind to (a sub-object stored under
    the container's "ID" with "UseChildState"), checks them in order and maps each child's
    "Visibility" ("Default", "Hidden", "Placeholder") onto the flex layout.
*/
class Container : public Dialog::PageBase
{
public:
    Container (Dialog& rootDialog, int width, const juce::var& infoObject);
    ~Container() override;

    void postInit() override;
    void clearInitValue() override;
    juce::Result checkGlobalState (juce::var globalState) override;

    /** Deletes the children and builds them again from "Children" (writing an empty array when
        it is missing).
    */
    void rebuildChildren();

    /** Builds the element of one child description (at its place in "Children", else last),
        styles it from the nearest CSS root and initialises it; with relayout the container and
        every flex container above it lay out again.
    */
    void addChildFromDescription (const juce::var& childDescription, bool relayout);

    /** Maps every child's "Visibility" to the layout and lays out again. */
    void updateChildVisibility();

    juce::OwnedArray<Dialog::PageBase> children;
    juce::Array<Dialog::PageInfo::Ptr> childItems;

protected:
    /** Builds the childItems after the "Children" entries. */
    void addChildItems();

    Factory factory;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Container)
};

} // namespace kobu::multipage::factory
