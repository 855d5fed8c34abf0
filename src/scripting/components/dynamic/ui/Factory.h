#pragma once

#include "scripting/components/dynamic/ui/Base.h"

#include <functional>

namespace kobu::dyncomp
{

/**
    The widget types of the dynamic containers by the "type" text of their nodes: "Button",
    "Slider", "ComboBox", "Panel", "Label", "DragContainer", "Viewport" (a flex box), "TextBox"
    (markdown), "FloatingTile" (a tile layout), "Table", "SliderPack" and "AudioFile". A type that matches none exactly (case included) makes no
    widget.

    It is the widget creator of the script interface's dynamic containers: their wrapper builds
    every widget tree with one, and the model keeps the one of its first tree (see Root).
*/
class Factory : public Base::WidgetCreator
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Factory>;
    using Creator = std::function<Base* (Data::Ptr, const juce::ValueTree&)>;

    Factory();

    void registerType (const juce::Identifier& type, Creator create);

    /** The new widget of the node, or null for an unknown type. */
    Base* create (Data::Ptr data, const juce::ValueTree& node) const override;

    juce::StringArray getTypeNames() const;

private:
    struct Entry
    {
        juce::Identifier type;
        Creator create;
    };

    std::vector<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE (Factory)
};

} // namespace kobu::dyncomp
