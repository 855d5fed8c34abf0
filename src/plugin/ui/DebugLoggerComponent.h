#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "frontend/controller/DebugLogger.h"

#include <functional>
#include <memory>

namespace kobu
{

/** The strip that the editor lays over its interface while the debug logger records.

    It shows the number of errors written so far and a warning-level selector ("Low", "Mid",
    "High"), flashes red for a moment when the logger has written new errors, and offers two
    buttons: "Open log folder" reveals the log folder, "Stop & show file" stops logging and
    reveals the log file. It hides itself when logging stops and shows itself when it starts.

    Its controls are drawn by the interface script's global look-and-feel when the main
    controller has one, otherwise by the framework's dialog look-and-feel.

    Revealing a file goes through getRevealFunction(), which tests replace.
*/
class DebugLoggerComponent : public juce::Component,
                             public DebugLogger::Listener,
                             public juce::Button::Listener,
                             public juce::ComboBox::Listener,
                             public juce::Timer
{
public:
    explicit DebugLoggerComponent (DebugLogger& loggerToShow);
    ~DebugLoggerComponent() override;

    //==============================================================================
    void loggingStarted() override                  { setVisible (true); }
    void loggingStopped() override                  { setVisible (false); }
    void errorsWritten() override;

    void timerCallback() override;
    void buttonClicked (juce::Button* b) override;
    void comboBoxChanged (juce::ComboBox* c) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    /** Shows a file or folder in the system's file browser (through the SystemOpener unless
        replaced).
    */
    static std::function<void (const juce::File&)>& getRevealFunction();

    bool isFlashing() const noexcept                { return flashing; }

    /** The look-and-feel of the buttons and the selector. */
    juce::LookAndFeel& getControlLookAndFeel() noexcept { return *laf; }

    juce::TextButton& getFolderButton() noexcept    { return *folderButton; }
    juce::TextButton& getStopButton() noexcept      { return *stopButton; }
    juce::ComboBox& getLevelSelector() noexcept     { return *levelSelector; }

private:
    DebugLogger& logger;
    bool flashing = false;

    std::unique_ptr<juce::LookAndFeel> laf;
    std::unique_ptr<juce::TextButton> folderButton;
    std::unique_ptr<juce::TextButton> stopButton;
    std::unique_ptr<juce::ComboBox> levelSelector;

    JUCE_DECLARE_NON_COPYABLE (DebugLoggerComponent)
};

} // namespace kobu
