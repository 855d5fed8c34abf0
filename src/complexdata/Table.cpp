/*
 * Keeps an editable curve of points and turns it into look-up values. Edits change graphPoints
 * under graphPointLock; fillLookupTable() then sorts them, applies fixed end heights, samples the
 * flattened path of createPath() into a scratch array and copies that over the live values under
 * the data lock. The methods that change points release graphPointLock before they refill, because
 * the refill takes it again. They also send a ContentChange event, which Listener turns into
 * graphHasChanged().
 */
#include "complexdata/Table.h"
#include "complexdata/ComplexDataBase64.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kobu
{

namespace tableHelpers
{
    constexpr float flatteningTolerance = 0.001f;
    constexpr int bytesPerPoint = 12;

    /** A value that is no number becomes 0; the rest, infinities included, is limited to 0 ... 1. */
    float sanitiseUnit (float v) noexcept
    {
        // juce::jlimit() only compares, so NaN would pass through it unchanged and has to be
        // caught first.
        if (std::isnan (v))
            return 0.0f;

        return juce::jlimit (0.0f, 1.0f, v);
    }

    // Compares exactly, because a match is stored as the empty text and comes back through
    // reset(). The first point's curve is left out, since no segment ends there.
    bool isDefaultCurve (const juce::Array<Table::GraphPoint>& points)
    {
        return points.size() == 2
            && points[0].x == 0.0f && points[0].y == 0.0f
            && points[1].x == 1.0f && points[1].y == 1.0f && points[1].curve == 0.5f;
    }

    // Works in place, so the caller holds graphPointLock for writing. std::sort promises no order
    // for points with equal x.
    void sortByX (juce::Array<Table::GraphPoint>& points)
    {
        std::sort (points.begin(), points.end(), [] (const Table::GraphPoint& a, const Table::GraphPoint& b)
        {
            return a.x < b.x;
        });
    }
} // namespace tableHelpers

//==============================================================================
Table::Table()
{
    graphPoints.add ({ 0.0f, 0.0f, 0.5f });
    graphPoints.add ({ 1.0f, 1.0f, 0.5f });
}

Table::~Table()
{
    masterReference.clear();
}

//==============================================================================
void Table::Listener::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value)
{
    switch (type)
    {
        case EventType::ContentChange:  graphHasChanged ((int) value); break;
        case EventType::DisplayIndex:   indexChanged ((float) (double) value); break;
        case EventType::Idle:
        case EventType::ContentReplaced:
        default: break;
    }
}

//==============================================================================
juce::String Table::defaultValueToText (float value)
{
    return juce::String (juce::roundToInt (value * 100.0f)) + "%";
}

//==============================================================================
juce::String Table::exportData() const
{
    const auto points = getGraphPoints();

    if (tableHelpers::isDefaultCurve (points))
        return {};

    juce::MemoryOutputStream out;

    for (const auto& p : points)
    {
        out.writeFloat (p.x);
        out.writeFloat (p.y);
        out.writeFloat (p.curve);
    }

    return ComplexDataBase64::encode (out.getMemoryBlock());
}

bool Table::restoreData (const juce::String& text)
{
    if (text.isEmpty())
    {
        reset();
        return true;
    }

    juce::MemoryBlock block;

    // A text that holds not even one whole point would leave the table without a curve.
    if (! ComplexDataBase64::decode (text, block) || block.getSize() < (size_t) tableHelpers::bytesPerPoint)
        return false;

    juce::Array<GraphPoint> restored;
    juce::MemoryInputStream in (block, false);

    // The integer division drops an incomplete point at the end: 30 bytes give 2 points and leave
    // 6 bytes unread.
    for (size_t i = 0; i < block.getSize() / (size_t) tableHelpers::bytesPerPoint; ++i)
    {
        GraphPoint p;
        p.x = tableHelpers::sanitiseUnit (in.readFloat());
        p.y = tableHelpers::sanitiseUnit (in.readFloat());
        p.curve = tableHelpers::sanitiseUnit (in.readFloat());
        restored.add (p);
    }

    {
        ReadWriteSpinLock::ScopedWriteLock sl (graphPointLock);
        graphPoints.swapWith (restored);
    }

    fillLookupTable();
    sendEvent (EventType::ContentChange, -1, juce::sendNotificationAsync, true);
    return true;
}

bool Table::fromBase64String (const juce::String& text)
{
    return restoreData (text);
}

//==============================================================================
void Table::setTablePoint (int index, float x, float y, float curve)
{
    {
        ReadWriteSpinLock::ScopedWriteLock sl (graphPointLock);

        if (juce::isPositiveAndBelow (index, graphPoints.size()))
        {
            auto& p = graphPoints.getReference (index);
            p.y = tableHelpers::sanitiseUnit (y);
            p.curve = tableHelpers::sanitiseUnit (curve);

            if (index != 0 && index != graphPoints.size() - 1)
                p.x = tableHelpers::sanitiseUnit (x);
        }
    }

    // The refill comes before the synchronous event, so a listener that reads the look-up values
    // inside graphHasChanged() finds the new ones.
    fillLookupTable();
    sendEvent (EventType::ContentChange, index, juce::sendNotificationSync, true);
}

void Table::addTablePoint (float x, float y)
{
    int lastIndex;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (graphPointLock);
        graphPoints.add ({ tableHelpers::sanitiseUnit (x), tableHelpers::sanitiseUnit (y), 0.5f });
        lastIndex = graphPoints.size() - 1;
    }

    sendEvent (EventType::ContentChange, lastIndex, juce::sendNotificationAsync, true);
    fillLookupTable();
}

void Table::reset()
{
    {
        ReadWriteSpinLock::ScopedWriteLock sl (graphPointLock);
        graphPoints.clearQuick();
        graphPoints.add ({ 0.0f, 0.0f, 0.5f });
        graphPoints.add ({ 1.0f, 1.0f, 0.5f });
    }

    sendEvent (EventType::ContentChange, -1, juce::sendNotificationAsync, true);
    fillLookupTable();
}

void Table::setGraphPoints (std::span<const GraphPoint> points, int numToCopy, juce::NotificationType notify, bool refill)
{
    const auto available = (int) points.size();
    // With 3 points given, -1 and 10 both copy 3. A count of 0 empties the curve, and a refill
    // then sets every look-up value to 0.
    const int count = numToCopy < 0 ? available : juce::jmin (numToCopy, available);

    {
        ReadWriteSpinLock::ScopedWriteLock sl (graphPointLock);
        graphPoints.clearQuick();
        graphPoints.addArray (points.data(), count);
    }

    // Without a refill, the look-up values and the order of the points stay as they are until the
    // next fillLookupTable().
    if (refill)
        fillLookupTable();

    sendEvent (EventType::ContentChange, -1, notify, true);
}

void Table::setGraphPoints (const juce::Array<GraphPoint>& points, juce::NotificationType notify)
{
    setGraphPoints (points, -1, notify, true);
}

juce::Array<Table::GraphPoint> Table::getGraphPoints() const
{
    ReadWriteSpinLock::ScopedReadLock sl (graphPointLock);
    return graphPoints;
}

//==============================================================================
void Table::createPath (juce::Path& p, bool closePath, bool drawEdges) const
{
    p.clear();
    p.startNewSubPath (0.0f, 0.0f);
    p.startNewSubPath (1.0f, 1.0f);
    p.startNewSubPath (0.0f, 1.0f);
    p.startNewSubPath (1.0f, 0.0f);

    const float edgeY = 1.0f - getDisplayBaseLine();

    {
        ReadWriteSpinLock::ScopedReadLock sl (graphPointLock);

        if (graphPoints.isEmpty())
            return;

        const auto& first = graphPoints.getReference (0);

        if (drawEdges)
        {
            p.startNewSubPath (0.0f, edgeY);
            p.lineTo (0.0f, 1.0f - first.y);
        }
        else
        {
            p.startNewSubPath (0.0f, 1.0f - first.y);
        }

        for (int i = 1; i < graphPoints.size(); ++i)
        {
            const auto& prev = graphPoints.getReference (i - 1);
            const auto& pt = graphPoints.getReference (i);
            const float c = pt.curve;

            // The control point slides along a diagonal of the box between both points, and 0.5 is
            // its middle. From (0, 0) to (1, 1) with curve 0.25 it lies at x = 0.75 and height
            // 0.25, so the Bezier's midpoint is x = 0.625 at height 0.375, below the straight
            // line.
            if (c == 0.5f)
                p.lineTo (pt.x, 1.0f - pt.y);
            else
                p.quadraticTo (pt.x * (1.0f - c) + c * prev.x, c * (1.0f - pt.y) + (1.0f - c) * (1.0f - prev.y),
                               pt.x, 1.0f - pt.y);
        }
    }

    if (drawEdges)
        p.lineTo (1.0f, edgeY);

    if (closePath)
        p.closeSubPath();
}

void Table::fillExternalLookupTable (float* values, int numValues) const
{
    if (values == nullptr || numValues <= 0)
        return;

    juce::Path p;
    createPath (p, false, false);

    juce::Array<juce::Line<float>> segments;

    for (juce::PathFlatteningIterator it (p, {}, tableHelpers::flatteningTolerance); it.next();)
        segments.add ({ it.x1, it.y1, it.x2, it.y2 });

    // Past the last segment (x = 1 lies in none) the curve ends at the last point's height,
    // where its last segment ends; a table of one point keeps that point's height.
    const auto points = getGraphPoints();
    const float lastY = points.isEmpty() ? 0.0f : points.getLast().y;

    int s = 0;

    for (int i = 0; i < numValues; ++i)
    {
        // Dividing by numValues - 1 puts the last value at exactly x = 1; a single value would
        // divide by zero and takes x = 0 instead.
        const float x = numValues > 1 ? (float) i / (float) (numValues - 1) : 0.0f;

        // As x only grows, s never has to go back. A segment holds its start but not its end, so a
        // vertical one never matches: with points (0.5, 0.2), (0.5, 0.8) and (1, 1) in this order,
        // x = 0.5 reads 0.8.
        while (s < segments.size())
        {
            const auto& seg = segments.getReference (s);

            if (seg.getStartX() <= x && x < juce::jmax (seg.getStartX(), seg.getEndX()))
                break;

            ++s;
        }

        if (s >= segments.size())
        {
            values[i] = lastY;
            continue;
        }

        juce::Point<float> crossing;
        // The vertical probe reaches past 0 and 1, so that a curve lying on the top or bottom edge
        // is still crossed.
        segments.getReference (s).intersects ({ x, -0.1f, x, 1.1f }, crossing);
        values[i] = 1.0f - crossing.y;
    }
}

void Table::setFixedStartAndEnd (float startY, float endY)
{
    // NaN fails the comparison just as a negative height does, and either one frees both ends:
    // (0.2, -1) stores -1 twice. The heights take effect at the next fillLookupTable().
    const bool fixed = startY >= 0.0f && endY >= 0.0f;
    fixedStartY.store (fixed ? tableHelpers::sanitiseUnit (startY) : -1.0f, std::memory_order_relaxed);
    fixedEndY.store (fixed ? tableHelpers::sanitiseUnit (endY) : -1.0f, std::memory_order_relaxed);
}

void Table::fillLookupTable()
{
    const int size = getTableSize();
    std::vector<float> scratch ((size_t) juce::jmax (0, size), 0.0f);

    {
        ReadWriteSpinLock::ScopedWriteLock sl (graphPointLock);
        // The sort changes the stored order, so an index taken before a refill may name another
        // point after it.
        tableHelpers::sortByX (graphPoints);

        // This follows the sort, since the first and last points are then those with the lowest
        // and highest x. Free edges are stored as -1 in both heights, so startY alone is tested.
        if (const auto [startY, endY] = getFixedStartAndEnd(); startY >= 0.0f && graphPoints.size() > 1)
        {
            graphPoints.getReference (0).y = startY;
            graphPoints.getReference (graphPoints.size() - 1).y = endY;
        }
    }

    fillExternalLookupTable (scratch.data(), size);

    ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());
    std::copy (scratch.begin(), scratch.end(), getWritePointer());
}

float Table::getInterpolatedValueOfResizedTable (float normalisedPosition) const noexcept
{
    return interpolate (getReadPointer(), getTableSize(), normalisedPosition);
}

//==============================================================================
SampleLookupTable::SampleLookupTable()
{
    // The base constructor cannot fill the table, because getTableSize() and getWritePointer() are
    // still pure virtual there. The array is a member of constant size, as setFixedValues()
    // requires.
    setFixedValues (values, sampleLookupTableSize);
    fillLookupTable();
}

} // namespace kobu
