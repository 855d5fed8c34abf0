#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "complexdata/ui/RingBufferComponentBase.h"

#include "core/modulation/WaveformBroadcaster.h"

namespace kobu
{

class Processor;

/** Draws one table of a module's wave (an LFO's cycle, an oscillator's shape) as a filled
    path across its width, from +1 one pixel below the top to -1 one pixel above the bottom.

    The component registers with the module's WaveformBroadcaster and is redrawn by it after
    every change (at most every 30 ms). The path has one point per pixel column, whatever the
    table's length, interpolated linearly between table points unless the broadcaster asks for
    the lower point; the broadcaster's value mapper and the table's gain apply to every value.
    A module that is no broadcaster, or a table of no values, leaves only the background.

    Colours: backgroundColourId (12, transparent), pathColourId (13, 0x80ffffff) and
    secondPathColourId (14, white), the ring displays' colour ids. It draws through the ring
    displays' LookAndFeelMethods (a script's look-and-feel implements them): the background,
    then the path. Shown a display buffer, the component draws the buffer's first channel at
    gain 1. The component is buffered as an image and repainted only when its path is rebuilt.
    Message thread.
*/
class WaveformComponent : public juce::Component,
                          public RingBufferComponentBase,
                          public WaveformBroadcaster::DisplayListener
{
public:
    using Broadcaster = WaveformBroadcaster;
    class Panel;

    enum ColourIds
    {
        backgroundColourId = bgColour,
        pathColourId = itemColour1,
        secondPathColourId = itemColour2
    };

    /** The module may be null, or publish no wave; a table index of -1 shows table 0. */
    WaveformComponent (Processor* module, int tableIndex);

    /** The same for a broadcaster that is no module (or null). */
    WaveformComponent (WaveformBroadcaster* source, int tableIndex);
    ~WaveformComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Builds the path again from the current table and repaints. */
    void refreshPath();

    /** The component's own colours 12, 13 and 14. */
    juce::Colour getColourForAnalyserBase (int colourId) const override;

    /** Takes the first channel of the display buffer shown (if any) as the table. A component
        made without a broadcaster takes the one that the ring shows.
    */
    void refresh() override;

    int getWaveIndex() const override                       { return waveIndex; }
    void setWaveData (const float* values, int numValues, float gain) override;

    const juce::Path& getWaveformPath() const noexcept      { return waveformPath; }

    /** Makes this component the display of rings that show a broadcaster, so that a panel or
        tile that shows such a ring (an LFO's display buffer) shows its wave.
    */
    static void registerAsRingDisplay();
    WaveformBroadcaster* getBroadcaster() const noexcept    { return sourceBroadcaster.get(); }

private:
    const int waveIndex;
    juce::Path waveformPath;

    const float* waveData = nullptr;
    int waveLength = 0;
    float waveGain = 1.0f;

    juce::WeakReference<WaveformBroadcaster> sourceBroadcaster;

    JUCE_DECLARE_NON_COPYABLE (WaveformComponent)
};

} // namespace kobu
