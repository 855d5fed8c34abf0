#include "multipage/ui/EventConsole.h"

#include "identifiers/StaticTypefaces.h"

namespace kobu::multipage
{

EventConsole::ConsoleEditor::ConsoleEditor (juce::CodeDocument& d)
    : juce::CodeEditorComponent (d, nullptr)
{
    setFont (StaticTypefaces::getMonospaceFont (14.0f));
    setLineNumbersShown (false);
    setReadOnly (true);
    setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colour (0xff161616));
    setColour (juce::CodeEditorComponent::defaultTextColourId, juce::Colour (0xff999999));
    setColour (juce::CodeEditorComponent::highlightColourId, juce::Colour (0x4c000000));
    if (auto* bar = getVerticalScrollBar())
        fader.addScrollBarToFade (*bar);
}

EventConsole::ConsoleEditor::~ConsoleEditor()
{
    if (auto* bar = getVerticalScrollBar())
        bar->setLookAndFeel (nullptr);
}

juce::ScrollBar* EventConsole::ConsoleEditor::getVerticalScrollBar() const
{
    // The editor keeps its bars as children of its own.
    for (auto* c : getChildren())
        if (auto* bar = dynamic_cast<juce::ScrollBar*> (c); bar != nullptr && bar->isVertical())
            return bar;

    return nullptr;
}

void EventConsole::ConsoleEditor::addPopupMenuItems (juce::PopupMenu& menu, const juce::MouseEvent* e)
{
    menu.addItem (clearCommand, "Clear console");
    juce::CodeEditorComponent::addPopupMenuItems (menu, e);
}

void EventConsole::ConsoleEditor::performPopupMenuAction (int menuItemID)
{
    if (menuItemID == clearCommand)
        getDocument().replaceAllContent ({});
    else
        juce::CodeEditorComponent::performPopupMenuAction (menuItemID);
}

EventConsole::EventConsole (State& s)
    : state (s), editor (document)
{
    addAndMakeVisible (editor);
    state.eventBroadcaster.addListener (*this, onMessage, true);
    ++state.numEventConsoles;
}

EventConsole::~EventConsole()
{
    --state.numEventConsoles;
    state.eventBroadcaster.removeListener (*this);
}

void EventConsole::onMessage (EventConsole& console, MessageType type, const juce::String& text)
{
    if (type == MessageType::Clear)
    {
        console.document.replaceAllContent ({});
        return;
    }

    console.document.insertText (juce::CodeDocument::Position (console.document, console.document.getNumCharacters()), "\n" + text);
    console.editor.moveCaretToEnd (false);
}

void EventConsole::resized()
{
    editor.setBounds (getLocalBounds());
}

} // namespace kobu::multipage
