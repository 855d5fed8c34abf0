#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/tiles/FloatingTileContent.h"

namespace kobu
{

class MainController;

/** The panel "PerformanceLabel": one line with the engine's load, refreshed five times a
    second, for example "CPU: 3%, RAM: 1.5MB , Voices: 0" (the audio callback's CPU usage, the
    memory of the samples of the project and every loaded expansion, the voices playing in the
    whole module tree). The text takes "textColour" and the panel's font; "bgColour" fills the
    panel (transparent by default).

    Reads figures that other threads write without locking them: a value that changes during a
    refresh only changes that refresh's text. Message thread only.
*/
class PerformanceLabelPanel : public juce::Component,
                              public juce::Timer,
                              public FloatingTileContent
{
public:
    explicit PerformanceLabelPanel (FloatingTile* parentTile);
    ~PerformanceLabelPanel() override;

    static juce::Identifier getPanelId();

    /** The text for the figures, with the megabytes to one decimal place. */
    static juce::String createStatisticsText (float cpuUsage, juce::uint64 sampleBytes, int numVoices);

    /** The bytes held by the samples of the project and of every loaded expansion. */
    static juce::uint64 getSampleMemory (MainController& mc);

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Identifier getTypeId() const override                     { return getPanelId(); }
    bool wantsTitleBar() const override                             { return false; }

    /** Refreshes the text. */
    void timerCallback() override;

    /** The base properties, then the text's colour and font. */
    void fromDynamicObject (const juce::var& object) override;

    juce::Label& getLabel() noexcept                                { return *statisticsLabel; }

    static constexpr int refreshIntervalMs = 200;

private:
    std::unique_ptr<juce::Label> statisticsLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceLabelPanel)
};

} // namespace kobu
