/*
 * Lets a panel show the editor for one data object of its connected processor. The data type fixed
 * at construction steers every step: fillModuleList() offers the modules that own such objects,
 * fillIndexList() names the objects of the connected one, and createContentComponent() fetches the
 * object at an index and asks for its editor. createDefaultEditor() maps a type to its editor
 * class. The two subclasses at the end add only a data type and a panel id.
 */
#include "ui/panels/ComplexDataEditorPanel.h"

#include "ui/widgets/FilterGraph.h"
#include "complexdata/ui/MultiChannelAudioBufferDisplay.h"
#include "complexdata/ui/RingBufferDisplayFactory.h"
#include "ui/widgets/SliderPack.h"
#include "complexdata/ui/TableEditor.h"
#include "complexdata/ui/XYZMultiChannelAudioBufferEditor.h"
#include "complexdata/MultiChannelAudioBuffer.h"
#include "core/modulation/ExternalDataOwners.h"

namespace kobu
{

ComplexDataEditorPanel::ComplexDataEditorPanel (MainController* mc, FloatingTile* parentTile, DataType typeToEdit)
    : PanelWithProcessorConnection (mc, parentTile),
      dataType (typeToEdit)
{
}

ComplexDataEditorPanel::~ComplexDataEditorPanel() = default;

// Returns an editor that is already attached to the object, or null for a null object or a type
// without an editor.
std::unique_ptr<juce::Component> ComplexDataEditorPanel::createDefaultEditor (DataType type, ComplexDataUIBase* object)
{
    if (object == nullptr)
        return {};

    // The common base type lets most cases share the attaching call at the end. DisplayBuffer
    // returns early instead, as its display is held as another type and may not be an editor.
    std::unique_ptr<ComplexDataEditorComponent> editor;

    switch (type)
    {
        case DataType::Table:                 editor = std::make_unique<TableEditor>(); break;
        case DataType::SliderPack:            editor = std::make_unique<SliderPack>(); break;
        case DataType::AudioFile:
        {
            // A buffer that may also play multi-sample sets gets the editor with a button per
            // mode; one that plays single files only, the file's display.
            auto* audio = dynamic_cast<MultiChannelAudioBuffer*> (object);

            // If the cast failed, audio is null and the plain display is used.
            if (audio != nullptr && ! XYZMultiChannelAudioBufferEditor::getAvailableProviderIds (*audio).isEmpty())
                editor = std::make_unique<XYZMultiChannelAudioBufferEditor>();
            else
                editor = std::make_unique<MultiChannelAudioBufferDisplay>();

            break;
        }
        case DataType::FilterCoefficients:    editor = std::make_unique<FilterGraph>(); break;
        case DataType::DisplayBuffer:
        {
            // The display of the ring's kind, shown the ring.
            auto display = RingBufferDisplayFactory::createDisplay (dynamic_cast<SimpleRingBuffer*> (object));

            // The cast also yields null when no display was created, so that case skips the call
            // and returns null.
            if (auto* e = dynamic_cast<ComplexDataUIBase::EditorBase*> (display.get()))
                e->setComplexDataUIBase (object);

            return display;
        }
        // Returning here ensures that the call after the switch always has an editor to work on.
        default:                              return {};
    }

    editor->setComplexDataUIBase (object);
    return editor;
}

juce::Component* ComplexDataEditorPanel::createContentComponent (int index)
{
    // Null both when nothing is connected and when the connected processor holds no external data;
    // the check below covers the two cases together.
    auto* holder = dynamic_cast<ProcessorWithExternalData*> (getConnectedProcessor());

    // The unsigned comparison refuses -1 too.
    if (holder == nullptr || (unsigned) index >= (unsigned) holder->getNumDataObjects (dataType))
        return nullptr;

    ComplexDataUIBase* object = nullptr;

    // Each type has its own getter on the holder. A type not listed leaves the object null.
    switch (dataType)
    {
        case DataType::Table:                 object = holder->getTable (index); break;
        case DataType::SliderPack:            object = holder->getSliderPack (index); break;
        case DataType::AudioFile:             object = holder->getAudioFile (index); break;
        case DataType::FilterCoefficients:    object = holder->getFilterData (index); break;
        case DataType::DisplayBuffer:         object = holder->getDisplayBuffer (index); break;
        default:                              break;
    }

    // Only the object is passed on, so the choice of the editor is made from the object and not
    // from dataType.
    return brel::ExternalData::createEditor (object);
}

void ComplexDataEditorPanel::fillModuleList (juce::StringArray& moduleList)
{
    // A module may be gone by the time its weak reference is read. The cast of a null pointer is
    // null, so getId() is reached only for a living module.
    for (auto& weak : collectModuleTree())
        if (auto* holder = dynamic_cast<ProcessorWithExternalData*> (weak.get()))
            if (holder->getNumDataObjects (dataType) > 0)
                moduleList.add (weak->getId());
}

void ComplexDataEditorPanel::fillIndexList (juce::StringArray& indexList)
{
    if (auto* holder = dynamic_cast<ProcessorWithExternalData*> (getConnectedProcessor()))
    {
        const auto name = brel::ExternalData::getDataTypeName (dataType);

        // The names count from 1 while the indices start at 0: the entry ending in 1 stands for
        // index 0. No object is left out, so the position among the added names equals the index
        // of the object.
        for (int i = 0; i < holder->getNumDataObjects (dataType); ++i)
            indexList.add (name + juce::String (i + 1));
    }
}

//==============================================================================
TableEditorPanel::TableEditorPanel (MainController* mc, FloatingTile* parentTile)
    : ComplexDataEditorPanel (mc, parentTile, DataType::Table)
{
}

// The id is not the class name: TableEditorPanel goes by "TableEditor".
juce::Identifier TableEditorPanel::getPanelId()
{
    static const juce::Identifier id ("TableEditor");
    return id;
}

SliderPackPanel::SliderPackPanel (MainController* mc, FloatingTile* parentTile)
    : ComplexDataEditorPanel (mc, parentTile, DataType::SliderPack)
{
}

// Here too the id departs from the class name, with "Editor" in place of "Panel".
juce::Identifier SliderPackPanel::getPanelId()
{
    static const juce::Identifier id ("SliderPackEditor");
    return id;
}

} // namespace kobu
