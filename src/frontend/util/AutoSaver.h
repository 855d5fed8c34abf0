#pragma once

#include <juce_events/juce_events.h>

namespace kobu
{

class MainController;

/**
    The main controller's periodic saver of module states.

    The plug-in builds it with its main controller and never starts it: saving module states
    in the background belongs to the development tools. Its list of entries stays empty and
    its tick does nothing.
*/
class AutoSaver : private juce::Timer
{
public:
    explicit AutoSaver (MainController* mc) : mainController (mc) {}
    ~AutoSaver() override                                   { stopTimer(); }

    /** The entries to save (empty in the plug-in). */
    const juce::StringArray& getEntries() const noexcept    { return entries; }

    MainController* getMainController() const noexcept      { return mainController; }

private:
    void timerCallback() override                           {}

    juce::StringArray entries;
    MainController* const mainController;

    JUCE_DECLARE_NON_COPYABLE (AutoSaver)
};

} // namespace kobu
