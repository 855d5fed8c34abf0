/*
 * Shows a translucent strip while the logger is logging; the timer callback polls the logger and
 * caches the warning level, which paint() then reads.
 */
#include "frontend/ui/DebugLoggerComponent.h"

#include "frontend/controller/DebugLogger.h"
#include "identifiers/StaticTypefaces.h"

namespace kobu
{

DebugLoggerComponent::DebugLoggerComponent (DebugLogger& l)
    : logger (l)
{
    // Clicks go through to whatever lies beneath the strip.
    setInterceptsMouseClicks (false, false);
    setVisible (logger.isLogging());
}

DebugLoggerComponent::~DebugLoggerComponent()
{
    stopTimer();
}

void DebugLoggerComponent::timerCallback()
{
    const auto logging = logger.isLogging();

    if (logging != isVisible())
        setVisible (logging);

    const auto level = logger.getWarningLevel();

    // Repaints only on a change. The level is not cached while logging is off, so a change made
    // meanwhile is picked up afterwards.
    if (logging && level != lastWarningLevel)
    {
        lastWarningLevel = level;
        repaint();
    }
}

void DebugLoggerComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xcc222222));
    g.setColour (juce::Colours::white);
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));

    auto text = juce::String ("Debug Logger active");

    if (lastWarningLevel > 0)
        text << " - warning level " << lastWarningLevel;

    g.drawText (text, getLocalBounds().reduced (10, 0), juce::Justification::centredLeft, true);
}

} // namespace kobu
