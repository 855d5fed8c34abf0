#pragma once

#include "scripting/objects/ScriptFFT.h"
#include "update/PooledUIUpdater.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::ScriptingObjects
{

/** The debugger window of a script FFT ("FFT Display"): the spectrogram of its last input
    over the whole window, or, with the inverse transform on, the input above and the output
    below, each in half the height. With the spectrogram off it says so. Repaints on every
    tick of the pooled updater; once the FFT is gone it paints nothing.

    Message thread only.
*/
class ScriptFFT::FFTDebugComponent : public juce::Component,
                                     public PooledUIUpdater::SimpleTimer
{
public:
    FFTDebugComponent (ScriptFFT& fft, PooledUIUpdater* updater);
    ~FFTDebugComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override                      { repaint(); }

private:
    juce::WeakReference<DebugableObjectBase> object;
    juce::ResizableCornerComponent resizer { this, nullptr };

    JUCE_DECLARE_NON_COPYABLE (FFTDebugComponent)
};

} // namespace kobu::ScriptingObjects
