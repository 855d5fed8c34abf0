#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

class DebugLogger;

/** The strip at the bottom of the interface that tells that the debug logger records.

    Its timer follows the logger: the strip is visible exactly while the logger is active
    (enabled, with fewer than 200 written errors) and shows the number of recorded warnings.
*/
class DebugLoggerComponent : public juce::Component,
                             public juce::Timer
{
public:
    explicit DebugLoggerComponent (DebugLogger& loggerToShow);
    ~DebugLoggerComponent() override;

    /** Shows or hides the strip for the logger's state. */
    void timerCallback() override;

    void paint (juce::Graphics& g) override;

private:
    DebugLogger& logger;
    int lastWarningLevel = -1;

    JUCE_DECLARE_NON_COPYABLE (DebugLoggerComponent)
};

} // namespace kobu
