#pragma once

#include "nodegraph/data/FlexAhdsrBase.h"
#include "complexdata/ui/RingBufferComponentBase.h"

#include <array>
#include <vector>

namespace vantra::envelope::ui
{

/** The graph of a flexible AHDSR display buffer: the envelope drawn from the ten display
    values the buffer's property object fills in (attack, hold, decay, sustain, release with
    their levels and curves), the playback position of the envelope's display events, and
    drags that come back to the envelope as parameter values (setParameterFromDisplay() of the
    buffer's writer).

    The graph lies 10 pixels inside the component (W = width - 20, H = height - 20). Each
    timed segment is 0.25 x (ms / 30000)^0.2 of W wide, the attack, hold and decay as high as
    the attack level; the sustain takes what is left of 0.66 of W. Six segment slots (0 none,
    1 attack ... 5 release) each have an area, a mouse area, a filled path, a curve handle
    (attack, decay and release areas of 12 pixels and more) and, while drags move time and
    level at once, a corner handle. The mouse hovering a slot chooses the drag: within
    curvePointTolerance of its curve handle the curve, else (one-dimension drag) the time or
    the level, or both at once. Message thread.
*/
class flex_ahdsr_graph : public kobu::RingBufferComponentBase,
                         public juce::Component
{
public:
    enum Segment { None = 0, Attack, Hold, Decay, Sustain, Release };

    /** What a drag changes. */
    enum DragMode { CurveDrag = 0, TimeDrag, LevelDrag, TimeAndLevelDrag, NoDrag };

    /** The graph's colours, set by the constructor (a panel may replace them). */
    enum ColourIds
    {
        backgroundColourId = 12,      ///< 0x99000000
        fillColourId = 13,            ///< the segment highlight and the position glow, 0x33ffffff
        lineColourId = 14,            ///< the outline and the handles, white
        textColourId = (int) 0xff123536u ///< the value text, white
    };

    /** The catch radius of a curve point in pixels, until one is set. */
    static constexpr float defaultCurvePointTolerance = 20.0f;

    /** The display names of the ten parameters, by index. */
    static const juce::StringArray& getParameterNames();

    /** The parts of the graph's drawing, which a look-and-feel may replace: the paint asks
        its component look-and-feel, then its editor look-and-feel, for them (else these
        defaults), in this order: the background, each segment path of some size, the
        position while a segment runs, the whole envelope, the curve handles, the corner
        handles, and the value text. States are segment slots.
    */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        /** The background colour over the component. */
        virtual void drawFlexAhdsrBackground (juce::Graphics& g, flex_ahdsr_graph& graph);

        /** A segment's area: a faint fill while hovered, and a stronger one for the running
            sustain.
        */
        virtual void drawFlexAhdsrSegment (juce::Graphics& g, flex_ahdsr_graph& graph, int state, const juce::Path& segment,
                                           bool isHover, bool isActive);

        /** The whole envelope stroked 2 pixels in the line colour. */
        virtual void drawFlexAhdsrFullPath (juce::Graphics& g, flex_ahdsr_graph& graph, const juce::Path& fullPath);

        /** A corner handle: the outline of a square (getHandleSize()) in the line colour. */
        virtual void drawFlexAhdsrDragPoint (juce::Graphics& g, flex_ahdsr_graph& graph, int state, juce::Point<float> point,
                                             bool isHover, bool isDown);

        /** A curve handle: a filled circle (getHandleSize()) in the line colour. */
        virtual void drawFlexAhdsrCurvePoint (juce::Graphics& g, flex_ahdsr_graph& graph, int state, juce::Point<float> point,
                                              bool isHover, bool isDown);

        /** The position: a glow in the fill colour that ends at it and reaches at most 80
            pixels back (not past the release's start while releasing); nothing while
            sustaining.
        */
        virtual void drawFlexAhdsrPosition (juce::Graphics& g, flex_ahdsr_graph& graph, int state, juce::Point<float> pointOnPath);

        /** The value text, bold 14 pixels high in the text colour, at the top right. */
        virtual void drawFlexAhdsrText (juce::Graphics& g, flex_ahdsr_graph& graph, const juce::String& text);

        /** The side of a curve or corner handle: 10 pixels hovered, else 7, one less while
            the mouse is down.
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

    /** The slot under the mouse: 0 outside every slot, 6 before the mouse first moved. */
    int getHoverIndex() const noexcept                      { return hoverIndex; }
    Segment getHoverSegment() const noexcept                { return hoverIndex >= Attack && hoverIndex <= Release ? (Segment) hoverIndex : None; }

    /** What a drag from the mouse's place would change. */
    DragMode getDragMode() const noexcept                   { return dragMode; }

    /** The curve handle under the mouse, or None. */
    Segment getHoverCurvePoint() const noexcept             { return dragMode == CurveDrag ? getHoverSegment() : None; }

    /** The filled area of a segment slot (empty for empty slots). */
    const juce::Path& getSegmentPath (Segment s) const noexcept { return segmentPaths[(size_t) juce::jlimit (0, 5, (int) s)]; }

    /** The pixel area of a segment slot. */
    juce::Rectangle<float> getSegmentArea (Segment s) const noexcept { return segmentAreas[(size_t) juce::jlimit (0, 5, (int) s)]; }

    /** The mouse area of a segment slot. */
    juce::Rectangle<float> getHitArea (Segment s) const noexcept { return hitAreas[(size_t) juce::jlimit (0, 5, (int) s)]; }

    /** The curve handle of a slot, (0, 0) for none. */
    juce::Point<float> getCurvePoint (Segment s) const noexcept { return curvePoints[(size_t) juce::jlimit (0, 5, (int) s)]; }

    /** The corner handle of a slot, (0, 0) for none (always while drags are one-dimensional). */
    juce::Point<float> getDragPoint (Segment s) const noexcept;

    /** The end of the sustain plateau. */
    juce::Point<float> getSustainPoint() const noexcept     { return sustainPoint; }

    /** The level of the attack's peak and of the sustain, as values 0 ... 1. */
    float getPeakLevel() const noexcept;
    float getSustainLevel() const noexcept;

    /** The y of a level 0 ... 1 in the graph. */
    float getLevelY (float level) const noexcept;

    /** The value text: the hovered parameter's display name, ": " and its value; empty
        while no parameter is hovered.
    */
    juce::String getHoverText() const;

    /** The colour of the id. */
    juce::Colour getGraphColour (int colourId) const        { return findColour (colourId); }

    /** The ten values the graph draws (as last read). */
    const std::array<float, kobu::flex_ahdsr_base::numDisplayValues>& getValues() const noexcept { return parameters; }

    /** Whether the corner handles are shown: while drags move time and level at once. */
    bool showsDragPoints() const noexcept                   { return ! useOneDimensionDrag; }

    /** The segment and the progress within it of the last display position. */
    int getStage() const noexcept                           { return currentState; }
    float getStageFraction() const noexcept                 { return statePosition; }

    const juce::Path& getEnvelopePath() const noexcept      { return fullPath; }

    /** The catch radius of the curve handles, in pixels (20 until set). */
    void setCurvePointTolerance (float newTolerance) noexcept { curvePointTolerance = newTolerance; }
    float getCurvePointTolerance() const noexcept           { return curvePointTolerance; }

    /** Drags change either a segment's time or its level, not both (off until set). */
    void setUseOneDimensionDrag (bool shouldUseOneDimension) { useOneDimensionDrag = shouldUseOneDimension; refresh(); }
    bool isUsingOneDimensionDrag() const noexcept           { return useOneDimensionDrag; }

    /** Lays the graph out again from the ring's values (when there are some) and repaints. */
    void refresh() override;

    /** Colours 12, 13 and 14 of the component. */
    juce::Colour getColourForAnalyserBase (int colourId) const override  { return getComponentColourOrBase (colourId); }

private:
    void layOut();
    static constexpr int numSlots = 6;

    kobu::flex_ahdsr_base* getEnvelope() const;
    void send (int parameter, double value);
    LookAndFeelMethods& getMethods();

    bool useOneDimensionDrag = false;
    float curvePointTolerance = defaultCurvePointTolerance;
    juce::Path fullPath;
    std::array<float, kobu::flex_ahdsr_base::numDisplayValues> parameters {};
    std::array<juce::Rectangle<float>, numSlots> segmentAreas, hitAreas;
    std::array<juce::Point<float>, numSlots> curvePoints;
    std::vector<juce::Point<float>> dragPoints;
    std::array<juce::Path, numSlots> segmentPaths;
    juce::Point<float> sustainPoint;
    int hoverIndex = 6;
    int currentState = 0;
    DragMode dragMode = NoDrag;
    float dragStartX = 0.0f, dragStartY = 0.0f;
    float statePosition = 0.0f;
    bool buttonDown = false;    // between this graph's mouseDown() and mouseUp()
    LookAndFeelMethods defaultMethods;

    JUCE_DECLARE_NON_COPYABLE (flex_ahdsr_graph)
};

} // namespace vantra::envelope::ui
