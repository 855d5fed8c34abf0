#include "nodegraph/envelope/ui/flex_ahdsr_graph.h"

#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/ValueToTextConverter.h"
#include "complexdata/ui/PathYAtX.h"
#include "identifiers/StaticTypefaces.h"

#include <cmath>

namespace vantra::envelope::ui
{

namespace
{
    enum Value { AttackMs, HoldMs, DecayMs, SustainLevel, ReleaseMs, ModeValue, AttackLevel, AttackCurve, DecayCurve, ReleaseCurve };

    constexpr double maxTime = 30000.0;

    // The parameters of each segment slot (none, attack, hold, decay, sustain, release); -1:
    // the segment has none of that kind.
    constexpr int timeParameters[]  = { -1, AttackMs, HoldMs, DecayMs, DecayMs, ReleaseMs };
    constexpr int levelParameters[] = { -1, AttackLevel, AttackLevel, SustainLevel, SustainLevel, -1 };
    constexpr int curveParameters[] = { -1, AttackCurve, -1, DecayCurve, -1, ReleaseCurve };

    int parameterOf (const int (&table)[6], int slot) noexcept
    {
        return juce::isPositiveAndBelow (slot, 6) ? table[slot] : -1;
    }

    /** The share of the graph's width that a time takes: 0.25 x (ms / 30000)^0.2. */
    double widthShare (float ms) noexcept
    {
        return 0.25 * std::pow (juce::jmax (0.0, (double) ms) / maxTime, 0.2);
    }

    float normalisedTime (float ms) noexcept
    {
        return (float) std::pow (juce::jmax (0.0, (double) ms) / maxTime, 0.2);
    }

    float clamp01 (float v) noexcept
    {
        return v > 0.0f ? juce::jmin (1.0f, v) : 0.0f;
    }

    bool isNone (juce::Point<float> p) noexcept
    {
        return p.x == 0.0f && p.y == 0.0f;
    }
} // namespace

const juce::StringArray& flex_ahdsr_graph::getParameterNames()
{
    static const juce::StringArray names { "Attack Time", "Hold Time", "Decay Time", "Sustain Level", "Release Time",
                                           "Mode", "Attack Level", "Attack Curve", "Decay Curve", "Release Curve" };
    return names;
}

flex_ahdsr_graph::flex_ahdsr_graph()
{
    setColour (backgroundColourId, juce::Colour (0x99000000));
    setColour (fillColourId, juce::Colour (0x33ffffff));
    setColour (lineColourId, juce::Colour (0xffffffff));
    setColour (textColourId, juce::Colour (0xffffffff));
}

flex_ahdsr_graph::~flex_ahdsr_graph()
{
    detachFromRingBuffer();
    setLookAndFeel (nullptr);
}

void flex_ahdsr_graph::onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType type, juce::var value)
{
    if (type == kobu::ComplexDataUIUpdaterBase::EventType::DisplayIndex)
    {
        const auto v = (float) (double) value;
        statePosition = std::fmod (v, 1.0f);
        currentState = std::isfinite (v) ? (int) v : 0;

        if (juce::MessageManager::existsAndIsCurrentThread())
            repaint();
        else
            juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<flex_ahdsr_graph> (this)]
            {
                if (safe != nullptr)
                    safe->repaint();
            });

        return;
    }

    RingBufferComponentBase::onComplexDataEvent (type, value);
}

kobu::flex_ahdsr_base* flex_ahdsr_graph::getEnvelope() const
{
    auto* ring = getRingBuffer();
    return ring != nullptr ? dynamic_cast<kobu::flex_ahdsr_base*> (ring->getCurrentWriter()) : nullptr;
}

void flex_ahdsr_graph::refresh()
{
    layOut();
    repaint();
}

void flex_ahdsr_graph::layOut()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float W = w - 20.0f, H = h - 20.0f;
    auto* ring = getRingBuffer();

    // Too small, or not a flexible envelope's buffer: the last layout stays.
    if (W < 1.0f || H < 1.0f || ring == nullptr || getEnvelope() == nullptr)
        return;

    if (ring->read (shownValues) < 0 || shownValues.getNumChannels() < 1
        || shownValues.getNumSamples() < kobu::flex_ahdsr_base::numDisplayValues)
        return;

    for (int i = 0; i < kobu::flex_ahdsr_base::numDisplayValues; ++i)
        parameters[(size_t) i] = shownValues.getSample (0, i);

    const auto& v = parameters;
    const double fA = widthShare (v[AttackMs]), fH = widthShare (v[HoldMs]), fD = widthShare (v[DecayMs]), fR = widthShare (v[ReleaseMs]);

    // The segment areas, in pixels.
    std::array<juce::Rectangle<float>, numSlots> areas;
    float remaining = W;
    const float bottom = H + 10.0f;
    const float hL = juce::jmin (v[AttackLevel] * H, H);

    const float wA = juce::jmin ((float) (fA * W), remaining);
    areas[Attack] = { 10.0f, bottom - hL, wA, hL };
    remaining -= wA;

    const float wH = juce::jmin ((float) (fH * W), remaining);
    areas[Hold] = { 10.0f + wA, bottom - hL, wH, hL };
    remaining -= wH;
    float x = 10.0f + wA + wH;

    const float wD = juce::jmin ((float) (fD * W), remaining);
    areas[Decay] = { x, bottom - hL, wD, hL };
    remaining -= wD;
    x += wD;

    if (const double shares = fA + fH + fD; shares < 0.66)
    {
        const float wS = juce::jmin ((float) ((0.66 - shares) * W), remaining);
        areas[Sustain] = { x, 10.0f, wS, H };
        remaining -= wS;
        x += wS;
    }

    const float wR = juce::jmin ((float) (fR * W), remaining);
    areas[Release] = { x, 10.0f, wR, H };

    // The mouse areas: a little wider where a handle sits at an edge.
    auto hits = areas;
    hits[Attack] = { hits[Attack].getX() - 10.0f, hits[Attack].getY(), juce::jmax (0.0f, hits[Attack].getWidth() + 10.0f), hits[Attack].getHeight() };
    hits[Decay].setWidth (hits[Decay].getWidth() + 10.0f);
    hits[Release].setWidth (hits[Release].getWidth() + 10.0f);
    hits[Sustain].setHeight (hits[Sustain].getHeight() + 10.0f);

    const float sustainY = 10.0f + (1.0f - v[SustainLevel]) * H;
    sustainPoint = { areas[Sustain].getRight(), sustainY };

    std::vector<juce::Point<float>> corners;

    if (! useOneDimensionDrag)
    {
        corners = { {}, areas[Attack].getTopRight(), areas[Hold].getTopRight(), { areas[Decay].getRight(), sustainY }, {},
                    areas[Release].getBottomRight() };

        for (auto& r : hits)
            r = r.withTop (10.0f).withBottom (juce::jmax (10.0f, r.getBottom()));

        auto& release = hits[Release];
        const float rx = juce::jmin (release.getX(), 10.0f + W);
        release = { rx, release.getY(), 10.0f + W - rx, release.getHeight() };
    }

    // The paths, built in a unit square (y down) and scaled onto the graph.
    const float a = v[AttackLevel], s = v[SustainLevel];
    const float cA = v[AttackCurve], cD = v[DecayCurve], cR = v[ReleaseCurve];
    std::array<juce::Path, numSlots> paths;
    juce::Path full;

    full.startNewSubPath (1.0f, 0.0f);
    full.startNewSubPath (0.0f, 1.0f);

    const auto begin = [&areas, &paths] (int slot) -> juce::Path*
    {
        if (areas[(size_t) slot].isEmpty())
            return nullptr;

        auto& p = paths[(size_t) slot];
        p.startNewSubPath (0.0f, 0.0f);
        p.startNewSubPath (1.0f, 1.0f);
        return &p;
    };

    const float xA = (float) fA;
    const juce::Point<float> attackControl (cA * xA, (1.0f - a) * (1.0f - cA) + cA);
    full.quadraticTo (attackControl, { xA, 1.0f - a });

    if (auto* p = begin (Attack))
    {
        p->startNewSubPath (0.0f, 1.0f);
        p->quadraticTo (attackControl, { xA, 1.0f - a });
        p->lineTo (xA, 1.0f);
        p->closeSubPath();
    }

    const float xH = xA + (float) fH;

    if (auto* p = begin (Hold))
    {
        p->startNewSubPath (xA, 1.0f);
        p->lineTo (xA, 1.0f - a);
        p->lineTo (xH, 1.0f - a);
        p->lineTo (xH, 1.0f);
        p->closeSubPath();
    }

    full.lineTo (xH, 1.0f - a);

    const float xD = xH + (float) fD;
    const juce::Point<float> decayControl (cD * xD + (1.0f - cD) * xH, (1.0f - s) * (1.0f - cD) + (1.0f - a) * cD);

    if (auto* p = begin (Decay))
    {
        p->startNewSubPath (xH, 1.0f);
        p->lineTo (xH, 1.0f - a);
        p->quadraticTo (decayControl, { xD, 1.0f - s });
        p->lineTo (xD, 1.0f);
        p->closeSubPath();
    }

    full.quadraticTo (decayControl, { xD, 1.0f - s });

    float xS = xD;

    if (xD < 0.66f)
    {
        if (auto* p = begin (Sustain))
        {
            p->startNewSubPath (xD, 1.0f);
            p->lineTo (xD, 1.0f - s);
            p->lineTo (0.66f, 1.0f - s);
            p->lineTo (0.66f, 1.0f);
            p->closeSubPath();
        }

        full.lineTo (0.66f, 1.0f - s);
        xS = 0.66f;
    }

    const float xR = juce::jmin (xS + (float) fR, 1.0f);
    const juce::Point<float> releaseControl (cR * xR + (1.0f - cR) * xS, (1.0f - s) * cR + (1.0f - cR));

    if (auto* p = begin (Release))
    {
        p->startNewSubPath (xS, 1.0f);
        p->lineTo (xS, 1.0f - s);
        p->quadraticTo (releaseControl, { xR, 1.0f });
        p->closeSubPath();
    }

    full.quadraticTo (releaseControl, { xR, 1.0f });
    full.lineTo (1.0f, 1.0f);

    const juce::Rectangle<float> target (10.0f, 10.0f, juce::jmax (w - 20.0f, 0.0f), juce::jmax (h - 20.0f, 0.0f));

    const auto scale = [&target] (juce::Path& p)
    {
        const auto b = p.getBounds();

        if (p.isEmpty() || b.getWidth() <= 0.0f || b.getHeight() <= 0.0f)
            return;

        p.applyTransform (juce::AffineTransform::translation (-b.getX(), -b.getY())
                              .scaled (target.getWidth() / b.getWidth(), target.getHeight() / b.getHeight())
                              .translated (target.getX(), target.getY()));
    };

    scale (full);

    for (auto& p : paths)
        scale (p);

    // The curve handles: in the middle of the attack, decay and release, on the outline.
    std::array<juce::Point<float>, numSlots> handles {};

    for (const int slot : { (int) Attack, (int) Decay, (int) Release })
    {
        const auto& area = areas[(size_t) slot];

        if (area.isEmpty() || area.getWidth() < 12.0f)
            continue;

        const float hx = area.getX() + area.getWidth() / 2.0f;
        const float hy = kobu::getPathYAtX (full, hx);

        if (hy != -1.0f)
            handles[(size_t) slot] = { hx, hy };
    }

    segmentAreas = areas;
    hitAreas = hits;
    curvePoints = handles;
    dragPoints = std::move (corners);
    segmentPaths = std::move (paths);
    fullPath = std::move (full);
    repaint();
}

void flex_ahdsr_graph::resized()
{
    refresh();
}

juce::Point<float> flex_ahdsr_graph::getDragPoint (Segment s) const noexcept
{
    const auto i = (size_t) juce::jlimit (0, 5, (int) s);
    return i < dragPoints.size() ? dragPoints[i] : juce::Point<float>();
}

float flex_ahdsr_graph::getPeakLevel() const noexcept
{
    return juce::jlimit (0.0f, 1.0f, parameters[AttackLevel]);
}

float flex_ahdsr_graph::getSustainLevel() const noexcept
{
    return juce::jlimit (0.0f, 1.0f, parameters[SustainLevel]);
}

float flex_ahdsr_graph::getLevelY (float level) const noexcept
{
    return 10.0f + (1.0f - juce::jlimit (0.0f, 1.0f, level)) * juce::jmax (0.0f, (float) getHeight() - 20.0f);
}

juce::String flex_ahdsr_graph::getHoverText() const
{
    // A drag of both counts as a level drag over the sustain, as a time drag elsewhere.
    auto mode = dragMode;

    if (mode == TimeAndLevelDrag)
        mode = hoverIndex == Sustain ? LevelDrag : TimeDrag;

    int parameter = -1;

    switch (mode)
    {
        case TimeDrag:  parameter = parameterOf (timeParameters, hoverIndex); break;
        case LevelDrag: parameter = parameterOf (levelParameters, hoverIndex); break;
        case CurveDrag: parameter = parameterOf (curveParameters, hoverIndex); break;
        case TimeAndLevelDrag:
        case NoDrag:
        default:        break;
    }

    if (parameter < 0)
        return {};

    const auto converter = kobu::ValueToTextConverter::createForMode (mode == TimeDrag ? "Time" : "NormalizedPercentage");
    return getParameterNames()[parameter] + ": " + converter ((double) parameters[(size_t) parameter]);
}

flex_ahdsr_graph::LookAndFeelMethods& flex_ahdsr_graph::getMethods()
{
    if (auto* m = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        return *m;

    if (auto* m = dynamic_cast<LookAndFeelMethods*> (getEditorLookAndFeel()))
        return *m;

    return defaultMethods;
}

void flex_ahdsr_graph::paint (juce::Graphics& g)
{
    auto& m = getMethods();
    m.drawFlexAhdsrBackground (g, *this);

    for (int i = 0; i < numSlots; ++i)
    {
        const auto b = segmentPaths[(size_t) i].getBounds();

        if (b.getWidth() > 0.0f && b.getHeight() > 0.0f)
            m.drawFlexAhdsrSegment (g, *this, i, segmentPaths[(size_t) i], i == hoverIndex, i == currentState);
    }

    if (juce::isPositiveAndBelow (currentState, numSlots) && ! segmentAreas[(size_t) currentState].isEmpty())
    {
        juce::Point<float> p = sustainPoint;

        if (currentState != Sustain)
        {
            const auto& area = segmentAreas[(size_t) currentState];
            p.x = area.getX() + area.getWidth() * statePosition;
            p.y = kobu::getPathYAtX (segmentPaths[(size_t) currentState], p.x);
        }

        m.drawFlexAhdsrPosition (g, *this, currentState, p);
    }

    m.drawFlexAhdsrFullPath (g, *this, fullPath);

    const bool down = buttonDown;

    for (int j = 0; j < numSlots; ++j)
        if (! isNone (curvePoints[(size_t) j]))
            m.drawFlexAhdsrCurvePoint (g, *this, j, curvePoints[(size_t) j], dragMode == CurveDrag && j == hoverIndex, down);

    for (int k = 0; k < (int) dragPoints.size(); ++k)
        if (! isNone (dragPoints[(size_t) k]))
            m.drawFlexAhdsrDragPoint (g, *this, k, dragPoints[(size_t) k], dragMode != CurveDrag && k == hoverIndex, down);

    m.drawFlexAhdsrText (g, *this, getHoverText());
}

void flex_ahdsr_graph::mouseMove (const juce::MouseEvent& e)
{
    const auto oldMode = dragMode;
    const int oldHover = hoverIndex;
    hoverIndex = 0;
    dragMode = NoDrag;
    auto cursor = juce::MouseCursor::NormalCursor;
    const auto pos = e.getPosition().toFloat();

    for (int i = 0; i < numSlots; ++i)
    {
        const auto& area = hitAreas[(size_t) i];

        if (! (area.getWidth() > 0.0f && area.getHeight() > 0.0f && area.contains (pos)))
            continue;

        hoverIndex = i;

        // The top fifth of the attack and the hold edits their level.
        bool horizontal = i == Decay || i == Release;

        if (i == Attack || i == Hold)
            horizontal = pos.y > area.getY() + 0.2f * area.getHeight();

        const auto handle = curvePoints[(size_t) i];

        if (! isNone (handle) && pos.getDistanceFrom (handle) < curvePointTolerance)
        {
            dragMode = CurveDrag;
            cursor = juce::MouseCursor::DraggingHandCursor;
        }
        else if (useOneDimensionDrag)
        {
            dragMode = horizontal ? TimeDrag : LevelDrag;
            cursor = horizontal ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::UpDownResizeCursor;
        }
        else
        {
            dragMode = TimeAndLevelDrag;

            // Left of the decay's curve handle: the hold's corner.
            if (i == Decay && ! isNone (curvePoints[Decay]) && pos.x < curvePoints[Decay].x)
                hoverIndex = Hold;
        }

        break;
    }

    setMouseCursor (cursor);

    if (dragMode != oldMode || hoverIndex != oldHover)
        repaint();
}

void flex_ahdsr_graph::mouseExit (const juce::MouseEvent&)
{
    hoverIndex = 0;
    dragMode = NoDrag;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void flex_ahdsr_graph::mouseDown (const juce::MouseEvent&)
{
    const auto valueOf = [this] (const int (&table)[6]) -> float
    {
        const int p = parameterOf (table, hoverIndex);
        return p >= 0 ? parameters[(size_t) p] : 0.0f;
    };

    const auto timeOf = [this] () -> float
    {
        const int p = parameterOf (timeParameters, hoverIndex);
        return p >= 0 ? normalisedTime (parameters[(size_t) p]) : 0.0f;
    };

    switch (dragMode)
    {
        case CurveDrag:         dragStartX = valueOf (curveParameters); dragStartY = 0.0f; break;
        case TimeDrag:          dragStartX = timeOf(); dragStartY = 0.0f; break;
        case LevelDrag:         dragStartX = 0.0f; dragStartY = valueOf (levelParameters); break;
        case TimeAndLevelDrag:  dragStartX = timeOf(); dragStartY = valueOf (levelParameters); break;
        case NoDrag:
        default:                break;
    }

    // The handles are drawn a pixel smaller while the button is down.
    buttonDown = true;
    repaint();
}

void flex_ahdsr_graph::mouseUp (const juce::MouseEvent&)
{
    // The hover state stays as the last move left it.
    buttonDown = false;
    repaint();
}

void flex_ahdsr_graph::mouseDrag (const juce::MouseEvent& e)
{
    const float dx = (float) e.getDistanceFromDragStartX();
    const float dy = (float) e.getDistanceFromDragStartY();
    const float w = (float) juce::jmax (1, getWidth());
    const float h = (float) juce::jmax (1, getHeight());

    const auto timePart = [&]
    {
        const int p = parameterOf (timeParameters, hoverIndex);

        if (p < 0)
            return;

        const float speed = dragMode == TimeAndLevelDrag ? 5.0f : 1.0f;
        const float t = clamp01 (dragStartX + 0.8f * dx / w * speed);
        send (p, maxTime * std::pow ((double) t, 5.0));
    };

    const auto levelPart = [&]
    {
        if (const int p = parameterOf (levelParameters, hoverIndex); p >= 0)
            send (p, clamp01 (dragStartY - dy / h));
    };

    switch (dragMode)
    {
        case TimeAndLevelDrag:
            timePart();

            if (hoverIndex >= Attack && hoverIndex <= Sustain)
                levelPart();

            break;

        case TimeDrag:  timePart(); break;
        case LevelDrag: levelPart(); break;

        case CurveDrag:
            if (const int p = parameterOf (curveParameters, hoverIndex); p >= 0)
                send (p, clamp01 (hoverIndex == Attack ? dragStartX + dy / h : dragStartX - dy / h));

            break;

        case NoDrag:
        default:
            break;
    }
}

void flex_ahdsr_graph::send (int parameter, double value)
{
    if (auto* envelope = getEnvelope())
        envelope->setParameterFromDisplay (parameter, value);
}

//==============================================================================
void flex_ahdsr_graph::LookAndFeelMethods::drawFlexAhdsrBackground (juce::Graphics& g, flex_ahdsr_graph& graph)
{
    g.setColour (graph.findColour (backgroundColourId));
    g.fillRect (graph.getLocalBounds());
}

void flex_ahdsr_graph::LookAndFeelMethods::drawFlexAhdsrSegment (juce::Graphics& g, flex_ahdsr_graph& graph, int state, const juce::Path& segment,
                                                                 bool isHover, bool isActive)
{
    const auto c = graph.findColour (fillColourId);

    if (isHover)
    {
        g.setColour (c.withAlpha ((juce::uint8) 0x0d));
        g.fillPath (segment);
    }

    if (state == Sustain && isActive)
    {
        g.setColour (c.withAlpha ((juce::uint8) 0x1a));
        g.fillPath (segment);
    }
}

void flex_ahdsr_graph::LookAndFeelMethods::drawFlexAhdsrFullPath (juce::Graphics& g, flex_ahdsr_graph& graph, const juce::Path& fullPath)
{
    g.setColour (graph.findColour (lineColourId));
    g.strokePath (fullPath, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void flex_ahdsr_graph::LookAndFeelMethods::drawFlexAhdsrDragPoint (juce::Graphics& g, flex_ahdsr_graph& graph, int, juce::Point<float> point,
                                                                   bool isHover, bool isDown)
{
    const auto side = getHandleSize (isHover, isDown);
    g.setColour (graph.findColour (lineColourId));
    g.drawRect (juce::Rectangle<float> (side, side).withCentre (point), 1.0f);
}

void flex_ahdsr_graph::LookAndFeelMethods::drawFlexAhdsrCurvePoint (juce::Graphics& g, flex_ahdsr_graph& graph, int, juce::Point<float> point,
                                                                    bool isHover, bool isDown)
{
    const auto diameter = getHandleSize (isHover, isDown);
    g.setColour (graph.findColour (lineColourId));
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (point));
}

void flex_ahdsr_graph::LookAndFeelMethods::drawFlexAhdsrPosition (juce::Graphics& g, flex_ahdsr_graph& graph, int state, juce::Point<float> point)
{
    if (state == Sustain)
        return;

    // A glow that ends at the position, at most 80 pixels long, not back past the release's
    // start while releasing.
    const float left = state == Release ? graph.getSegmentArea (Release).getX() : 0.0f;
    const float from = juce::jmax (left, point.x - 80.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x00000000), from, 0.0f, graph.findColour (fillColourId), point.x, 0.0f, false));
    g.fillRect (juce::Rectangle<float> (0.0f, 10.0f, point.x, (float) graph.getHeight() - 20.0f));
}

void flex_ahdsr_graph::LookAndFeelMethods::drawFlexAhdsrText (juce::Graphics& g, flex_ahdsr_graph& graph, const juce::String& text)
{
    g.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));
    g.setColour (graph.findColour (textColourId));
    const juce::Rectangle<float> area (10.0f, 10.0f, juce::jmax ((float) graph.getWidth() - 20.0f, 0.0f),
                                       juce::jmax ((float) graph.getHeight() - 20.0f, 0.0f));
    g.drawText (text, area, juce::Justification::topRight, true);
}

} // namespace vantra::envelope::ui
