#pragma once

#include "complexdata/ui/MultiChannelAudioBufferDisplay.h"
#include "core/modules/Processor.h"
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
    and the colours: any colour property (and "itemColour3", which is not shown) applies
    all four again, "bgColour" to the display's background, "itemColour" to the thumbnail's
    colour 1 (the waveform's outline), "itemColour2" to its colour 2 (the fill) and
    "textColour" to its colour 3, which the thumbnail's own drawing leaves to script looks.

    When "processorId" names a sampler as the wrapper is built, the widget is the sampler's
    sound display instead, made by the creator that the sampler's interface side installs
    (setSamplerDisplayCreator()): it shows one sound of the sampler, the sound at
    "sampleIndex", or with -1 the sound of the sampler's most recently started voice, and a
    drag of its range writes the sound's sample range. The kind of widget is chosen once; a
    later "processorId" of another kind changes nothing until the interface is rebuilt.

    A script look-and-feel draws the waveform: the component's own, else the interface's.
    A style-sheet look of the component's own also draws the edges of every range.
*/
class AudioWaveformWrapper : public ScriptCreatedComponentWrapper
{
public:
    using ScriptAudioWaveform = ScriptingApi::Content::ScriptAudioWaveform;

    /** Keeps a sampler's sound display in step with the sampler. */
    class SamplerListener
    {
    public:
        virtual ~SamplerListener() = default;

        /** -1 follows the sampler's played sounds; n shows the sampler's sound n (none when
            the sampler has no such sound).
        */
        virtual void setSoundIndex (int index) = 0;
    };

    /** A sampler's display and what keeps it in step; both null for a module that is none. */
    struct SamplerDisplay
    {
        std::unique_ptr<AudioDisplayComponent> display;
        std::unique_ptr<SamplerListener> listener;
    };

    using SamplerDisplayCreator = std::function<SamplerDisplay (Processor& sampler)>;

    /** Installed once by the sampler's interface side. Message thread. */
    static void setSamplerDisplayCreator (SamplerDisplayCreator creator);

    AudioWaveformWrapper (Holder& holder, int componentIndex);
    ~AudioWaveformWrapper() override;

    void updateWidget() override                            {}
    void updateWidgetProperty (int propertyIndex, const juce::var& newValue) override;

    /** The audio-file display, or null when the widget shows a sampler's sound. */
    MultiChannelAudioBufferDisplay* getDisplay() const noexcept { return getWidgetAs<MultiChannelAudioBufferDisplay>(); }

    /** The widget as an audio display of either kind. */
    AudioDisplayComponent* getAudioDisplay() const noexcept     { return getWidgetAs<AudioDisplayComponent>(); }

    /** What keeps a sampler display in step, or null. */
    SamplerListener* getSamplerListener() const noexcept        { return samplerListener.get(); }

private:
    void reconnectDisplay();

    /** The display's thumbnail (which draws the waveform, the ranges, the ruler and the texts)
        takes the component's script look-and-feel when it has the waveform's drawing methods,
        else the interface's global one when that has them.
    */
    void giveThumbnailTheScriptLook();

    /** Every range edge inside the display, at any depth, takes the component's style-sheet
        look-and-feel, when the component has one, instead of its area's own edge drawing.
    */
    void giveEdgesTheStyleSheetLook();

    /** The four colours from the component's properties, to where the class description says. */
    void applyColours();

    std::unique_ptr<SamplerListener> samplerListener;

    ScriptAudioWaveform* getScriptWaveform() const noexcept { return dynamic_cast<ScriptAudioWaveform*> (getScriptComponent()); }

    JUCE_DECLARE_NON_COPYABLE (AudioWaveformWrapper)
};

} // namespace kobu::ScriptCreatedComponentWrappers
