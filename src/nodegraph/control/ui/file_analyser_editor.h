#pragma once

#include "nodegraph/control/file_analyser.h"
#include "nodegraph/control/file_analysers/dynamic.h"
#include "nodegraph/data/DynamicAudioFile.h"
#include "nodegraph/parameter/dynamic_base_holder.h"
#include "nodegraph/ui/ComboBoxWithModeProperty.h"
#include "nodegraph/ui/DataEditors.h"
#include "nodegraph/ui/VantraExtraComponent.h"
#include "nodegraph/wrap/data.h"

namespace vantra::file_analysers
{

/** The editor of "control.file_analyser": the mode box ("Peak", "Pitch", "Length", bound to
    the node's "Mode") across the top (28 pixels) and, below it, the editor of the node's
    audio file with the drag handle of the node's output.

    500 x 128 pixels. It paints nothing of its own and needs no periodic refresh: its timer
    is stopped. Message thread only; it refers to the analyser weakly, and the audio file's
    editor to the slot's holder.
*/
class dynamic::editor : public VantraExtraComponent<dynamic>
{
public:
    using WrapperType = wrap::data<control::file_analyser<parameter::dynamic_base_holder, dynamic>, data::dynamic::audiofile>;
    using AudioFileEditor = data::ui::pimpl::editorT<data::dynamic::audiofile, kobu::MultiChannelAudioBuffer,
                                                     kobu::XYZMultiChannelAudioBufferEditor, true>;

    editor (WrapperType* wrapper, kobu::PooledUIUpdater* updater);
    ~editor() override;

    /** The editor factory of "control.file_analyser" (object: the node's wrapper). */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater);

    void resized() override;
    void timerCallback() override {}

    ComboBoxWithModeProperty& getModeSelector() noexcept    { return modeSelector; }
    AudioFileEditor& getAudioFileEditor() noexcept          { return audioFileEditor; }

private:
    ComboBoxWithModeProperty modeSelector { "Peak", "Mode" };
    AudioFileEditor audioFileEditor;

    JUCE_DECLARE_NON_COPYABLE (editor)
};

} // namespace vantra::file_analysers
