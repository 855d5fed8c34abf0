#pragma once

#include "complexdata/ui/MultiChannelAudioBufferDisplay.h"
#include "scripting/components/ScriptAudioWaveform.h"
#include "scripting/components/ui/ScriptCreatedComponentWrapper.h"

namespace kobu::ScriptCreatedComponentWrappers
{

//==============================================================================
/**
    Shows a script audio waveform as a MultiChannelAudioBufferDisplay of the audio file that
    the component shows: the whole file with its current range as a draggable area and the
    playback position as a ruler.

    A drag of the range sets the file's range; the file's listeners (data references with a
    content callback, the modules that play it) hear it. The wrapper hands the display a new
    file when the component's source changes ("processorId", "sampleIndex", referToData())
    and follows the settings: "enabled" enables the range area, "enableRange" lets its edges
    take the mouse, "opaque", "showLines", "showFileName", "loadWithLeftClick", "tooltip"
    and the colours ("bgColour" the background, "itemColour" the waveform's fill,
    "itemColour2" its outline, "textColour" the file name).
*/
class AudioWaveformWrapper : public ScriptCreatedComponentWrapper
{
public:
    using ScriptAudioWaveform = ScriptingApi::Content::ScriptAudioWaveform;

    AudioWaveformWrapper (ScriptContentComponent& content, int componentIndex);
    ~AudioWaveformWrapper() override;

    void updateWidget() override                            {}
    void updateWidgetProperty (int propertyIndex, const juce::var& newValue) override;

    MultiChannelAudioBufferDisplay* getDisplay() const noexcept { return getWidgetAs<MultiChannelAudioBufferDisplay>(); }

private:
    ScriptAudioWaveform* getScriptWaveform() const noexcept { return dynamic_cast<ScriptAudioWaveform*> (getScriptComponent()); }

    JUCE_DECLARE_NON_COPYABLE (AudioWaveformWrapper)
};

} // namespace kobu::ScriptCreatedComponentWrappers
