#pragma once

#include "multipage/ui/DialogPageInfo.h"
#include "ui/laf/PathFactory.h"

namespace kobu::multipage
{

/** The registry of element types: each "Type" name maps to a creator, with a category and a
    flag for the types that hold children. It is cheap to make: the dialog and every container
    build their own.
*/
class Factory : public PathFactory
{
public:
    struct Item
    {
        bool isContainer = false;
        juce::Identifier id;
        juce::String category;
        Dialog::PageInfo::Creator creator;
    };

    Factory();

    /** The description of one element; nullptr when "Type" is missing or empty. An unknown
        "Type" gives a description that builds nothing.
    */
    Dialog::PageInfo::Ptr create (const juce::var& infoObject) const;

    juce::Path createPath (const juce::String&) const override       { return {}; }

    const juce::Array<Item>& getItems() const noexcept               { return items; }

    template <typename T>
    void registerPage (const juce::String& category, bool isContainer = false)
    {
        items.add ({ isContainer, T::getStaticId(), category,
                     [] (Dialog& d, int w, const juce::var& v) -> Dialog::PageBase* { return new T (d, w, v); } });
    }

private:
    juce::Array<Item> items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Factory)
};

} // namespace kobu::multipage
