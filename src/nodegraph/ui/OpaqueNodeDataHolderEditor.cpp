/*
 * Builds one editor for each data object of a holder and stacks them, in one column for an odd
 * number of objects and in two for an even number. The type of an object's data selects the editor
 * class, and a checked cast gives it the matching holder class. The constructor places pairs and
 * the optional drag handle itself, while a single column gets its positions in resized(), which
 * setSize() triggers.
 */
#include "nodegraph/ui/OpaqueNodeDataHolderEditor.h"

#include "nodegraph/ui/DataEditors.h"

namespace vantra
{

namespace
{
    template <class EditorType, class HolderType>
    std::unique_ptr<juce::Component> makeSlotEditor (data::pimpl::dynamic_base& object, kobu::PooledUIUpdater* updater)
    {
        // A mismatch between data type and holder class stops in debug builds; otherwise it gives
        // null, which the constructor replaces with an empty component.
        if (auto* holder = dynamic_cast<HolderType*> (&object))
            return std::make_unique<EditorType> (updater, holder);

        jassertfalse; // a holder of this kind that is not of the kind's holder class
        return {};
    }
} // namespace

std::unique_ptr<juce::Component> OpaqueNodeDataHolder::Editor::createDataEditor (data::pimpl::dynamic_base& object,
                                                                                  kobu::PooledUIUpdater* updater)
{
    using DataType = brel::ExternalData::DataType;

    switch (brel::ExternalData::getDataTypeOf (object.getOwnedData()))
    {
        case DataType::Table:
            return makeSlotEditor<data::ui::table_editor, data::pimpl::dynamicT<kobu::SampleLookupTable>> (object, updater);
        case DataType::SliderPack:
            return makeSlotEditor<data::ui::sliderpack_editor, data::dynamic::sliderpack> (object, updater);
        case DataType::AudioFile:
            return makeSlotEditor<data::ui::audiofile_editor, data::pimpl::dynamicT<kobu::MultiChannelAudioBuffer>> (object, updater);
        case DataType::FilterCoefficients:
            return makeSlotEditor<data::ui::filter_editor, data::pimpl::dynamicT<kobu::FilterDataObject>> (object, updater);
        case DataType::DisplayBuffer:
            return makeSlotEditor<data::ui::displaybuffer_editor, data::dynamic::displaybuffer> (object, updater);
        case DataType::numDataTypes:
            break;
    }

    return {};
}

OpaqueNodeDataHolder::Editor::Editor (OpaqueNodeDataHolder& holder, kobu::PooledUIUpdater* updaterToUse, bool addDragger)
    : VantraExtraComponent<OpaqueNodeDataHolder> (&holder, updaterToUse),
      updater (updaterToUse)
{
    const int numObjects = holder.getNumAllDataObjects();
    const bool singleColumn = (numObjects % 2) != 0;

    for (int i = 0; i < numObjects; ++i)
    {
        auto* object = holder.getDataObject (i);
        auto editor = object != nullptr ? createDataEditor (*object, updater) : nullptr;

        // An object without an editor keeps its place, so that pairs stay pairs.
        if (editor == nullptr)
            editor = std::make_unique<juce::Component>();

        addAndMakeVisible (*editor);
        // Recorded before any layout, since resized() may shrink an editor and needs its original
        // height to restore it.
        builtHeights.add (editor->getHeight());
        auto* e = dataEditors.add (editor.release());

        if (singleColumn)
        {
            totalHeight += e->getHeight();
            totalWidth = juce::jmax (totalWidth, e->getWidth());
        }
        else
        {
            // A row is placed once its second editor exists. With heights of 120 and 80 both start
            // at the same y, and the next row begins 120 lower, below the taller one.
            if (dataEditors.size() % 2 == 0)
            {
                auto* first = dataEditors[dataEditors.size() - 2];
                first->setBounds (0, totalHeight, pairColumnWidth, first->getHeight());
                e->setBounds (pairColumnWidth, totalHeight, pairColumnWidth, e->getHeight());
                totalHeight += juce::jmax (first->getHeight(), e->getHeight());
            }

            totalWidth = 2 * pairColumnWidth;
        }
    }

    if (addDragger)
    {
        sourceDragHandle = std::make_unique<ModulationSourceBaseComponent> (updater);
        addAndMakeVisible (*sourceDragHandle);
        // The handle goes below everything added so far, so this has to follow the loop that sums
        // up the height and sets the width.
        totalHeight += draggerGap;
        sourceDragHandle->setBounds (0, totalHeight, totalWidth, draggerHeight);
        totalHeight += draggerHeight;
    }

    setSize (totalWidth, totalHeight);

    // The slot editors run their own timers.
    stop();
}

OpaqueNodeDataHolder::Editor::~Editor()
{
    sourceDragHandle = nullptr;

    for (int i = dataEditors.size(); --i >= 0;)
        dataEditors.remove (i);
}

void OpaqueNodeDataHolder::Editor::resized()
{
    auto* holder = getObject();

    // The pairs have fixed bounds from the constructor, so only the single column is laid out
    // again. The holder can also be gone by now.
    if (holder == nullptr || (holder->getNumAllDataObjects() % 2) == 0)
        return;

    int y = 0;

    for (int i = 0; i < dataEditors.size(); ++i)
    {
        // Editors keep their built height until the space runs out. Built heights of 100, 80 and
        // 60 in a height of 200 become 100, 80 and 20; any further editor would get 0. Extra
        // height is left empty.
        const int h = juce::jlimit (0, juce::jmax (0, getHeight() - y), builtHeights[i]);
        dataEditors[i]->setBounds (0, y, getWidth(), h);
        y += h;
    }
}

} // namespace vantra
