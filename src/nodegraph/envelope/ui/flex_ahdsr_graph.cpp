#include "nodegraph/envelope/ui/flex_ahdsr_graph.h"

#include "nodegraph/envelope/flex_ahdsr_state.h"
#include "complexdata/SimpleRingBuffer.h"

namespace vantra::envelope::ui
{

namespace
{
    enum Value { AttackMs, HoldMs, DecayMs, SustainLevel, ReleaseMs, ModeValue, AttackLevel, AttackCurve, DecayCurve, ReleaseCurve };

    constexpr float maxTime = 30000.0f;
} // namespace

flex_ahdsr_graph::flex_ahdsr_graph() = default;
flex_ahdsr_graph::~flex_ahdsr_graph() = default;

void flex_ahdsr_graph::onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType type, juce::var value)
{
    if (type == kobu::ComplexDataUIUpdaterBase::EventType::DisplayIndex)
    {
        const auto position = (double) value;
        stage = (int) position;
        fraction = (float) (position - (double) stage);
        repaint();
        return;
    }

    ComplexDataEditorComponent::onComplexDataEvent (type, value);
}

void flex_ahdsr_graph::refreshContent()
{
    if (auto* ring = getDataAs<kobu::SimpleRingBuffer>())
    {
        juce::AudioSampleBuffer copy (1, kobu::flex_ahdsr_base::numDisplayValues);
        copy.clear();
        ring->read (copy);

        if (copy.getNumChannels() > 0 && copy.getNumSamples() >= kobu::flex_ahdsr_base::numDisplayValues)
            for (int i = 0; i < kobu::flex_ahdsr_base::numDisplayValues; ++i)
                values[(size_t) i] = copy.getSample (0, i);
    }

    rebuildPath();
    repaint();
}

float flex_ahdsr_graph::timeToPosition (float ms) noexcept
{
    return std::pow (juce::jlimit (0.0f, 1.0f, ms / maxTime), 0.2f);
}

float flex_ahdsr_graph::positionToTime (float t) noexcept
{
    return std::pow (juce::jlimit (0.0f, 1.0f, t), 5.0f) * maxTime;
}

float flex_ahdsr_graph::levelToY (float level) const noexcept
{
    return (float) getHeight() * (1.0f - juce::jlimit (0.0f, 1.0f, level));
}

flex_ahdsr_graph::Layout flex_ahdsr_graph::getLayout() const noexcept
{
    const float w = (float) getWidth();
    Layout l;
    l.x[0] = 0.0f;
    l.x[1] = l.x[0] + 0.25f * w * timeToPosition (values[AttackMs]);
    l.x[2] = l.x[1] + 0.25f * w * timeToPosition (values[HoldMs]);
    l.x[3] = l.x[2] + 0.25f * w * timeToPosition (values[DecayMs]);
    l.x[5] = w;
    l.x[4] = juce::jmax (l.x[3], w - 0.25f * w * timeToPosition (values[ReleaseMs]));
    return l;
}

float flex_ahdsr_graph::curveY (Segment s, float x01) const noexcept
{
    const float peak = juce::jmax (values[AttackLevel], values[SustainLevel]);
    float from = 0.0f, to = 0.0f, setting = 0.5f;

    switch (s)
    {
        case Attack:    from = 0.0f; to = peak; setting = values[AttackCurve]; break;
        case Decay:     from = peak; to = values[SustainLevel]; setting = values[DecayCurve]; break;
        case Release:   from = values[SustainLevel]; to = 0.0f; setting = values[ReleaseCurve]; break;
        default:        return levelToY (s == Sustain ? values[SustainLevel] : peak);
    }

    const float f = pimpl::flex_ahdsr_state::shape (x01, pimpl::flex_ahdsr_state::curveExponent (setting));
    return levelToY (to * f + (1.0f - f) * from);
}

void flex_ahdsr_graph::rebuildPath()
{
    envelopePath.clear();

    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto l = getLayout();
    envelopePath.startNewSubPath (0.0f, levelToY (0.0f));

    for (const auto s : { Attack, Hold, Decay, Sustain, Release })
    {
        const float x0 = l.x[s - 1], x1 = l.x[s];
        constexpr int numPoints = 24;

        for (int i = 1; i <= numPoints; ++i)
        {
            const float x01 = (float) i / (float) numPoints;
            envelopePath.lineTo (x0 + x01 * (x1 - x0), curveY (s, x01));
        }
    }
}

juce::Point<float> flex_ahdsr_graph::getCurvePoint (Segment s) const noexcept
{
    const auto l = getLayout();

    if (s == None)
        return {};

    return { 0.5f * (l.x[s - 1] + l.x[s]), curveY (s, 0.5f) };
}

flex_ahdsr_graph::Segment flex_ahdsr_graph::getCurvePointAt (juce::Point<float> position) const noexcept
{
    auto found = None;
    auto nearest = curvePointTolerance;

    for (const auto s : { Attack, Decay, Release })
    {
        const auto d = position.getDistanceFrom (getCurvePoint (s));

        if (d <= nearest)
        {
            found = s;
            nearest = d;
        }
    }

    return found;
}

juce::Point<float> flex_ahdsr_graph::getDragPoint (Segment s) const noexcept
{
    const auto l = getLayout();

    switch (s)
    {
        case Attack:
        case Hold:      return { l.x[s], levelToY (getPeakLevel()) };
        case Decay:     return { l.x[Decay], levelToY (getSustainLevel()) };
        case Release:   return { l.x[Release], levelToY (0.0f) };
        case Sustain:
        case None:
        default:        return {};
    }
}

flex_ahdsr_graph::Segment flex_ahdsr_graph::getTimeAndLevelSegmentAt (juce::Point<float> position) const noexcept
{
    const auto s = getSegmentAt (position.x);

    // Left of the decay's curve point without a hold time: the hold's corner, at the peak.
    if (s == Decay && position.x < getCurvePoint (Decay).x && values[HoldMs] <= 0.0f)
        return Hold;

    return s;
}

flex_ahdsr_graph::Segment flex_ahdsr_graph::getSegmentAt (float x) const noexcept
{
    const auto l = getLayout();

    for (const auto s : { Attack, Hold, Decay, Sustain })
        if (x < l.x[s])
            return s;

    return x <= l.x[5] ? Release : None;
}

juce::Colour flex_ahdsr_graph::getGraphColour (int colourId) const
{
    if (isColourSpecified (colourId))
        return findColour (colourId);

    switch (colourId)
    {
        case backgroundColourId: return juce::Colour (0xff1d1d1d);
        case fillColourId:       return juce::Colours::white.withAlpha (0.06f);
        case lineColourId:       return juce::Colours::white.withAlpha (0.8f);
        default:                 return findColour (colourId);
    }
}

juce::Path flex_ahdsr_graph::getSegmentPath (Segment s) const
{
    juce::Path p;

    if (s == None || getWidth() <= 0 || getHeight() <= 0)
        return p;

    const auto l = getLayout();
    const float x0 = l.x[s - 1], x1 = l.x[s];
    constexpr int numPoints = 24;

    p.startNewSubPath (x0, curveY (s, 0.0f));

    for (int i = 1; i <= numPoints; ++i)
    {
        const float x01 = (float) i / (float) numPoints;
        p.lineTo (x0 + x01 * (x1 - x0), curveY (s, x01));
    }

    return p;
}

flex_ahdsr_graph::LookAndFeelMethods& flex_ahdsr_graph::getMethods()
{
    if (auto* m = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        return *m;

    return defaultMethods;
}

void flex_ahdsr_graph::paint (juce::Graphics& g)
{
    auto& m = getMethods();
    m.drawFlexAhdsrBackground (g, *this);

    const auto l = getLayout();

    for (const auto s : { Attack, Hold, Decay, Sustain, Release })
        if (l.x[s] - l.x[s - 1] > 0.0f && getHeight() > 0)
            m.drawFlexAhdsrSegment (g, *this, s, getSegmentPath (s), hoverSegment == s, stage == s);

    // The running stage's mark at its position.
    if (stage >= Attack && stage <= Release && l.x[stage] - l.x[stage - 1] > 0.0f)
    {
        const float x0 = l.x[stage - 1], x1 = l.x[stage];
        const float x01 = juce::jlimit (0.0f, 1.0f, fraction);
        m.drawFlexAhdsrPosition (g, *this, stage, { x0 + x01 * (x1 - x0), curveY ((Segment) stage, x01) });
    }

    m.drawFlexAhdsrFullPath (g, *this, envelopePath);

    const bool down = buttonDown;

    for (const auto s : { Attack, Decay, Release })
        m.drawFlexAhdsrCurvePoint (g, *this, s, getCurvePoint (s), hoverCurvePoint == s, down);

    if (showsDragPoints())
        for (const auto s : { Attack, Hold, Decay, Release })
            m.drawFlexAhdsrDragPoint (g, *this, s, getDragPoint (s), hoverCurvePoint == None && hoverDragPoint == s, down);

    m.drawFlexAhdsrText (g, *this, getHoverText());
}

juce::Rectangle<float> flex_ahdsr_graph::getSegmentArea (Segment s) const noexcept
{
    if (s == None)
        return {};

    const auto l = getLayout();
    return { l.x[s - 1], 0.0f, juce::jmax (0.0f, l.x[s] - l.x[s - 1]), (float) getHeight() };
}

float flex_ahdsr_graph::getPeakLevel() const noexcept
{
    return juce::jlimit (0.0f, 1.0f, juce::jmax (values[AttackLevel], values[SustainLevel]));
}

float flex_ahdsr_graph::getSustainLevel() const noexcept
{
    return juce::jlimit (0.0f, 1.0f, values[SustainLevel]);
}

juce::String flex_ahdsr_graph::getHoverText() const
{
    const auto time = [this] (const char* name, int index)
    {
        return juce::String (name) + ": " + juce::String (juce::roundToInt (values[(size_t) index])) + " ms";
    };

    switch (hoverSegment)
    {
        case Attack:    return time ("Attack", AttackMs);
        case Hold:      return time ("Hold", HoldMs);
        case Decay:     return time ("Decay", DecayMs);
        case Sustain:   return "Sustain: " + juce::String (juce::roundToInt (getSustainLevel() * 100.0f)) + "%";
        case Release:   return time ("Release", ReleaseMs);
        case None:      break;
    }

    return {};
}

void flex_ahdsr_graph::mouseMove (const juce::MouseEvent& e)
{
    setHover (getSegmentAt (e.position.x), getCurvePointAt (e.position), getTimeAndLevelSegmentAt (e.position));
}

void flex_ahdsr_graph::mouseExit (const juce::MouseEvent&)
{
    setHover (None, None, None);
}

void flex_ahdsr_graph::setHover (Segment segment, Segment curvePoint, Segment dragPoint)
{
    if (segment != hoverSegment || curvePoint != hoverCurvePoint || dragPoint != hoverDragPoint)
    {
        hoverSegment = segment;
        hoverCurvePoint = curvePoint;
        hoverDragPoint = dragPoint;
        repaint();
    }
}

//==============================================================================
void flex_ahdsr_graph::LookAndFeelMethods::drawFlexAhdsrBackground (juce::Graphics& g, flex_ahdsr_graph& graph)
{
    g.fillAll (graph.getGraphColour (backgroundColourId));
}

void flex_ahdsr_graph::LookAndFeelMethods::drawFlexAhdsrSegment (juce::Graphics& g, flex_ahdsr_graph& graph, int, const juce::Path& segment,
                                                                 bool, bool isActive)
{
    if (! isActive)
        return;

    const auto b = segment.getBounds();
    g.setColour (graph.getGraphColour (fillColourId));
    g.fillRect (juce::Rectangle<float> (b.getX(), 0.0f, juce::jmax (0.0f, b.getWidth()), (float) graph.getHeight()));
}

void flex_ahdsr_graph::LookAndFeelMethods::drawFlexAhdsrPosition (juce::Graphics& g, flex_ahdsr_graph& graph, int, juce::Point<float> pointOnPath)
{
    g.setColour (graph.getGraphColour (lineColourId).withAlpha (1.0f));
    g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (pointOnPath));
}

void flex_ahdsr_graph::LookAndFeelMethods::drawFlexAhdsrFullPath (juce::Graphics& g, flex_ahdsr_graph& graph, const juce::Path& fullPath)
{
    g.setColour (graph.getGraphColour (lineColourId));
    g.strokePath (fullPath, juce::PathStrokeType (1.5f));
}

void flex_ahdsr_graph::LookAndFeelMethods::drawFlexAhdsrDragPoint (juce::Graphics& g, flex_ahdsr_graph& graph, int, juce::Point<float> point,
                                                                   bool isHover, bool isDown)
{
    const auto side = getHandleSize (isHover, isDown);
    g.setColour (graph.getGraphColour (lineColourId));
    g.drawRect (juce::Rectangle<float> (side, side).withCentre (point), 1.0f);
}

void flex_ahdsr_graph::LookAndFeelMethods::drawFlexAhdsrCurvePoint (juce::Graphics& g, flex_ahdsr_graph& graph, int, juce::Point<float> point,
                                                                    bool isHover, bool isDown)
{
    const auto diameter = getHandleSize (isHover, isDown);
    g.setColour (graph.getGraphColour (lineColourId));
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (point));
}

void flex_ahdsr_graph::LookAndFeelMethods::drawFlexAhdsrText (juce::Graphics& g, flex_ahdsr_graph& graph, const juce::String& text)
{
    if (text.isEmpty())
        return;

    g.setColour (graph.getGraphColour (lineColourId).withAlpha (1.0f));
    g.setFont (juce::Font (12.0f));
    g.drawText (text, graph.getLocalBounds().reduced (4, 2), juce::Justification::topLeft, true);
}

void flex_ahdsr_graph::resized()
{
    rebuildPath();
}

void flex_ahdsr_graph::send (int parameter, double value)
{
    auto* ring = getDataAs<kobu::SimpleRingBuffer>();
    auto* envelope = ring != nullptr ? dynamic_cast<kobu::flex_ahdsr_base*> (ring->getCurrentWriter()) : nullptr;

    if (envelope != nullptr)
        envelope->setParameterFromDisplay (parameter, value);
}

void flex_ahdsr_graph::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    dragSegment = getTimeAndLevelSegmentAt (p);
    draggingCurve = false;

    if (const auto curve = getCurvePointAt (p); curve != None)
    {
        dragSegment = curve;
        draggingCurve = true;
    }

    // In one dimension: decay and release drag their time, the sustain its level, attack and
    // hold their level in the top fifth of their height and their time below it.
    draggingTime = draggingLevel = true;

    if (oneDimensionDrag && ! draggingCurve)
    {
        const float top = levelToY (values[AttackLevel]);
        const bool belowTopFifth = p.y > top + 0.2f * ((float) getHeight() - top);

        switch (dragSegment)
        {
            case Attack:
            case Hold:      draggingTime = belowTopFifth; break;
            case Sustain:   draggingTime = false; break;
            case Decay:
            case Release:
            case None:
            default:        break;
        }

        draggingLevel = ! draggingTime;
    }

    const int curveIndex = dragSegment == Attack ? AttackCurve : dragSegment == Decay ? DecayCurve : ReleaseCurve;
    dragStartCurve = values[(size_t) curveIndex];

    const int timeIndex = dragSegment == Attack ? AttackMs : dragSegment == Hold ? HoldMs : dragSegment == Release ? ReleaseMs : DecayMs;
    dragStartTime = timeToPosition (values[(size_t) timeIndex]);
    dragStartLevel = (dragSegment == Attack || dragSegment == Hold) ? values[AttackLevel] : values[SustainLevel];

    // The handles are drawn a pixel smaller while the button is down.
    buttonDown = true;
    repaint();
}

void flex_ahdsr_graph::mouseDrag (const juce::MouseEvent& e)
{
    if (dragSegment == None || getWidth() <= 0 || getHeight() <= 0)
        return;

    const float dx = (float) e.getDistanceFromDragStartX();
    const float dy = (float) e.getDistanceFromDragStartY();
    const float h = (float) getHeight();

    if (draggingCurve)
    {
        const float delta = -dy / h;
        const float v = juce::jlimit (0.0f, 1.0f, dragStartCurve + (dragSegment == Attack ? -delta : delta));
        send (dragSegment == Attack ? 7 : dragSegment == Decay ? 8 : 9, v);
        return;
    }

    if (draggingTime)
    {
        // A drag of both at once moves the time five times faster.
        const float speed = draggingLevel ? 5.0f : 1.0f;
        const float t = juce::jlimit (0.0f, 1.0f, dragStartTime + dx * 0.8f * speed / (float) getWidth());
        const int timeParameter = dragSegment == Attack ? 0 : dragSegment == Hold ? 1 : dragSegment == Release ? 4 : 2;
        send (timeParameter, positionToTime (t));
    }

    if (draggingLevel && dragSegment != Release)
    {
        const float level = juce::jlimit (0.0f, 1.0f, dragStartLevel - dy / h);
        send ((dragSegment == Attack || dragSegment == Hold) ? 6 : 3, level);
    }
}

void flex_ahdsr_graph::mouseUp (const juce::MouseEvent&)
{
    dragSegment = None;
    draggingCurve = false;
    buttonDown = false;
    repaint();
}

} // namespace vantra::envelope::ui
