#pragma once

#include "multipage/State.h"
#include "ui/widgets/ScrollbarFader.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace kobu::multipage
{

/** Shows a dialog state's event log as read-only text, one line per message; a Clear message
    empties it. The console listens to the state's broadcaster from its construction to its
    destruction and starts with the broadcaster's last message.
*/
class EventConsole : public juce::Component
{
public:
    /** The read-only editor of the console, with fading scroll bars and a "Clear console" item. */
    class ConsoleEditor : public juce::CodeEditorComponent
    {
    public:
        explicit ConsoleEditor (juce::CodeDocument& d);
        ~ConsoleEditor() override;

        void addPopupMenuItems (juce::PopupMenu& menu, const juce::MouseEvent* e) override;
        void performPopupMenuAction (int menuItemID) override;

        static constexpr int clearCommand = 90001;

    private:
        juce::ScrollBar* getVerticalScrollBar() const;

        ScrollbarFader fader;
    };

    explicit EventConsole (State& state);
    ~EventConsole() override;

    static void onMessage (EventConsole& console, MessageType type, const juce::String& text);

    void resized() override;

    State& state;
    juce::CodeDocument document;
    ConsoleEditor editor;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (EventConsole)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EventConsole)
};

} // namespace kobu::multipage
