#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

class GlobalModulatorContainer;
class Processor;

//==============================================================================
/** What the modulation popup menu of a matrix target's control offers, as data: the sources
    of the global modulator container that can be assigned to the target, the connected ones
    that can be removed, and the container's custom items. The interface builds its menu from
    createMenu() and hands the chosen id back to handlePopupMenuResult().

    Menu ids: 10000 + source index assigns a source, 11000 + k removes the k-th connected
    source (in source order), 12000 + i chooses custom item i; ids from 9000 on belong to
    this object.

    The container is held weakly: a container deleted while the menu is shown makes the object
    inert. Message thread.
*/
class GlobalContainerMatrixModulationPopupData : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<GlobalContainerMatrixModulationPopupData>;

    static constexpr int firstOwnId = 9000;
    static constexpr int assignOffset = 10000;
    static constexpr int removeOffset = 11000;
    static constexpr int customOffset = 12000;

    /** One entry of the menu. */
    struct Item
    {
        int menuId = 0;
        juce::String text;
    };

    /** The whole menu: a section header, the "Assign" sub-menu, the removal items and the
        custom items (after a separator when there are two or more).
    */
    struct Menu
    {
        juce::String header;
        juce::String assignMenuName { "Assign" };
        bool assignEnabled = false;
        juce::Array<Item> assignItems;
        juce::Array<Item> removeItems;
        bool separatorBeforeCustomItems = false;
        juce::Array<Item> customItems;
    };

    GlobalContainerMatrixModulationPopupData (GlobalModulatorContainer& container, const juce::String& targetId);
    ~GlobalContainerMatrixModulationPopupData() override;

    const juce::String& getTargetId() const noexcept    { return targetId; }

    /** The ids of the container's matrix sources (the modulators of its chain), in order. */
    const juce::StringArray& getSourceNames() const noexcept { return sourceNames; }

    /** Builds the menu; the removable sources are remembered for handlePopupMenuResult(). */
    Menu createMenu();

    /** Applies a chosen id: assigns or removes a connection (through the control undo
        manager) or sends the custom item on the container's popup item broadcaster. True for
        every id from 9000 on, false (nothing done) below.
    */
    bool handlePopupMenuResult (int menuId);

    /** True when a connection of the source (by index) to the target exists. */
    bool isConnected (int sourceIndex) const;

private:
    juce::WeakReference<Processor> container;
    juce::ValueTree matrixData;
    juce::String targetId;
    juce::StringArray sourceNames, removableNames;

    JUCE_DECLARE_NON_COPYABLE (GlobalContainerMatrixModulationPopupData)
};

} // namespace kobu
