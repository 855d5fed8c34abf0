/*
 * Sorts a node's parameters into pages and sub groups and fills a tab component from them. build()
 * walks the parameters in tree order and carries page and sub group names forward, so that order
 * decides both where a parameter lands and how the tabs are ordered. fillTabs() then adds one tab
 * per page and one group per sub group, and selects the stored page last, once all tabs exist.
 */
#include "nodegraph/ui/ParameterGrouping.h"

#include "nodegraph/ui/PageTabComponent.h"

namespace vantra
{

namespace
{
    // Returns a pointer into the array, or null; it is only good until that array grows.
    template <class ArrayType>
    auto findByName (ArrayType& array, const juce::String& name) -> decltype (array.begin())
    {
        for (auto& element : array)
            if (element.name == name)
                return &element;

        return nullptr;
    }
} // namespace

std::unique_ptr<ParameterGrouping> ParameterGrouping::build (const juce::ValueTree& parametersTree)
{
    std::unique_ptr<ParameterGrouping> grouping (new ParameterGrouping());

    juce::Array<parameter::Descriptor> records;

    for (const auto& child : parametersTree)
        records.add (parameter::Descriptor::fromValueTree (child));

    // One parameter with a page or sub group name is enough to group them all.
    for (const auto& r : records)
        grouping->isGrouped = grouping->isGrouped || r.getPage().isNotEmpty() || r.getSubGroup().isNotEmpty();

    if (! grouping->isGrouped)
    {
        // Ungrouped parameters stay in one flat list and pages remains empty, so fillTabs() adds
        // no tabs.
        grouping->allParameters = std::move (records);
        return grouping;
    }

    juce::String currentPage, currentSubGroup;

    for (const auto& r : records)
    {
        // A parameter without a page name joins the page of the one before it. Those ahead of the
        // first name land on a page with an empty name.
        if (const auto pageName = r.getPage(); pageName.isNotEmpty())
            currentPage = pageName;

        if (const auto subGroupName = r.getSubGroup(); subGroupName.isNotEmpty())
        {
            // The sub group name survives a change of page. Parameters with (A, X), no names, then
            // (B, none) give A/X two entries and B/X one.
            currentSubGroup = subGroupName;
            grouping->hasSubGroups = true;
        }

        auto* page = findByName (grouping->pages, currentPage);

        if (page == nullptr)
        {
            grouping->pages.add ({ currentPage, {} });
            // Fetched after the add, because growing the array may move its elements.
            page = &grouping->pages.getReference (grouping->pages.size() - 1);
        }

        auto* subGroup = findByName (page->subGroups, currentSubGroup);

        if (subGroup == nullptr)
        {
            page->subGroups.add ({ currentSubGroup, {} });
            subGroup = &page->subGroups.getReference (page->subGroups.size() - 1);
        }

        subGroup->parameters.add (r);
    }

    return grouping;
}

// Without grouping both names are ignored; an unknown page or sub group gives an empty list.
juce::Array<parameter::Descriptor> ParameterGrouping::getParameters (const juce::String& pageName, const juce::String& subGroupName) const
{
    if (! isGrouped)
        return allParameters;

    if (auto* page = findByName (pages, pageName))
        if (auto* subGroup = findByName (page->subGroups, subGroupName))
            return subGroup->parameters;

    return {};
}

void ParameterGrouping::fillTabs (kobu::PageTabComponent& tabs, const std::function<juce::Component* (int)>& createWidget) const
{
    for (const auto& page : pages)
    {
        tabs.addTab (page.name);
        auto* content = tabs.getTab (tabs.getNumTabs() - 1);

        juce::StringArray subGroupNames;

        for (const auto& subGroup : page.subGroups)
            subGroupNames.addIfNotAlreadyThere (subGroup.name);

        for (const auto& subGroupName : subGroupNames)
        {
            kobu::PageTabComponent::Group group;
            group.title = subGroupName;

            for (const auto& info : getParameters (page.name, subGroupName))
            {
                // The callback gets the parameter's own index, not its place in the group. A null
                // widget is still added and so keeps an empty cell in the grid.
                auto* widget = createWidget (info.index);
                group.components.add (widget);

                // Adding a child doesn't pass ownership, and the group only holds a weak
                // reference: the widget's owner has to keep it alive.
                if (widget != nullptr)
                    content->addAndMakeVisible (widget);
            }

            content->groups.add (std::move (group));
        }
    }

    const auto tree = tabs.getValueTree();
    const auto index = tree.isValid() ? (int) tree.getProperty ("CurrentPageIndex", 0) : 0;

    if (tree.isValid() || tabs.getNumTabs() > 0)
        if (auto* b = tabs.getTabButton (index); b != nullptr && index >= 0)
            b->setToggleState (true, juce::sendNotificationSync);
}

} // namespace vantra
