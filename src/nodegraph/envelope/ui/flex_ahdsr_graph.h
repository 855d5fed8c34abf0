#pragma once

#include "nodegraph/data/FlexAhdsrBase.h"
#include "complexdata/ui/ComplexDataEditorComponent.h"

#include <array>

namespace vantra::envelope::ui
{

/** The graph of a flexible AHDSR display buffer: the envelope drawn from the ten display
    values the buffer's property object fills in (attack, hold, decay, sustain, release with
    their levels and curves), the playback position of the envelope's display events, and
    drags that come back to the envelope as parameter values (setParameterFromDisplay() of the
    buffer's writer).

    Each timed segment is 0.25 x (ms / 30000)^0.2 of the width wide; the sustain takes what is
    left. A press within curvePointTolerance pixels of a curved segment's middle point (the
    nearest one) drags its curve (the value plus -dy / height, reversed for the attack); any
    other press drags the segment's time horizontally (in the fifth-root scale, dx x 0.8 x 5 /
    width) and its level vertically (attack and hold: "AttackLevel", decay and sustain:
    "Sustain"), the corner that its handle marks (getDragPoint()). With the
    one-dimension drag on, a press drags either the time (dx x 0.8 / width: decay, release,
    and attack and hold below the top fifth of their height) or the level (sustain, and the
    top fifth of attack and hold). Message thread.
*/
class flex_ahdsr_graph : public kobu::ComplexDataEditorComponent
{
public:
    enum Segment { None = 0, Attack, Hold, Decay, Sustain, Release };

    /** The colours a panel may give the graph (its own are used while they are not set). */
    enum ColourIds
    {
        backgroundColourId = 12,
        fillColourId = 13,
        lineColourId = 14
    };

    /** The catch radius of a curve point in pixels, until one is set. */
    static constexpr float defaultCurvePointTolerance = 20.0f;

    /** The parts of the graph's drawing, which a look-and-feel may replace: the paint asks
        its look-and-feel for them (else these defaults), in this order: the background, each
        segment of some width (Attack ... Release), the position mark while a segment runs,
        the whole envelope, the three curve points, the corner handles (while the graph drags
        time and level at once), and the text of the hovered segment. States are Segment
        values, as getStage() counts them.

        The hovered element is a curve point while the mouse is within the curve-point
        tolerance of one (getHoverCurvePoint()), else the corner handle of the hovered
        segment; "down" is whether the mouse button is down on the graph (from its
        mouseDown() to its mouseUp()).
    */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        /** The background colour (0xff1d1d1d until one is set) over the graph. */
        virtual void drawFlexAhdsrBackground (juce::Graphics& g, flex_ahdsr_graph& graph);

        /** One segment's curve; the running segment (active) gets its column in the fill
            colour. Nothing else is drawn for a segment.
        */
        virtual void drawFlexAhdsrSegment (juce::Graphics& g, flex_ahdsr_graph& graph, int state, const juce::Path& segment,
                                           bool isHover, bool isActive);

        /** The whole envelope stroked 1.5 pixels in the line colour. */
        virtual void drawFlexAhdsrFullPath (juce::Graphics& g, flex_ahdsr_graph& graph, const juce::Path& fullPath);

        /** A corner handle (getDragPoint()): the outline of a square of 10 pixels when
            hovered, 7 otherwise, one less while the mouse is down, in the line colour.
        */
        virtual void drawFlexAhdsrDragPoint (juce::Graphics& g, flex_ahdsr_graph& graph, int state, juce::Point<float> point,
                                             bool isHover, bool isDown);

        /** A curve point (attack, decay, release): a filled circle of 10 pixels when hovered,
            7 otherwise, one less while the mouse is down, in the line colour.
        */
        virtual void drawFlexAhdsrCurvePoint (juce::Graphics& g, flex_ahdsr_graph& graph, int state, juce::Point<float> point,
                                              bool isHover, bool isDown);

        /** The mark of the position on the running segment: a dot of 6 pixels in the line colour. */
        virtual void drawFlexAhdsrPosition (juce::Graphics& g, flex_ahdsr_graph& graph, int state, juce::Point<float> pointOnPath);

        /** The text of the hovered segment (getHoverText(); empty while none is hovered):
            12 pixels high in the line colour at the graph's top left.
        */
        virtual void drawFlexAhdsrText (juce::Graphics& g, flex_ahdsr_graph& graph, const juce::String& text);

        /** The side of a curve point or corner handle: 10 pixels hovered, else 7, one less
            while the mouse is down.
        */
        static float getHandleSize (bool isHover, bool isDown) noexcept
        {
            return (isHover ? 10.0f : 7.0f) - (isDown ? 1.0f : 0.0f);
        }
    };

    flex_ahdsr_graph();
    ~flex_ahdsr_graph() override;

    void onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType type, juce::var value) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    /** The segment under the mouse (None while it is outside). */
    Segment getHoverSegment() const noexcept                { return hoverSegment; }

    /** The curve of one segment from its start to its end (empty for None). */
    juce::Path getSegmentPath (Segment s) const;

    /** The column of one segment over the graph's height (empty for None). */
    juce::Rectangle<float> getSegmentArea (Segment s) const noexcept;

    /** The level of the attack's peak and of the sustain, as values 0 ... 1. */
    float getPeakLevel() const noexcept;
    float getSustainLevel() const noexcept;

    /** The y of a level 0 ... 1 in the graph. */
    float getLevelY (float level) const noexcept                { return levelToY (level); }

    /** The hovered segment's parameter and its value ("Attack: 120 ms", "Sustain: 50%");
        empty while no segment is hovered.
    */
    juce::String getHoverText() const;

    /** The colour of the id, or the graph's own when none is set. */
    juce::Colour getGraphColour (int colourId) const;

    /** The ten values the graph draws (as last read). */
    const std::array<float, kobu::flex_ahdsr_base::numDisplayValues>& getValues() const noexcept { return values; }

    /** The segment under an x position. */
    Segment getSegmentAt (float x) const noexcept;

    /** The point in the middle of a curved segment (attack, decay, release) on the curve. */
    juce::Point<float> getCurvePoint (Segment s) const noexcept;

    /** The curved segment whose curve point lies within the curve-point tolerance of a
        position (the nearest one), or None.
    */
    Segment getCurvePointAt (juce::Point<float> position) const noexcept;

    /** The curve point under the mouse (getCurvePointAt() of its last position), or None. */
    Segment getHoverCurvePoint() const noexcept             { return hoverCurvePoint; }

    /** The corner that a drag of time and level moves: the end of the attack and of the hold
        at the peak, the end of the decay at the sustain level, the end of the release at the
        bottom; none (0, 0) for the sustain and for None.
    */
    juce::Point<float> getDragPoint (Segment s) const noexcept;

    /** Whether the corner handles are shown: while drags move time and level at once. */
    bool showsDragPoints() const noexcept                   { return ! oneDimensionDrag; }

    /** The stage and fraction of the last display position. */
    int getStage() const noexcept                           { return stage; }
    float getStageFraction() const noexcept                 { return fraction; }

    const juce::Path& getEnvelopePath() const noexcept      { return envelopePath; }

    /** The catch radius of the curve points, in pixels (20 until set). */
    void setCurvePointTolerance (float newTolerance) noexcept { curvePointTolerance = newTolerance; }
    float getCurvePointTolerance() const noexcept           { return curvePointTolerance; }

    /** Drags change either a segment's time or its level, not both (off until set). */
    void setUseOneDimensionDrag (bool shouldUseOneDimension) noexcept { oneDimensionDrag = shouldUseOneDimension; }
    bool isUsingOneDimensionDrag() const noexcept           { return oneDimensionDrag; }

protected:
    void refreshContent() override;

private:
    /** The x where each segment starts, and the right end. */
    struct Layout { float x[6] {}; };

    static float timeToPosition (float ms) noexcept;
    static float positionToTime (float t) noexcept;
    float levelToY (float level) const noexcept;
    Layout getLayout() const noexcept;
    float curveY (Segment s, float x01) const noexcept;
    void rebuildPath();
    void send (int parameter, double value);
    LookAndFeelMethods& getMethods();
    Segment getTimeAndLevelSegmentAt (juce::Point<float> position) const noexcept;
    void setHover (Segment segment, Segment curvePoint, Segment dragPoint);

    std::array<float, kobu::flex_ahdsr_base::numDisplayValues> values {};
    juce::Path envelopePath;
    int stage = 0;
    float fraction = 0.0f;

    Segment dragSegment = None;
    bool draggingCurve = false;
    bool draggingTime = true, draggingLevel = true;
    float curvePointTolerance = defaultCurvePointTolerance;
    bool oneDimensionDrag = false;
    Segment hoverSegment = None;
    Segment hoverCurvePoint = None, hoverDragPoint = None;
    bool buttonDown = false;    // between this graph's mouseDown() and mouseUp()
    LookAndFeelMethods defaultMethods;
    float dragStartCurve = 0.0f, dragStartTime = 0.0f, dragStartLevel = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (flex_ahdsr_graph)
};

} // namespace vantra::envelope::ui
