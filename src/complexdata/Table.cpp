#include "complexdata/Table.h"
#include "complexdata/ComplexDataBase64.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kobu
{

/** A straight piece of the flattened curve, in table coordinates. */
struct Table::Segment
{
    float x1, y1, x2, y2;
};

namespace tableHelpers
{
    constexpr float flatteningTolerance = 0.001f;
    constexpr int bytesPerPoint = 12;

    /** Zero, denormals, infinities and NaN become 0; the rest is limited to 0 ... 1. */
    float sanitiseUnit (float v) noexcept
    {
        if (! std::isnormal (v))
            return 0.0f;

        return juce::jlimit (0.0f, 1.0f, v);
    }

    bool isDefaultCurve (const juce::Array<Table::GraphPoint>& points)
    {
        return points.size() == 2
            && points[0].x == 0.0f && points[0].y == 0.0f
            && points[1].x == 1.0f && points[1].y == 1.0f && points[1].curve == 0.5f;
    }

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
void Table::Listener::listenTo (Table* t)
{
    if (t != nullptr)
        t->addEventListener (this);
}

void Table::Listener::stopListeningTo (Table* t)
{
    if (t != nullptr)
        t->removeEventListener (this);
}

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

void Table::setGraphPoints (const GraphPoint* points, int numToCopy, juce::NotificationType notify, bool refill)
{
    {
        ReadWriteSpinLock::ScopedWriteLock sl (graphPointLock);
        graphPoints.clearQuick();

        if (points != nullptr && numToCopy != 0)
            graphPoints.addArray (points, juce::jmax (0, numToCopy));
    }

    if (refill)
        fillLookupTable();

    sendEvent (EventType::ContentChange, -1, notify, true);
}

void Table::setGraphPoints (const juce::Array<GraphPoint>& points, juce::NotificationType notify)
{
    setGraphPoints (points.begin(), points.size(), notify, true);
}

juce::Array<Table::GraphPoint> Table::getGraphPoints() const
{
    ReadWriteSpinLock::ScopedReadLock sl (graphPointLock);
    return graphPoints;
}

//==============================================================================
juce::Array<Table::Segment> Table::flatten (const juce::Array<GraphPoint>& points)
{
    juce::Array<Segment> segments;

    if (points.isEmpty())
        return segments;

    // The curve starts at the left edge with the first point's height.
    float px = 0.0f, py = points.getFirst().y;

    for (int i = 1; i < points.size(); ++i)
    {
        const auto& p = points.getReference (i);
        const float c = p.curve;

        if (c == 0.5f)
        {
            segments.add ({ px, py, p.x, p.y });
        }
        else
        {
            // A quadratic Bezier whose control point leans towards (x, previous y) for small
            // curve values and towards (previous x, y) for large ones.
            const float cx = c * px + (1.0f - c) * p.x;
            const float cy = (1.0f - c) * py + c * p.y;

            const float ddx = px - 2.0f * cx + p.x;
            const float ddy = py - 2.0f * cy + p.y;
            const float deviation = std::sqrt (ddx * ddx + ddy * ddy);
            const int numSteps = juce::jlimit (1, 256, (int) std::ceil (std::sqrt (deviation / (8.0f * tableHelpers::flatteningTolerance))));

            float lx = px, ly = py;

            for (int s = 1; s <= numSteps; ++s)
            {
                const float t = (float) s / (float) numSteps;
                const float u = 1.0f - t;
                const float x = s == numSteps ? p.x : u * u * px + 2.0f * u * t * cx + t * t * p.x;
                const float y = s == numSteps ? p.y : u * u * py + 2.0f * u * t * cy + t * t * p.y;

                segments.add ({ lx, ly, x, y });
                lx = x;
                ly = y;
            }
        }

        px = p.x;
        py = p.y;
    }

    return segments;
}

void Table::fillExternalLookupTable (float* values, int numValues) const
{
    if (values == nullptr || numValues <= 0)
        return;

    const auto segments = flatten (getGraphPoints());

    float lastY = 0.0f;

    if (! segments.isEmpty())
        lastY = segments.getLast().y2;
    else if (const auto points = getGraphPoints(); ! points.isEmpty())
        lastY = points.getFirst().y;

    int s = 0;

    for (int i = 0; i < numValues; ++i)
    {
        const float x = numValues > 1 ? (float) i / (float) (numValues - 1) : 0.0f;

        while (s < segments.size())
        {
            const auto& seg = segments.getReference (s);

            if (seg.x1 <= x && x < juce::jmax (seg.x1, seg.x2))
                break;

            ++s;
        }

        if (s >= segments.size())
        {
            values[i] = lastY;
            continue;
        }

        const auto& seg = segments.getReference (s);
        const float alpha = (x - seg.x1) / (seg.x2 - seg.x1);
        values[i] = seg.y1 + alpha * (seg.y2 - seg.y1);
    }
}

void Table::setFixedStartAndEnd (float startY, float endY)
{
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
        tableHelpers::sortByX (graphPoints);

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
    setFixedValues (values, sampleLookupTableSize);
    fillLookupTable();
}

} // namespace kobu
