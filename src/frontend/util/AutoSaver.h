#pragma once

#include <juce_events/juce_events.h>

namespace kobu
{

class MainController;

/**
    The main controller's periodic saver of module states.

    The settings start and stop it ("EnableAutosave", "AutosaveInterval"); saving module states
    in the background belongs to the development tools, so in the plug-in its list of entries
    stays empty and its tick does nothing. Message thread.
*/
class AutoSaver : private juce::Timer
{
public:
    explicit AutoSaver (MainController* mc) : mainController (mc) {}
    ~AutoSaver() override                                   { stopTimer(); }

    /** Starts (or restarts) the tick with the interval; 0 or less stops it. */
    void setInterval (int intervalMilliseconds)
    {
        if (intervalMilliseconds > 0)
            startTimer (intervalMilliseconds);
        else
            stopTimer();
    }

    bool isRunning() const noexcept                         { return isTimerRunning(); }

    /** The interval of the running tick, 0 while it is stopped. */
    int getIntervalMilliseconds() const noexcept            { return isTimerRunning() ? getTimerInterval() : 0; }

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
