#pragma once

#include "complexdata/ui/RingBufferComponentBase.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/PanelWithProcessorConnection.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu
{

class Processor;

/** The component side of the analyser effect's displays (Goniometer, Oscilloscope,
    FFTDisplay), each of which joins it with the ring drawing of its kind: it knows the analyser
    module and repaints every 30 ms.

    The displays draw with the colours of getColourForAnalyserBase(): those of the nearest
    Panel above the display (bgColour, itemColour1, itemColour2), or, outside a panel, the
    display's own background (colour 12, transparent black) and grey items (0xff555555).

    Message thread. The display holds its module weakly, so deleting the module does not delete
    the display.
*/
class AudioAnalyserComponent : public juce::Component,
                               private juce::Timer
{
public:
    /** The colour ids that the drawing asks for. */
    enum ColourIds
    {
        bgColour = RingBufferComponentBase::bgColour,
        itemColour1 = RingBufferComponentBase::itemColour1,
        itemColour2 = RingBufferComponentBase::itemColour2
    };

    static constexpr int refreshIntervalMs = 30;

    explicit AudioAnalyserComponent (Processor* analyserModule);
    ~AudioAnalyserComponent() override;

    /** The panel's colour for 12, 13, 14 (transparent black for other ids); outside a panel
        0xff555555 for 13 and 14 and the component's own colour 12.
    */
    juce::Colour getColourForAnalyserBase (int colourId) const;

    /** The analyser module (null when it is gone). */
    Processor* getAnalyser() const noexcept                 { return analyser.get(); }

    //==============================================================================
    /** The floating-tile panel "AudioAnalyser": shows one of the three displays ("Goniometer",
        "Oscilloscope", "Spectral Analyser", indices 0 to 2) of an analyser module chosen by
        id, or the display-buffer editors of another module with display buffers. It is a
        panel with a module connection: a layout's "ProcessorId" and "Index" connect it, and
        it stores them. Its colours bgColour, itemColour1 and itemColour2 colour the displays;
        a fully opaque bgColour makes the display opaque. Inside a tile the panel looks
        modules up in the tile's main controller, else in the one it was made with.
    */
    class Panel : public PanelWithProcessorConnection
    {
    public:
        Panel (MainController* mc, FloatingTile* parentTile);
        ~Panel() override;

        /** "AudioAnalyser": the panel's type, for the content factory too. */
        static const juce::Identifier& getPanelTypeId();
        juce::Identifier getTypeId() const override             { return getPanelTypeId(); }
        juce::Identifier getProcessorTypeId() const override    { return getPanelTypeId(); }

        /** Registers the panel with the floating tile's content factory (message thread; later
            calls do nothing).
        */
        static void registerContentType();

        juce::String getTitle() const override                  { return "Analyser"; }
        bool hasSubIndex() const override                       { return true; }

        /** "Goniometer", "Oscilloscope", "Spectral Analyser". */
        void fillIndexList (juce::StringArray& indexList) override;

        /** The ids of every analyser effect of the module tree, depth first (a module before
            its children, children in order), collected under the iterator lock.
        */
        void fillModuleList (juce::StringArray& moduleList) override;

        /** The display of the index for the connected module (see createDisplay()). */
        juce::Component* createContentComponent (int index) override;

        /** The display of the index for the module: for an analyser 0 a Goniometer, 1 an
            Oscilloscope, 2 an FFTDisplay, on its ring; for another module with display
            buffers the editor of that display buffer; otherwise (and beyond the indices)
            none.
        */
        std::unique_ptr<juce::Component> createDisplay (Processor* module, int index) const;

        void paint (juce::Graphics& g) override;

        JUCE_DECLARE_NON_COPYABLE (Panel)
    };

private:
    void timerCallback() override                           { repaint(); }

    juce::WeakReference<Processor> analyser;

    JUCE_DECLARE_NON_COPYABLE (AudioAnalyserComponent)
};

} // namespace kobu
