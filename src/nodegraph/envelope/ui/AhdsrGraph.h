#pragma once

#include "complexdata/ui/ComplexDataEditorComponent.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu
{

/** Shows an AHDSR display buffer (one channel of nine display values, see
    vantra::envelope::pimpl::ahdsr_base::AhdsrRingBufferProperties): the envelope shape and,
    while the stage position names attack (0), hold (1), decay (2) or release (3 and 5), that
    section highlighted with a mark at the position's fraction.

    It re-reads the ring at every content event and rebuilds its paths only when one of the
    values 0 ... 6 changed (or its size did); a display-index event moves the position.
    Message thread. No fixed size.
*/
class AhdsrGraph : public ComplexDataEditorComponent
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x1a00a01,
        lineColourId,
        fillColourId,
        highlightColourId
    };

    /** The parts of the graph's drawing, which a look-and-feel may replace: the paint asks
        its look-and-feel for them (else these defaults) and calls the background, the path
        of the whole envelope, and, while a section is highlighted, that section's path and
        the ball at the position.
    */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        /** The background colour over the graph, and in the panel style a frame. */
        virtual void drawAhdsrBackground (juce::Graphics& g, AhdsrGraph& graph);

        /** The whole envelope (not active): filled below in the fill colour, stroked in the
            line colour; a highlighted section (active): stroked 2 pixels in the highlight
            colour.
        */
        virtual void drawAhdsrPathSection (juce::Graphics& g, AhdsrGraph& graph, const juce::Path& p, bool isActive);

        /** A dot of 6 pixels in the highlight colour at the position on the section. */
        virtual void drawAhdsrBallPosition (juce::Graphics& g, AhdsrGraph& graph, juce::Point<float> p);
    };

    AhdsrGraph();
    ~AhdsrGraph() override;

    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The stage position last received (-1 idle). */
    float getPosition() const noexcept                     { return position; }

    /** The section that the position highlights (0 attack, 1 hold, 2 decay, 3 release), or
        -1 for none.
    */
    int getHighlightedSection() const noexcept;

    const juce::Path& getEnvelopePath() const noexcept     { return envelopePath; }
    const juce::Path& getSectionPath (int i) const noexcept { return sections[juce::jlimit (0, 3, i)]; }

    /** How often the paths were rebuilt. */
    int getNumRebuilds() const noexcept                    { return numRebuilds; }

    /** The look of a graph that fills a panel of its own: a frame in the line colour around
        the area.
    */
    void setUsePanelStyle (bool shouldUsePanelStyle)       { panelStyle = shouldUsePanelStyle; repaint(); }
    bool isUsingPanelStyle() const noexcept                { return panelStyle; }

protected:
    void refreshContent() override;

private:
    void rebuildPaths();
    LookAndFeelMethods& getMethods();

    juce::AudioSampleBuffer shown;
    float values[9] {};
    bool hasValues = false;
    float position = -1.0f;
    juce::Path envelopePath;
    juce::Path sections[4];
    int numRebuilds = 0;
    bool panelStyle = false;
    LookAndFeelMethods defaultMethods;

    JUCE_DECLARE_NON_COPYABLE (AhdsrGraph)
};

} // namespace kobu
