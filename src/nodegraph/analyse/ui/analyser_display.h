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

    Colours: backgroundColourId (0xff333333), fillColourId (white at 0xb2) and lineColourId
    (white); any other id reads transparent unless set.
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

protected:
    void refreshContent() override;

    juce::AudioSampleBuffer shownValues;

private:
    const int width, height;

    JUCE_DECLARE_NON_COPYABLE (analyser_display)
};

} // namespace vantra::analyse::ui
