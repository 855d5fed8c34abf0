#include "nodegraph/ui/NodeBoxLayout.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DspNetworkErrorHandler.h"
#include "nodegraph/ui/HelpManager.h"
#include "nodegraph/ui/ParameterGrouping.h"

#include <cmath>

namespace vantra
{

juce::Point<int> NodeBoxLayout::getParameterGridSize (int n)
{
    switch (n)
    {
        case 0: return { 276, 44 };
        case 1: return { 120, 110 };
        case 6: return { 320, 186 };
        case 7: return { 420, 186 };
        default: break;
    }

    n = juce::jmax (0, n);

    int columns = 2;

    if (n % 5 == 0)      columns = 5;
    else if (n % 4 == 0) columns = 4;
    else if (n % 3 == 0) columns = 3;
    else if (n % 2 == 1) columns = 5;

    const auto rows = (n + columns - 1) / columns;
    return { juce::jmin (n * 100, columns * 100) + 20, rows * 76 + 34 };
}

juce::Point<int> NodeBoxLayout::getParameterAreaSize (NodeBase& node, kobu::PooledUIUpdater* updater)
{
    const auto nodeTree = node.getValueTree();
    const auto grouping = ParameterGrouping::build (nodeTree.getChildWithName ("Parameters"));
    const auto pageIndex = (int) nodeTree.getProperty ("CurrentPageIndex", 0);

    juce::Point<int> size;

    if (! grouping->isGrouped || pageIndex == -1)
    {
        size = getParameterGridSize (node.getNumParameters());
    }
    else
    {
        // Pages show as tabs when there are two or more: the box fits the largest page.
        juce::StringArray pageNames;

        if (grouping->pages.size() >= 2)
            for (auto& p : grouping->pages)
                pageNames.addIfNotAlreadyThere (p.name);
        else if (! grouping->pages.isEmpty())
            pageNames.add (grouping->pages.getReference (0).name);

        int width = 0, height = 0;

        for (const auto& pageName : pageNames)
        {
            int y = 0;

            for (auto& page : grouping->pages)
            {
                if (page.name != pageName)
                    continue;

                for (auto& subGroup : page.subGroups)
                {
                    const auto top = y + (subGroup.name.isNotEmpty() ? 20 : 0);
                    const auto grid = getParameterGridSize (grouping->getParameters (pageName, subGroup.name).size());
                    width = juce::jmax (width, grid.x);
                    y = top + grid.y - 34;
                }
            }

            height = juce::jmax (height, y);
        }

        size = { width, height + 64 };
    }

    if (auto* wrapper = dynamic_cast<WrapperNode*> (&node))
    {
        const auto extra = getExtraComponentBounds (*wrapper, updater);
        size = { juce::jmax (size.x, extra.getWidth()), size.y + extra.getHeight() };
    }

    return size;
}

float NodeBoxLayout::getTitleWidth (const NodeBase& node)
{
    const auto tree = node.getValueTree();
    auto title = tree.getProperty ("Name").toString();

    if (title.isEmpty())
        title = tree.getProperty ("ID").toString();

    return kobu::StaticTypefaces::getDefaultFont (14.0f).getStringWidthFloat (title);
}

juce::Point<int> NodeBoxLayout::getBoundsToDisplay (NodeBase& node, juce::Point<int> areaSize, const HelpManager* help)
{
    const auto titleWidth = juce::jmax ((int) (getTitleWidth (node) + 96.0f), minimumTitleWidth);

    int width = titleWidth, height = foldedHeight;

    if (! (bool) node.getValueTree().getProperty ("Folded"))
    {
        width = juce::jmax (titleWidth, areaSize.x);
        height = areaSize.y;
    }

    if (help != nullptr)
    {
        const auto extent = help->getHelpExtent();
        const auto cw = juce::roundToInt (extent.x), ch = juce::roundToInt (extent.y);

        if (cw >= 1 && ch >= 1)
        {
            if (HelpManager::isHelpBelow (node))
            {
                width = juce::jmax (width, cw);
                height += ch;
            }
            else
            {
                width += cw;
                height = juce::jmax (height, ch);
            }
        }
    }

    if (auto* network = node.getRootNetwork())
        if (network->getErrorHandler().getErrorText (&node).isNotEmpty())
            height = juce::jmax (height, minimumErrorHeight);

    return { width, height };
}

juce::Rectangle<int> NodeBoxLayout::getGraphBounds (NodeBase& node, juce::Point<int> topLeft, kobu::PooledUIUpdater* updater)
{
    if (dynamic_cast<WrapperNode*> (&node) == nullptr)
        return { topLeft.x + 10, topLeft.y + 10, 108, 28 };

    juce::SharedResourcePointer<HelpManager::Registry> helps;
    const auto size = getBoundsToDisplay (node, getParameterAreaSize (node, updater), &helps->getFor (node));
    return { topLeft.x, topLeft.y, size.x, size.y };
}

juce::Rectangle<int> NodeBoxLayout::getExtraComponentBounds (WrapperNode& node, kobu::PooledUIUpdater* updater)
{
    auto& size = node.extraComponentSize;

    if (size[1] == -1)
    {
        size[0] = 0;
        size[1] = 0;

        if (std::unique_ptr<juce::Component> editor { node.createExtraComponent (updater) })
        {
            size[0] = editor->getWidth();
            size[1] = editor->getHeight() + 10;
        }
    }

    return { 0, 0, size[0], size[1] };
}

void NodeBoxLayout::resetExtraComponentBounds (WrapperNode& node) noexcept
{
    node.extraComponentSize[0] = -1;
    node.extraComponentSize[1] = -1;
}

} // namespace vantra
