#include "scripting/api/broadcaster/ui/ComplexDataEditorItem.h"

#include "complexdata/ExternalData.h"
#include "complexdata/ExternalDataHolder.h"
#include "complexdata/ui/MultiChannelAudioBufferDisplay.h"
#include "ui/widgets/FilterGraph.h"
#include "complexdata/ui/RingBufferDisplay.h"
#include "ui/widgets/SliderPack.h"
#include "complexdata/ui/TableEditor.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/ControlledObject.h"
#include "frontend/controller/MainController.h"

namespace kobu::ScriptingObjects
{

ComplexDataEditorItem::ComplexDataEditorItem (ComplexDataUIBase* data) : editor (createEditorFor (data))
{
    if (editor != nullptr)
        addAndMakeVisible (*editor);
}

std::unique_ptr<juce::Component> ComplexDataEditorItem::createEditorFor (ComplexDataUIBase* data)
{
    using DataType = brel::ExternalData::DataType;
    std::unique_ptr<juce::Component> e;

    switch (brel::ExternalData::getDataTypeOf (data))
    {
        case DataType::Table:               e = std::make_unique<TableEditor>(); break;
        case DataType::SliderPack:          e = std::make_unique<SliderPack>(); break;
        case DataType::AudioFile:           e = std::make_unique<MultiChannelAudioBufferDisplay>(); break;
        case DataType::FilterCoefficients:  e = std::make_unique<FilterGraph>(); break;
        case DataType::DisplayBuffer:       e = std::make_unique<RingBufferDisplay>(); break;
        case DataType::numDataTypes:
        default:                            return {};
    }

    if (auto* editorBase = dynamic_cast<ComplexDataUIBase::EditorBase*> (e.get()))
        editorBase->setComplexDataUIBase (data);

    return e;
}

ComponentWithPreferredSize* ComplexDataEditorItem::create (juce::Component* parent, const juce::var& child)
{
    if (child.getDynamicObject() == nullptr)
        return nullptr;

    auto* controlled = dynamic_cast<ControlledObject*> (parent);
    auto* mc = controlled != nullptr ? controlled->getMainController() : nullptr;

    if (mc == nullptr)
        return nullptr;

    auto* module = ProcessorHelpers::getFirstProcessorWithId (mc->getMainSynthChain(), child["processorId"].toString());
    auto* holder = dynamic_cast<brel::ExternalDataHolder*> (module);

    if (holder == nullptr)
        return nullptr;

    const auto index = (int) child["index"];
    const auto kindText = child["type"].toString().upToFirstOccurrenceOf (".", false, false);
    ComplexDataUIBase* data = nullptr;

    for (int k = 0; k < (int) brel::ExternalData::DataType::numDataTypes; ++k)
    {
        const auto kind = (brel::ExternalData::DataType) k;

        if (brel::ExternalData::getDataTypeName (kind) == kindText && juce::isPositiveAndBelow (index, holder->getNumDataObjects (kind)))
            data = holder->getComplexBaseType (kind, index);
    }

    return new ComplexDataEditorItem (data);
}

void ComplexDataEditorItem::resized()
{
    if (editor != nullptr)
        editor->setBounds (getLocalBounds());
}

} // namespace kobu::ScriptingObjects
