/*
 * Turns a child that names a module, a data kind and an index into the default editor of that data
 * object. create() returns null until it has found a module that holds complex data, so the caller
 * can try another body. From then on it returns an item, even when no object matches the kind and
 * index.
 */
#include "scripting/api/broadcaster/ui/ComplexDataEditorItem.h"

#include "complexdata/ExternalData.h"
#include "complexdata/ExternalDataHolder.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/ControlledObject.h"
#include "frontend/controller/MainController.h"
#include "ui/panels/ComplexDataEditorPanel.h"

namespace kobu::ScriptingObjects
{

ComplexDataEditorItem::ComplexDataEditorItem (ComplexDataUIBase* data) : editor (createEditorFor (data))
{
    if (editor != nullptr)
        addAndMakeVisible (*editor);
}

std::unique_ptr<juce::Component> ComplexDataEditorItem::createEditorFor (ComplexDataUIBase* data)
{
    // The default editor of the object's kind, as every data panel shows it.
    return ComplexDataEditorPanel::createDefaultEditor (brel::ExternalData::getDataTypeOf (data), data);
}

ComponentWithPreferredSize* ComplexDataEditorItem::create (juce::Component* parent, const juce::var& child)
{
    if (child.getDynamicObject() == nullptr)
        return nullptr;

    // The parent serves only to reach the main controller; the new item is not added to it here.
    auto* controlled = dynamic_cast<ControlledObject*> (parent);
    auto* mc = controlled != nullptr ? controlled->getMainController() : nullptr;

    if (mc == nullptr)
        return nullptr;

    auto* module = ProcessorHelpers::getFirstProcessorWithId (mc->getMainSynthChain(), child["processorId"].toString());
    auto* holder = dynamic_cast<brel::ExternalDataHolder*> (module);

    if (holder == nullptr)
        return nullptr;

    const auto index = (int) child["index"];
    // Keeps the text before the first dot, so "A.B" is compared as "A"; a text without a dot is
    // compared whole.
    const auto kindText = child["type"].toString().upToFirstOccurrenceOf (".", false, false);
    ComplexDataUIBase* data = nullptr;

    for (int k = 0; k < (int) brel::ExternalData::DataType::numDataTypes; ++k)
    {
        const auto kind = (brel::ExternalData::DataType) k;

        // The index is checked against the count of the matching kind before the object is
        // fetched. With two objects, 0 and 1 pass, while 2 and -1 leave data null.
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
