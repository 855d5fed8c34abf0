#pragma once

#include "nodegraph/data/OpaqueNodeDataHolder.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/VantraExtraComponent.h"

#include <memory>

namespace vantra
{

/** The extra editor of a compiled node's complex data: one slot editor per data object of
    the holder, in the holder's order, each of its object's kind.

    With an odd number of objects the editors form one column (as wide as the widest, as
    high as all together); with an even number they stand in pairs side by side, each
    pairColumnWidth wide, every pair as high as its taller editor. A node with a modulation
    output gets the drag handle draggerGap below them, as wide as the editors and
    draggerHeight high.

    The editor refers to the holder weakly: when the holder goes first, the editor keeps its
    children (which then show nothing) and resizing moves nothing. Its own pooled timer is
    stopped once it is built; the slot editors tick on their own.
*/
class OpaqueNodeDataHolder::Editor : public VantraExtraComponent<OpaqueNodeDataHolder>
{
public:
    static constexpr int pairColumnWidth = 220;
    static constexpr int draggerGap = 10;
    static constexpr int draggerHeight = 28;

    Editor (OpaqueNodeDataHolder& holder, kobu::PooledUIUpdater* updater, bool addDragger);
    ~Editor() override;

    /** One column: the editors are stacked at the full width, each with the height it was
        built with, cut to the height that is left. Pairs keep their places.
    */
    void resized() override;

    void timerCallback() override {}

    int getNumDataEditors() const noexcept                          { return dataEditors.size(); }
    juce::Component* getDataEditor (int index) const noexcept       { return dataEditors[index]; }
    ModulationSourceBaseComponent* getDragger() const noexcept      { return sourceDragHandle.get(); }

    /** The slot editor for a data object, by the kind of the object's own data; null for a
        holder of no known kind.
    */
    static std::unique_ptr<juce::Component> createDataEditor (data::pimpl::dynamic_base& object,
                                                              kobu::PooledUIUpdater* updater);

private:
    juce::OwnedArray<juce::Component> dataEditors;
    kobu::PooledUIUpdater* updater;
    int totalHeight = 0;
    int totalWidth = 0;
    std::unique_ptr<ModulationSourceBaseComponent> sourceDragHandle;
    juce::Array<int> builtHeights;

    JUCE_DECLARE_NON_COPYABLE (Editor)
};

} // namespace vantra
