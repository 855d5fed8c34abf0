/*
 * Builds the window around an editor that it owns as its content and also reaches through a plain
 * pointer. Title changes and the confirmed close come back from that editor as callbacks. The
 * close button only passes the request on, so nothing here closes the window itself.
 */
#include "NetworkEditorWindow.h"

namespace quillmere::network
{

NetworkEditorWindow::NetworkEditorWindow (vantra::DspNetwork& network, NetworkEditor::SaveTarget target)
    : juce::DocumentWindow ("", juce::Colours::black, juce::DocumentWindow::closeButton, true)
{
    auto content = std::make_unique<NetworkEditor> (network, std::move (target));
    editor = content.get();

    editor->onTitleChanged = [this] { setName (editor->getTitle()); };
    editor->onCloseConfirmed = [this]
    {
        if (onClosed != nullptr)
            onClosed();
    };

    auto area = juce::Rectangle<int> (defaultWidth, defaultHeight);

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = getContentSizeFor (display->userArea);

    content->setSize (area.getWidth(), area.getHeight());
    setName (editor->getTitle());
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    // Resizes the window to fit the content, so the content gets its size before this and the
    // centring comes after.
    setContentOwned (content.release(), true);
    centreWithSize (getWidth(), getHeight());
}

NetworkEditorWindow::~NetworkEditorWindow()
{
    clearContentComponent();
}

juce::Rectangle<int> NetworkEditorWindow::getContentSizeFor (juce::Rectangle<int> userArea)
{
    // A user area of 1000 by 700 gives 920 by 620; a tiny one still gives 400 by 300.
    return { juce::jmin (defaultWidth, juce::jmax (400, userArea.getWidth() - 80)),
             juce::jmin (defaultHeight, juce::jmax (300, userArea.getHeight() - 80)) };
}

void NetworkEditorWindow::closeButtonPressed()
{
    editor->requestClose();
}

} // namespace quillmere::network
