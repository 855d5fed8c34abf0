#pragma once

#include "complexdata/ExternalData.h"
#include "complexdata/MultiChannelAudioBuffer.h"
#include "complexdata/SliderPackData.h"
#include "complexdata/Table.h"
#include "complexdata/ui/MultiChannelAudioBufferDisplay.h"
#include "ui/widgets/SliderPack.h"
#include "complexdata/ui/TableEditor.h"
#include "identifiers/SharedIdentifiers.h"
#include "scripting/components/dynamic/ComplexDataHandler.h"
#include "scripting/components/dynamic/ui/Base.h"
#include "ui/css/ComponentSelectors.h"

#include <type_traits>

namespace kobu::dyncomp
{

/** An editor of a module's complex data in a dynamic container: "Table" (a TableEditor),
    "SliderPack" (a SliderPack) or "AudioFile" (a MultiChannelAudioBufferDisplay). The node's
    "processorId" and "index" name the data object; an editor that finds none keeps what it
    shows (a table editor its own table). The editor fills the widget and carries the
    selectors "#id" and ".scripttable", ".scriptsliderpack" or ".scriptaudiowaveform".
*/
template <typename EditorType>
class ComplexDataEditor : public Base
{
public:
    using DataType = brel::ExternalData::DataType;

    static constexpr DataType getDataType()
    {
        if constexpr (std::is_same_v<EditorType, TableEditor>)      return DataType::Table;
        else if constexpr (std::is_same_v<EditorType, SliderPack>)  return DataType::SliderPack;
        else                                                        return DataType::AudioFile;
    }

    using DataClass = std::conditional_t<std::is_same_v<EditorType, TableEditor>, Table,
                      std::conditional_t<std::is_same_v<EditorType, SliderPack>, SliderPackData, MultiChannelAudioBuffer>>;

    ComplexDataEditor (Data::Ptr d, const juce::ValueTree& node)
        : Base (std::move (d), node),
          editor (makeEditor())
    {
        addAndMakeVisible (*editor);

        static const char* const classes[] = { ".scripttable", ".scriptsliderpack", ".scriptaudiowaveform" };
        simple_css::setComponentSelectors (editor.get(), { "#" + node[ComponentIds::id].toString(), classes[(int) getDataType()] });

        connectionListener.setCallback (dataTree, { ComponentIds::processorId, ComponentIds::index }, valuetree::AsyncMode::Asynchronously,
                                        [this] (const juce::Identifier&, const juce::var&) { reconnect(); });
    }

    ~ComplexDataEditor() override
    {
        connectionListener.cancel();
    }

    void updateValue (const juce::var&) override        {}
    bool isWrapper() const override                     { return true; }
    void resized() override                             { editor->setBounds (getLocalBounds()); }

    /** The editor draws with the widget's look-and-feel, which it does not own (a slider
        pack also makes its sliders anew for it).
    */
    void lookAndFeelChanged() override
    {
        editor->setEditorLookAndFeel (&getLookAndFeel(), false);
    }

    EditorType& getEditor() noexcept                    { return *editor; }

private:
    static std::unique_ptr<EditorType> makeEditor()
    {
        if constexpr (std::is_same_v<EditorType, TableEditor>)
            return std::make_unique<TableEditor> (nullptr, nullptr);
        else
            return std::make_unique<EditorType>();
    }

    void reconnect()
    {
        auto* object = Data::ComplexDataHandler::getComplexDataObject (data->getMainController(), dataTree, getDataType());

        if (auto* typed = dynamic_cast<DataClass*> (object))
            editor->setComplexDataUIBase (typed);
    }

    std::unique_ptr<EditorType> editor;
    valuetree::PropertyListener connectionListener;

    JUCE_DECLARE_NON_COPYABLE (ComplexDataEditor)
};

} // namespace kobu::dyncomp
