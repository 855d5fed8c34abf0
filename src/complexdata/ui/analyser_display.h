#pragma once

#include "complexdata/ui/ComplexDataEditorComponent.h"
#include "complexdata/ui/ComponentWithDefinedSize.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vantra::analyse::ui
{

/** The base of the analyser displays: at every event of the ring it shows, it copies the ring
    (through the ring's property object, which may transform the copy) and repaints; it wants
    one fixed size.

    Each display's drawing is a static function of its class, which the analyser effect's
    displays (src/modules/effects/ui) share.

    Colours: backgroundColourId (transparent), fillColourId (white at 0x0d) and lineColourId
    (white at 0xe6); any other id reads transparent unless set.
*/
class analyser_display : public kobu::ComplexDataEditorComponent,
                         public kobu::ComponentWithDefinedSize
{
public:
    enum ColourIds { backgroundColourId = 12, fillColourId = 13, lineColourId = 14 };

    analyser_display (int fixedWidth, int fixedHeight);
    ~analyser_display() override;

    juce::Rectangle<int> getFixedBounds() const override   { return { 0, 0, width, height }; }

    /** The last copy of the ring (empty before the first event, or without a ring). */
    const juce::AudioSampleBuffer& getShownValues() const noexcept { return shownValues; }

    /** Copies the ring now (as an event would). */
    void refreshNow()                                       { refreshContent(); repaint(); }

    /** The colours of an analyser drawing: the background, the fill (the grid takes a fifth
        of its alpha) and the line.
    */
    struct Colours
    {
        juce::Colour background, fill, line;
    };

    /** The display's three colours (backgroundColourId, fillColourId, lineColourId). */
    Colours getColours() const;

    /** Fills the area with the background colour (the first step of every drawing). */
    static void drawBackground (juce::Graphics& g, juce::Rectangle<int> area, const Colours& colours);

    /** The parts of an analyser drawing, which a look-and-feel may replace. Every display of
        this family (and the analyser effect's displays) draws through the methods that
        getFor() answers: its look-and-feel when that implements them, else these defaults.
        Each call brings the display and the colours it draws with.
    */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        /** Fills the area with the background colour. */
        virtual void drawAnalyserBackground (juce::Graphics& g, juce::Component& display, juce::Rectangle<float> area,
                                             const Colours& colours);

        /** The values: the path filled with the fill colour (an open one as if closed, so
            that an oscilloscope's waveform fills the area between it and its centre line); no
            line around it, and nothing for an empty path or clip region.
        */
        virtual void drawAnalyserPath (juce::Graphics& g, juce::Component& display, const juce::Path& p,
                                       const Colours& colours);

        /** The goniometer's dots in the fill colour made opaque; older generations (history
            index 1 ... 5) fade (alpha 0.5, 0.3, 0.2, 0.1, 0.05).
        */
        virtual void drawGonioMeterDots (juce::Graphics& g, juce::Component& display, const juce::RectangleList<float>& dots,
                                         int historyIndex, const Colours& colours);

        /** The grid lines, 1 pixel wide in the line colour. */
        virtual void drawAnalyserGrid (juce::Graphics& g, juce::Component& display, const juce::Path& grid,
                                       const Colours& colours);

        /** The methods that a display draws with: its look-and-feel's when it implements
            them, else the defaults (also for no display).
        */
        static LookAndFeelMethods& getFor (juce::Component* display);
    };

protected:
    void refreshContent() override;

    juce::AudioSampleBuffer shownValues;

private:
    const int width, height;

    JUCE_DECLARE_NON_COPYABLE (analyser_display)
};

} // namespace vantra::analyse::ui
