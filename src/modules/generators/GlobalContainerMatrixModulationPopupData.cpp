/*
 * Turns the matrix connections of one target into menu entries and applies the entry that was
 * chosen. The constructor takes the source names once, and both createMenu() and
 * handlePopupMenuResult() count sources by their position in that list. createMenu() has to run
 * before a removal id is handled, because it fills the list of names that such an id indexes.
 */
#include "modules/generators/GlobalContainerMatrixModulationPopupData.h"

#include "core/modulation/MatrixIds.h"
#include "frontend/controller/MainController.h"
#include "modules/generators/GlobalModulatorContainer.h"

namespace kobu
{

GlobalContainerMatrixModulationPopupData::GlobalContainerMatrixModulationPopupData (GlobalModulatorContainer& c, const juce::String& id)
    : container (&c),
      matrixData (c.getRuntimeSource().getMatrixData()),
      targetId (id),
      sourceNames (c.getMatrixSourceNames())
{
}

GlobalContainerMatrixModulationPopupData::~GlobalContainerMatrixModulationPopupData() = default;

bool GlobalContainerMatrixModulationPopupData::isConnected (int sourceIndex) const
{
    for (const auto& c : matrixData)
        if (c[MatrixIds::TargetId].toString() == targetId && (int) c[MatrixIds::SourceIndex] == sourceIndex)
            return true;

    return false;
}

GlobalContainerMatrixModulationPopupData::Menu GlobalContainerMatrixModulationPopupData::createMenu()
{
    Menu menu;
    menu.header = "Modulation for " + targetId;
    removableNames.clear();

    auto* c = dynamic_cast<GlobalModulatorContainer*> (container.get());

    // Without its container the menu has just the header, and the assign sub-menu stays disabled.
    if (c == nullptr)
        return menu;

    menu.assignEnabled = ! sourceNames.isEmpty();

    for (int i = 0; i < sourceNames.size(); ++i)
    {
        if (isConnected (i))
        {
            // Counts the connected sources, not the source positions: with sources A, B and C, of
            // which B and C are connected, B gets 11000 and C gets 11001, while A gets the assign
            // id 10000.
            menu.removeItems.add ({ removeOffset + removableNames.size(), "Remove " + sourceNames[i] });
            removableNames.add (sourceNames[i]);
        }
        else
        {
            menu.assignItems.add ({ assignOffset + i, sourceNames[i] });
        }
    }

    const auto& custom = c->getCustomPopupItems();
    menu.separatorBeforeCustomItems = custom.size() >= 2;

    for (int i = 0; i < custom.size(); ++i)
        menu.customItems.add ({ customOffset + i, custom[i] });

    return menu;
}

bool GlobalContainerMatrixModulationPopupData::handlePopupMenuResult (int menuId)
{
    if (menuId < firstOwnId)
        return false;

    auto* c = dynamic_cast<GlobalModulatorContainer*> (container.get());

    // The id is in this object's range, so it counts as handled although nothing can be changed
    // any more.
    if (c == nullptr)
        return true;

    auto* um = c->getMainController()->getControlUndoManager();

    if (menuId >= assignOffset && menuId < removeOffset)
    {
        MatrixIds::Helpers::addConnection (matrixData, c->getMainController(), targetId, menuId - assignOffset);
    }
    else if (menuId >= removeOffset && menuId < customOffset)
    {
        // A name out of range finds no source: nothing is removed.
        const auto name = removableNames[menuId - removeOffset];
        // Connections are stored by source index, so the name is turned back into its position:
        // 11001 in the example above gives C, index 2.
        const int sourceIndex = name.isEmpty() ? -1 : sourceNames.indexOf (name);

        if (sourceIndex >= 0)
            MatrixIds::Helpers::removeConnection (matrixData, targetId, sourceIndex, um);
    }
    else if (menuId >= customOffset)
    {
        c->popupItemBroadcaster.sendMessage (juce::sendNotificationAsync, menuId - customOffset, targetId);
    }

    return true;
}

} // namespace kobu
