#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "nodegraph/parameter/Descriptor.h"

#include <functional>
#include <memory>

namespace juce { class Component; }
namespace kobu { class PageTabComponent; }

namespace vantra
{

/** The pages and sub-groups of a node's parameters, built once from its "Parameters" tree.

    Each parameter is kept as its descriptor (parameter::Descriptor::fromValueTree()): its place
    among its siblings, id, range, default, mode and its "Page" and "SubGroup" texts (a text
    longer than 15 bytes of UTF-8 counts as empty).

    A "Page" or "SubGroup" stays in force for the parameters that follow until another
    parameter names a different one, so an empty value continues the page or sub-group before
    it. Pages keep the order in which they are first named, sub-groups the order within their
    page; names are compared exactly. A list where no parameter names a page or sub-group is
    not grouped and keeps its parameters in one plain list.

    The grouping is a snapshot: it does not follow later changes of the tree.

    @code
    auto grouping = ParameterGrouping::build (nodeTree.getChildWithName ("Parameters"));

    if (grouping->isGrouped)
        for (auto& page : grouping->pages)
            ...
    @endcode
*/
class ParameterGrouping
{
public:
    struct SubGroup
    {
        juce::String name;
        juce::Array<parameter::Descriptor> parameters;
    };

    struct Page
    {
        juce::String name;
        juce::Array<SubGroup> subGroups;
    };

    /** The grouping of a "Parameters" tree (an invalid tree gives an empty one). */
    static std::unique_ptr<ParameterGrouping> build (const juce::ValueTree& parametersTree);

    /** The parameters of a sub-group of a page (empty when either does not exist); all
        parameters whatever the names when the list is not grouped.
    */
    juce::Array<parameter::Descriptor> getParameters (const juce::String& pageName, const juce::String& subGroupName) const;

    /** Adds a tab for each page and a titled group for each of its sub-groups to a freshly
        made tab component, with the widget that the function makes for each parameter index
        (a null widget leaves its cell empty), then selects the tab stored as
        "CurrentPageIndex" of the component's tree (the first tab without a tree; none for an
        index that names no tab).
    */
    void fillTabs (kobu::PageTabComponent& tabs, const std::function<juce::Component* (int)>& createWidget) const;

    bool hasSubGroups = false;
    bool isGrouped = false;
    juce::Array<parameter::Descriptor> allParameters;
    juce::Array<Page> pages;

private:
    ParameterGrouping() = default;
};

} // namespace vantra
