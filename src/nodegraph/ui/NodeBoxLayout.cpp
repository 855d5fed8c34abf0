/*
 * Works out how much room each node takes in the graph, from its type and value tree, without
 * placing a component. The work is recursive: getGraphBounds() hands a container with visible
 * children to getContainerBounds(), which calls getGraphBounds() again for each shown child, so
 * inner boxes are known before the outer one. Apart from the plain 108 x 28 box, each result
 * passes through getBoundsToDisplay(), which applies title, folding, help and error state in that
 * order. The measured size of an extra editor stays in its wrapper node, so a changed editor needs
 * resetExtraComponentBounds() before the next layout.
 */
#include "nodegraph/ui/NodeBoxLayout.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/container/CloneNode.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/container/ParallelNode.h"
#include "nodegraph/container/SerialNode.h"
#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DspNetworkErrorHandler.h"
#include "nodegraph/ui/HelpManager.h"
#include "nodegraph/ui/LockedContainerExtraComponent.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/ParameterGrouping.h"

#include <cmath>
#include <memory>

namespace vantra
{

// The column count is the first of 5, 4 and 3 that divides n; failing that, odd counts take 5 and
// even ones 2. For n = 8 this gives 4 columns and 2 rows: 4 * 100 + 20 = 420 wide, 2 * 76 + 34 =
// 186 high. For n = 14 it gives 2 columns and 7 rows, 220 x 566.
juce::Point<int> NodeBoxLayout::getParameterGridSize (int n)
{
    // The entries for 0 and 7 differ from the rule below, which would give 20 x 34 and a 520 wide
    // grid of five columns; those for 1 and 6 equal its results.
    switch (n)
    {
        case 0: return { 276, 44 };
        case 1: return { 120, 110 };
        case 6: return { 320, 186 };
        case 7: return { 420, 186 };
        default: break;
    }

    // A negative count has already passed the switch, so it ends as 20 x 34 and not as the 276 x
    // 44 of case 0.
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

    // Page index -1 shows all parameters in one grid even when they are grouped.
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
                // Pages that share a name are measured as one tab: y keeps growing across them.
                if (page.name != pageName)
                    continue;

                for (auto& subGroup : page.subGroups)
                {
                    const auto top = y + (subGroup.name.isNotEmpty() ? 20 : 0);
                    const auto grid = getParameterGridSize (grouping->getParameters (pageName, subGroup.name).size());
                    width = juce::jmax (width, grid.x);
                    // Each grid height holds a fixed 34 besides its rows; without taking it off,
                    // it would count once per sub-group. Two unnamed sub-groups of four parameters
                    // on one page give y = 76, then 152, and with the 64 added at the end a height
                    // of 216.
                    y = top + grid.y - 34;
                }
            }

            height = juce::jmax (height, y);
        }

        size = { width, height + 64 };
    }

    juce::Rectangle<int> extra;

    if (auto* wrapper = dynamic_cast<WrapperNode*> (&node))
        extra = getExtraComponentBounds (*wrapper, updater);
    else
        extra = getLockedContainerExtraBounds (node);

    // The editor sits below the sliders, so heights add up while the wider of the two sets the
    // width.
    return { juce::jmax (size.x, extra.getWidth()), size.y + extra.getHeight() };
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

    // Folding drops the area entirely, its width included, so a folded node is as wide as its
    // title needs.
    if (! (bool) node.getValueTree().getProperty ("Folded"))
    {
        width = juce::jmax (titleWidth, areaSize.x);
        height = areaSize.y;
    }

    if (help != nullptr)
    {
        const auto extent = help->getHelpExtent();
        const auto cw = juce::roundToInt (extent.x), ch = juce::roundToInt (extent.y);

        // An extent that rounds to zero in either direction counts as no help and must not widen
        // the box.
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

    // Comes last so that it overrides folding: a folded node with an error is 150 high, not 24. A
    // node without a root network has no handler to ask.
    if (auto* network = node.getRootNetwork())
        if (network->getErrorHandler().getErrorText (&node).isNotEmpty())
            height = juce::jmax (height, minimumErrorHeight);

    return { width, height };
}

juce::Rectangle<int> NodeBoxLayout::getGraphBounds (NodeBase& node, juce::Point<int> topLeft, kobu::PooledUIUpdater* updater)
{
    // Held for the whole call, because getBoundsToDisplay() receives the address of an entry
    // obtained through it.
    juce::SharedResourcePointer<HelpManager::Registry> helps;

    if (showsChildBoxes (node))
    {
        // The cast is dereferenced unchecked, which relies on serial and parallel nodes being
        // NodeContainers too.
        auto& container = *dynamic_cast<NodeContainer*> (&node);
        const auto box = getContainerBounds (container, isVerticalContainer (node), topLeft, updater);
        const auto size = getBoundsToDisplay (node, { box.getWidth(), box.getHeight() }, &helps->getFor (node));
        return { topLeft.x, topLeft.y, size.x, size.y };
    }

    if (! isLockedContainer (node))
    {
        const auto area = node.getEditorAreaSize();
        const auto isWrapper = dynamic_cast<WrapperNode*> (&node) != nullptr;

        // A node that reports its own editor area is measured by that area alone; its sliders and
        // extra editor are not counted.
        if (area.x > 0 && area.y > 0)
        {
            const auto size = getBoundsToDisplay (node, area, &helps->getFor (node));
            return { topLeft.x, topLeft.y, size.x, size.y };
        }

        if (! isWrapper)
            return { topLeft.x + 10, topLeft.y + 10, 108, 28 };
    }

    // Reached by wrapper nodes without an area of their own and by locked containers, which skip
    // the block above.
    const auto size = getBoundsToDisplay (node, getParameterAreaSize (node, updater), &helps->getFor (node));
    return { topLeft.x, topLeft.y, size.x, size.y };
}

namespace
{
    bool isSerialOrParallel (const NodeBase& node)
    {
        return dynamic_cast<const SerialNode*> (&node) != nullptr || dynamic_cast<const ParallelNode*> (&node) != nullptr;
    }

    /** True while "Locked" hides the container's children: not while the graph shows the
        container as its root (its layout flag is raised then), so that a locked container
        opened as root shows what it holds.
    */
    bool hidesItsChildren (const NodeBase& node)
    {
        if (! (bool) node.getValueTree().getProperty ("Locked"))
            return false;

        auto* container = dynamic_cast<const NodeContainer*> (&node);
        return container == nullptr || ! container->isLayoutFlagRaised();
    }
} // namespace

// The type test is needed because any node with "Locked" set counts as hiding its children. A
// serial or parallel node satisfies exactly one of this and showsChildBoxes(); other nodes satisfy
// neither.
bool NodeBoxLayout::isLockedContainer (const NodeBase& node)
{
    return hidesItsChildren (node) && isSerialOrParallel (node);
}

juce::Rectangle<int> NodeBoxLayout::getLockedContainerExtraBounds (NodeBase& node)
{
    if (! isLockedContainer (node))
        return {};

    using Editor = LockedContainerExtraComponent;

    if (ModulationSourceBaseComponent::findLockedModulationSource (&node) != nullptr)
        return { 0, 0, Editor::widthWithHandle, Editor::heightWithHandle + 10 };

    return { 0, 0, Editor::widthWithoutHandle, Editor::heightWithoutHandle + 10 };
}

bool NodeBoxLayout::showsChildBoxes (const NodeBase& node)
{
    return ! hidesItsChildren (node) && isSerialOrParallel (node);
}

bool NodeBoxLayout::isVerticalContainer (const NodeBase& node)
{
    if (auto* serial = dynamic_cast<const SerialNode*> (&node))
        return const_cast<SerialNode*> (serial)->getIsVerticalProperty().getValue();

    return false;
}

int NodeBoxLayout::getParameterStripHeight (const NodeBase& container)
{
    const auto tree = container.getValueTree();
    const auto grouping = ParameterGrouping::build (tree.getChildWithName ("Parameters"));
    const auto pageIndex = (int) tree.getProperty ("CurrentPageIndex", 0);

    // Tabs and sub-group titles add up: two pages with sub-groups give 106 + 20 + 20 = 146.
    auto height = defaultStripHeight;

    if (grouping->isGrouped && pageIndex != -1)
    {
        if (grouping->pages.size() >= 2)
            height += stripTabHeight;

        if (grouping->hasSubGroups)
            height += stripTabHeight;
    }

    return height;
}

int NodeBoxLayout::getToolbarWidth (NodeContainer& container)
{
    // The toolbar is built only to read its width and deleted on return, so each measure of a
    // container makes one.
    if (std::unique_ptr<juce::Component> toolbar { container.createMacroToolbar() })
        return toolbar->getWidth();

    return 0;
}

bool NodeBoxLayout::isChildShown (const NodeBase& container, int childIndex)
{
    auto* clone = dynamic_cast<const CloneNode*> (&container);

    if (clone == nullptr)
        return true;

    // Read from the tree: the clone container updates its own set later.
    const auto tree = container.getValueTree();

    if ((bool) tree.getProperty ("ShowClones"))
        return true;

    const auto displayed = CloneNode::parseDisplayedClones (tree.getProperty ("DisplayedClones").toString(),
                                                            clone->getNodeList().size());

    // An empty set falls back to the first clone.
    if (displayed.isZero())
        return childIndex == 0;

    return displayed[childIndex];
}

bool NodeBoxLayout::showsCloneDisplay (const NodeBase& container)
{
    auto* clone = dynamic_cast<const CloneNode*> (&container);

    if (clone == nullptr || (bool) container.getValueTree().getProperty ("ShowClones"))
        return false;

    const auto& children = clone->getNodeList();

    for (int i = 0; i < children.size(); ++i)
        if (! isChildShown (container, i))
            return true;

    // With every child visible, for example a single clone, the property alone decides.
    return container.getValueTree().hasProperty ("DisplayedClones");
}

juce::Rectangle<int> NodeBoxLayout::getContainerBounds (NodeContainer& container, bool vertical, juce::Point<int> topLeft,
                                                        kobu::PooledUIUpdater* updater)
{
    auto& node = container.getContainerNode();
    const auto tree = node.getValueTree();
    const auto pageIndex = (int) tree.getProperty ("CurrentPageIndex", 0);
    const auto grouping = ParameterGrouping::build (tree.getChildWithName ("Parameters"));

    // Counts the parameters that can show side by side: all of them when ungrouped or at index -1,
    // else those of the fullest page over its sub-groups.
    int columns = 0;

    if (pageIndex == -1)
        columns = node.getNumParameters();
    else if (! grouping->isGrouped)
        columns = grouping->allParameters.size();
    else
        for (auto& page : grouping->pages)
        {
            int n = 0;

            for (auto& subGroup : page.subGroups)
                n += subGroup.parameters.size();

            columns = juce::jmax (columns, n);
        }

    // With a toolbar of 32 and three parameters the box is at least 332 wide, unless the title
    // needs more.
    const auto minimumWidth = juce::jmax ((int) (getTitleWidth (node) + 96.0f),
                                          getToolbarWidth (container) + 100 * columns,
                                          minimumTitleWidth);

    auto top = containerTop;

    if ((bool) tree.getProperty ("ShowParameters"))
        top += getParameterStripHeight (node);

    const auto& children = container.getNodeList();
    const auto withCloneDisplay = showsCloneDisplay (node);
    int width = minimumWidth, height = 0;

    if (vertical)
    {
        height = top;
        int y = 10;

        for (int i = 0; i < children.size(); ++i)
        {
            auto* child = children[i].get();

            if (child == nullptr || ! isChildShown (node, i))
                continue;

            // Only the size of the returned box is used here; the point passed in does not affect
            // the sum.
            const auto box = getGraphBounds (*child, { 10, y }, updater);
            y += box.getHeight();
            width = juce::jmax (width, box.getWidth());
            height += box.getHeight() + 10;
        }

        if (withCloneDisplay)
            height += cloneDisplaySize;

        // One plain child under a header without strip gives 58 + 28 + 10 + 24 = 120.
        height += 24;
        width += 20;
    }
    else
    {
        int x = 10, bottom = top;

        for (int i = 0; i < children.size(); ++i)
        {
            auto* child = children[i].get();

            if (child == nullptr || ! isChildShown (node, i))
                continue;

            const auto box = getGraphBounds (*child, { x, top }, updater);
            // Unlike the vertical case this uses the box's position, so the 10 pixel offset of a
            // plain box counts: with top = 58 its bottom is 58 + 10 + 28 = 96, and the height 130.
            bottom = juce::jmax (bottom, box.getBottom());
            x += box.getWidth() + 10;
            width = juce::jmax (width, x);
        }

        if (withCloneDisplay)
            width += cloneDisplaySize;

        height = bottom + 34;
    }

    return { topLeft.x, topLeft.y, width, height };
}

juce::Rectangle<int> NodeBoxLayout::getExtraComponentBounds (WrapperNode& node, kobu::PooledUIUpdater* updater)
{
    auto& size = node.extraComponentSize;

    // A height of -1 means not measured yet.
    if (size[1] == -1)
    {
        // Zeros are stored first, so a node that makes no editor is also remembered as measured
        // and gives an empty area.
        size[0] = 0;
        size[1] = 0;

        // The editor lives only for this block; its size outlasts it in the node.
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
