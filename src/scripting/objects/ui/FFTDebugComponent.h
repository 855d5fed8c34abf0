#pragma once

#include "scripting/api/ComponentForDebugInformation.h"
#include "scripting/objects/ScriptFFT.h"
#include "update/PooledUIUpdater.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::ScriptingObjects
{

/** The debugger window of a script FFT ("FFT Display"): the spectrogram of its last input
    over the whole window, or, with the inverse transform on, the input above and the output
    below, each in half the height. With the spectrogram off it says so. Repaints on every
    tick of the pooled updater.

    The window watches the FFT through its script processor's debug information: after a
    recompile it finds the FFT of the same expression again, and while there is none it
    paints nothing. It paints under the debug-information lock of that processor; a paint
    that finds the lock taken (a compile replaces the entries) is left out, the next tick
    paints again.

    Message thread only.
*/
class ScriptFFT::FFTDebugComponent : public juce::Component,
                                     public ComponentForDebugInformation,
                                     public PooledUIUpdater::SimpleTimer
{
public:
    FFTDebugComponent (ScriptFFT& fft, PooledUIUpdater* updater);
    ~FFTDebugComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override                      { repaint(); }

private:
    juce::ResizableCornerComponent resizer { this, nullptr };

    JUCE_DECLARE_NON_COPYABLE (FFTDebugComponent)
};

} // namespace kobu::ScriptingObjects
