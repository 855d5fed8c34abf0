/*
 * Turns the "type" text of a node into a widget through a list of type and creator pairs. The
 * constructor fills the list, registerType() appends to it, and create() walks it from the front
 * and hands model and node to the creator of the first match. Nothing is kept of the widgets made.
 */
#include "scripting/components/dynamic/ui/Factory.h"

#include "identifiers/SharedIdentifiers.h"
#include "scripting/components/dynamic/ui/ComplexDataEditor.h"
#include "scripting/components/dynamic/ui/DragContainer.h"
#include "scripting/components/dynamic/ui/FlexBox.h"
#include "scripting/components/dynamic/ui/FloatingTile.h"
#include "scripting/components/dynamic/ui/Label.h"
#include "scripting/components/dynamic/ui/Panel.h"
#include "scripting/components/dynamic/ui/Button.h"
#include "scripting/components/dynamic/ui/ComboBox.h"
#include "scripting/components/dynamic/ui/Slider.h"
#include "scripting/components/dynamic/ui/TextBox.h"

namespace kobu::dyncomp
{

namespace
{
    // One instantiation per widget class gives all creators the same signature, so a class needs a
    // constructor taking model and node. The new object leaves as a raw pointer for the caller to
    // own.
    template <typename WidgetType>
    Base* createDynamicWidget (Data::Ptr data, const juce::ValueTree& node)
    {
        return new WidgetType (std::move (data), node);
    }
} // namespace

Factory::Factory()
{
    registerType ("Button", createDynamicWidget<Button>);
    registerType ("Slider", createDynamicWidget<Slider>);
    registerType ("ComboBox", createDynamicWidget<ComboBox>);
    registerType ("Panel", createDynamicWidget<Panel>);
    registerType ("Label", createDynamicWidget<Label>);
    registerType ("FloatingTile", createDynamicWidget<FloatingTile>);
    registerType ("DragContainer", createDynamicWidget<DragContainer>);
    registerType ("Viewport", createDynamicWidget<FlexBox>);
    registerType ("TextBox", createDynamicWidget<TextBox>);
    registerType ("Table", createDynamicWidget<ComplexDataEditor<TableEditor>>);
    registerType ("SliderPack", createDynamicWidget<ComplexDataEditor<SliderPack>>);
    registerType ("AudioFile", createDynamicWidget<ComplexDataEditor<MultiChannelAudioBufferDisplay>>);
}

void Factory::registerType (const juce::Identifier& type, Creator create)
{
    // Duplicates are not checked: a second entry for "Button" would be listed by getTypeNames(),
    // but create() stops at the first.
    entries.push_back ({ type, std::move (create) });
}

Base* Factory::create (Data::Ptr data, const juce::ValueTree& node) const
{
    const auto typeText = node[ComponentIds::type].toString();

    // Tested before the Identifier is made, because juce asserts on an empty one.
    if (typeText.isEmpty())
        return nullptr;

    const juce::Identifier type (typeText);

    for (const auto& e : entries)
        if (e.type == type)
            return e.create (std::move (data), node);

    return nullptr;
}

juce::StringArray Factory::getTypeNames() const
{
    juce::StringArray names;

    for (const auto& e : entries)
        names.add (e.type.toString());

    return names;
}

} // namespace kobu::dyncomp
