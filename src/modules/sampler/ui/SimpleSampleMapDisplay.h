#pragma once

#include "complexdata/ui/ComplexDataEditorComponent.h"

namespace kobu
{

class MultiChannelAudioBuffer;

/**
    Shows the items of a multi-sample buffer as rounded rectangles on a 128 x 128 grid of keys
    (growing to the right) and velocities (growing upwards), inside a dark frame.

    The drawing area is the component less 3 pixels on every side; each item is inset by one
    pixel. The display follows the buffer's events (a moved play position excepted) and
    redraws on the message thread. A double click unloads the buffer's set.
*/
class SimpleSampleMapDisplay : public ComplexDataEditorComponent
{
public:
    SimpleSampleMapDisplay();
    ~SimpleSampleMapDisplay() override;

    /** Rebuilds on content events only: a play position moving is not drawn here. */
    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    /** The area the items are laid out in. */
    juce::Rectangle<float> getArea() const noexcept         { return area; }

    /** The outline of the items as last built. */
    const juce::Path& getEntryPath() const noexcept         { return entryPath; }

    /** How often the item outline was built. */
    int getNumRebuilds() const noexcept                     { return numRebuilds; }

    /** The rectangle of an item of the key range [keyStart, keyEnd) and velocity range
        [velocityStart, velocityEnd) in an area (empty sizes are kept at 0).
    */
    static juce::Rectangle<float> getItemBounds (juce::Rectangle<float> area, juce::Range<int> keyRange, juce::Range<int> velocityRange);

private:
    void refreshContent() override;

    juce::Rectangle<float> area;
    juce::Path entryPath;
    int numRebuilds = 0;

    JUCE_DECLARE_NON_COPYABLE (SimpleSampleMapDisplay)
};

} // namespace kobu
