#pragma once

#include "complexdata/ui/RingBufferComponentBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace kobu
{

/** Shows an AHDSR display buffer (one channel of nine display values, see
    vantra::envelope::pimpl::ahdsr_base::AhdsrRingBufferProperties): the envelope outline and,
    while the stage position names attack (0), hold (1), decay (2) or release (3 and 5), the
    area of that section highlighted with a ball where the position's fraction of the area's
    width meets the outline.

    It re-reads the ring at every content event and rebuilds its paths only when one of the
    values 0 ... 6 changed (or its size did); a display-index event moves the position.
    Message thread. No fixed size; buffered to an image.
*/
class AhdsrGraph : public RingBufferComponentBase,
                   public juce::Component
{
public:
    /** The graph's own colours. Only lineColourId has a default (0x4cd3d3d3); the others are
        read in the flat design, whose owner sets them.
    */
    enum ColourIds
    {
        backgroundColourId = 0,   ///< the background in the flat design
        fillColourId = 1,         ///< under the outline in the flat design
        lineColourId = 2,         ///< the outline and the ball
        frameColourId = 3         ///< the frame in the flat design
    };

    /** The parts of the graph's drawing, which a look-and-feel may replace: the paint asks
        the editor look-and-feel, then its component look-and-feel, for them (else these
        defaults) and calls the background, the outline of the whole envelope, and, while a
        section is highlighted, that section's area and the ball at the position.
    */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        /** Fills the bounds with the ring-buffer background (bgColour of the ring displays,
            transparent).
        */
        virtual void drawAhdsrBackground (juce::Graphics& g, AhdsrGraph& graph);

        /** The whole outline (not active): in the flat design the background, the fill
            under the outline, the outline and a frame in the graph's four colours; else the
            shared curve look, the outline in the line colour and a faint frame. A
            highlighted area (active): filled in white at alpha 0x1a.
        */
        virtual void drawAhdsrPath (juce::Graphics& g, AhdsrGraph& graph, const juce::Path& p, bool isActive);

        /** A 6 x 6 rounded square in the opaque line colour, centred on the position. */
        virtual void drawAhdsrBall (juce::Graphics& g, AhdsrGraph& graph, juce::Point<float> p);
    };

    AhdsrGraph();
    ~AhdsrGraph() override;

    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override;

    /** Reads the ring and rebuilds the paths when the shape changed; repaints, unless no
        ring of the nine values is connected.
    */
    void refresh() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The stage position last received (-1 at first and while idle). */
    float getPosition() const noexcept                     { return ballPos; }

    /** The section that the position highlights (0 attack, 1 hold, 2 decay, 3 release), or
        -1 for none; chosen by the position truncated toward zero.
    */
    int getHighlightedSection() const noexcept;

    /** Where the ball is drawn for the current position, or nothing when no section is
        highlighted or the vertical line at the position meets no outline above h - 4.
    */
    std::optional<juce::Point<float>> getBallPosition() const;

    /** The open outline of the whole envelope. */
    const juce::Path& getEnvelopePath() const noexcept     { return fullPath; }

    /** The closed area under the outline of a section (0 attack, 1 hold, 2 decay with the
        sustain, 3 release).
    */
    const juce::Path& getSectionPath (int i) const noexcept { return sections[juce::jlimit (0, 3, i)]; }

    /** How often the paths were rebuilt. */
    int getNumRebuilds() const noexcept                    { return numRebuilds; }

    /** The look of a graph that fills a panel of its own: drawn in its four colours. */
    void setUseFlatDesign (bool shouldUseFlatDesign)       { useFlatDesign = shouldUseFlatDesign; repaint(); }
    bool isUsingFlatDesign() const noexcept                { return useFlatDesign; }

private:
    /** False when no ring of the nine values is connected (nothing is read then). */
    bool readRing();
    void rebuildPaths();

    float values[9] {};
    float lastState[7] {};
    bool hasValues = false;
    float ballPos = -1.0f;
    juce::Path fullPath;
    juce::Path sections[4];
    int numRebuilds = 0;
    bool useFlatDesign = false;
    LookAndFeelMethods defaultMethods;

    JUCE_DECLARE_NON_COPYABLE (AhdsrGraph)
};

} // namespace kobu
