#pragma once

#include "complexdata/ui/ComplexDataEditorComponent.h"

#include <memory>

namespace kobu
{

class MultiChannelAudioBuffer;

/** The editor of an audio buffer that may play a multi-sample set: a row of buttons, one for
    the single-file mode ("Single Sample") and one per multi-sample provider the buffer may use
    ("SampleMap", "SFZ", in the order of its registry, without the ids it excludes), above the
    editor of the selected mode. The single-file mode shows a MultiChannelAudioBufferDisplay,
    a provider the editor it makes itself (nothing while it has none).

    A click on a button switches the buffer's provider and rebuilds the inner editor; nothing
    is loaded, the buffer keeps its reference and content until the next load. The editor
    follows no events of the buffer: it rebuilds when it is given a buffer and after its own
    clicks. Objects that are not audio buffers are ignored. Message thread only.
*/
class XYZMultiChannelAudioBufferEditor : public ComplexDataEditorComponent,
                                         private juce::Button::Listener
{
public:
    static constexpr int buttonRowHeight = 24;
    static constexpr int radioGroupId = 912451;

    XYZMultiChannelAudioBufferEditor();
    ~XYZMultiChannelAudioBufferEditor() override;

    /** Takes an audio buffer (anything else is ignored): one button per mode, the current mode
        toggled on, and its editor.
    */
    void setComplexDataUIBase (ComplexDataUIBase* newData) override;

    /** The buffer's events do not rebuild the editor. */
    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType, juce::var) override {}

    void resized() override;

    int getNumButtons() const noexcept                          { return buttons.size(); }
    juce::TextButton* getButton (int index) const noexcept      { return buttons[index]; }

    /** The inner editor of the current mode (null before a buffer is given, or when the
        provider makes none).
    */
    juce::Component* getContentEditor() const noexcept          { return contentEditor.get(); }

    /** The ids of the registry of the buffer, in registration order, without those it
        excludes.
    */
    static juce::Array<juce::Identifier> getAvailableProviderIds (const MultiChannelAudioBuffer& buffer);

private:
    void buttonClicked (juce::Button* b) override;
    void addButton (const juce::Identifier& id, const juce::Identifier& current);
    void rebuildEditor();

    juce::OwnedArray<juce::TextButton> buttons;
    std::unique_ptr<juce::Component> contentEditor;

    JUCE_DECLARE_NON_COPYABLE (XYZMultiChannelAudioBufferEditor)
};

} // namespace kobu
