#pragma once

#include "multipage/ui/Dialog.h"

#include <functional>

namespace kobu::multipage
{

/** The description of one element to be built: its JSON object (shared, not copied), the
    creator of its type, the object its value binds to, child descriptions added in code and
    an extra check. The dialog keeps one per page and builds the page's elements from it every
    time the page is shown.
*/
class Dialog::PageInfo : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PageInfo>;
    using Creator = std::function<PageBase* (Dialog&, int, const juce::var&)>;

    explicit PageInfo (const juce::var& data);

    /** A description holding only "Type" of T, whose creator makes a T. */
    template <typename T>
    static Ptr createInfo()
    {
        auto* obj = new juce::DynamicObject();
        obj->setProperty ("Type", T::getStaticId().toString());
        Ptr p (new PageInfo (juce::var (obj)));
        p->pageCreator = [] (Dialog& d, int w, const juce::var& v) -> PageBase* { return new T (d, w, v); };
        return p;
    }

    /** Builds the element (owned by the caller), or nullptr when the type is unknown. */
    PageBase* create (Dialog& dialog, int width) const;

    /** A property of the description, added as void when missing; a shared void value when the
        description is not an object.
    */
    juce::var& operator[] (const juce::Identifier& key);

    bool isTopLevelPage = false;
    juce::var stateObject;
    juce::var data;
    Creator pageCreator;
    juce::Array<Ptr> childItems;
    std::function<juce::Result (PageBase*, juce::var)> customCheck;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageInfo)
};

} // namespace kobu::multipage
