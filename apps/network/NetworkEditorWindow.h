#pragma once

#include "NetworkEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillmere::network
{

/** The top-level window of the network editor: a NetworkEditor as its content, titled with
    the network's id and file name (and " *" while there are unsaved changes). Its close
    button asks the editor (NetworkEditor::requestClose()), which asks the user when there are
    unsaved changes; onClosed is called once the window may close.

    Message thread only.
*/
class NetworkEditorWindow : public juce::DocumentWindow
{
public:
    NetworkEditorWindow (vantra::DspNetwork& network, NetworkEditor::SaveTarget target);
    ~NetworkEditorWindow() override;

    NetworkEditor& getEditor() noexcept             { return *editor; }

    /** Called when the window may close (it stays open until its owner deletes it). */
    std::function<void()> onClosed;

    /** The largest content size that a display of that user area shows whole. */
    static juce::Rectangle<int> getContentSizeFor (juce::Rectangle<int> userArea);

    static constexpr int defaultWidth = 1200, defaultHeight = 800;

    void closeButtonPressed() override;

private:
    NetworkEditor* editor = nullptr;

    JUCE_DECLARE_NON_COPYABLE (NetworkEditorWindow)
};

} // namespace quillmere::network
