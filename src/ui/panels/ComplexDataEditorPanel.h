#pragma once

#include "complexdata/ExternalData.h"
#include "ui/tiles/PanelWithProcessorConnection.h"

namespace kobu
{

/** A panel that shows the default editor of one complex-data object of a module: the panel
    is connected to a module that holds objects of its kind, and "Index" picks the object.

    The panel edits one kind of object, fixed when it is made. It shows nothing while the
    index is -1 or not below the module's number of objects of the kind, and nothing for a
    module that holds no complex data. Its index selector offers the module's objects as
    "Table1", "Table2"... (the kind's name and the number from 1); the module selector offers
    the modules that hold at least one object of the kind. Message thread.
*/
class ComplexDataEditorPanel : public PanelWithProcessorConnection
{
public:
    using DataType = brel::ExternalData::DataType;

    ComplexDataEditorPanel (MainController* mc, FloatingTile* parentTile, DataType typeToEdit);
    ~ComplexDataEditorPanel() override;

    DataType getDataType() const noexcept                   { return dataType; }

    /** The default editor of the module's object with the index, or null. */
    juce::Component* createContentComponent (int index) override;

    bool hasSubIndex() const override                       { return true; }

    void fillModuleList (juce::StringArray& moduleList) override;
    void fillIndexList (juce::StringArray& indexList) override;

    /** The default editor of an object of a kind (null for no object or an unknown kind). */
    static std::unique_ptr<juce::Component> createDefaultEditor (DataType type, ComplexDataUIBase* object);

private:
    const DataType dataType;

    JUCE_DECLARE_NON_COPYABLE (ComplexDataEditorPanel)
};

//==============================================================================
/** The panel "TableEditor": one table of a module. */
class TableEditorPanel : public ComplexDataEditorPanel
{
public:
    TableEditorPanel (MainController* mc, FloatingTile* parentTile);

    static juce::Identifier getPanelId();
    juce::Identifier getTypeId() const override             { return getPanelId(); }
};

//==============================================================================
/** The panel "SliderPackEditor": one slider pack of a module. */
class SliderPackPanel : public ComplexDataEditorPanel
{
public:
    SliderPackPanel (MainController* mc, FloatingTile* parentTile);

    static juce::Identifier getPanelId();
    juce::Identifier getTypeId() const override             { return getPanelId(); }
};

} // namespace kobu
