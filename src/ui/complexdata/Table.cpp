/*
 * Turns graph points into evenly spaced look-up values, so that reading the curve needs no search
 * through the points. Both overloads for setting points end in the one that sorts a copy, then
 * swaps it in and refills the values under one write lock, and notifies last. The fill samples the
 * straight segments between the points; a normalised read then blends two neighbouring samples.
 */
#include "ui/complexdata/Table.h"

#include <algorithm>

namespace kobu
{

Table::Table()
{
    graphPoints.add ({ 0.0f, 0.0f, 0.5f });
    graphPoints.add ({ 1.0f, 1.0f, 0.5f });
}

Table::~Table() = default;

juce::String Table::defaultValueToText (float value)
{
    return juce::String (juce::roundToInt (value * 100.0f)) + "%";
}

void Table::allocateLookUpValues (int size)
{
    // At least one value is allocated, even for size 0, and calloc leaves the values at zero until
    // the next fill.
    lookUpValues.calloc ((size_t) juce::jmax (1, size));
    numLookUpValues = juce::jmax (1, size);
}

void Table::setGraphPoints (const GraphPoint* points, int numPoints, juce::NotificationType notify)
{
    juce::Array<GraphPoint> newPoints (points, juce::jmax (0, numPoints));
    setGraphPoints (newPoints, notify);
}

void Table::setGraphPoints (const juce::Array<GraphPoint>& points, juce::NotificationType notify)
{
    auto sorted = points;

    // Interpolation walks the points from left to right, so they must ascend in x. A stable sort
    // keeps points with equal x in the order given.
    std::stable_sort (sorted.begin(), sorted.end(), [] (const GraphPoint& a, const GraphPoint& b)
    {
        return a.x < b.x;
    });

    {
        ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());
        graphPoints = sorted;
        fillLookUpTable();
    }

    // Sent after the write lock is released, because a listener may call getGraphPoints(), which
    // takes the read lock.
    sendContentChangeMessage (notify, -1);
}

juce::Array<Table::GraphPoint> Table::getGraphPoints() const
{
    ReadWriteSpinLock::ScopedReadLock sl (getDataLock());
    return graphPoints;
}

float Table::getInterpolatedValueFromPoints (float x) const
{
    if (graphPoints.isEmpty())
        return 0.0f;

    if (x <= graphPoints.getFirst().x)
        return graphPoints.getFirst().y;

    for (int i = 1; i < graphPoints.size(); ++i)
    {
        const auto& a = graphPoints.getReference (i - 1);
        const auto& b = graphPoints.getReference (i);

        if (x <= b.x)
        {
            const float width = b.x - a.x;

            if (width <= 0.0f)
                return b.y;

            // Straight segments only: the curved shapes belong to the table editor.
            const float alpha = (x - a.x) / width;
            return a.y + alpha * (b.y - a.y);
        }
    }

    return graphPoints.getLast().y;
}

void Table::fillLookUpTable()
{
    const int size = getTableSize();

    if (numLookUpValues != size)
        allocateLookUpValues (size);

    for (int i = 0; i < size; ++i)
    {
        // Dividing by size - 1 puts the last value exactly at x = 1.
        const float x = size > 1 ? (float) i / (float) (size - 1) : 0.0f;
        lookUpValues[i] = getInterpolatedValueFromPoints (x);
    }
}

float Table::getInterpolatedValue (float normalisedPosition) const noexcept
{
    if (numLookUpValues <= 0)
        return 0.0f;

    // With 512 values, position 0.5 gives pos 255.5, halfway between values 255 and 256.
    const float pos = juce::jlimit (0.0f, 1.0f, normalisedPosition) * (float) (numLookUpValues - 1);
    const int i0 = juce::jlimit (0, numLookUpValues - 1, (int) pos);
    const int i1 = juce::jmin (numLookUpValues - 1, i0 + 1);
    const float alpha = pos - (float) i0;

    return lookUpValues[i0] + alpha * (lookUpValues[i1] - lookUpValues[i0]);
}

void Table::reset()
{
    const GraphPoint points[] = { { 0.0f, 0.0f, 0.5f }, { 1.0f, 1.0f, 0.5f } };
    setGraphPoints (points, 2, juce::sendNotificationAsync);
}

//==============================================================================
SampleLookupTable::SampleLookupTable()
{
    allocateLookUpValues (sampleLookupTableSize);
    // Filling needs getTableSize(), which is pure virtual in Table, so the base constructor cannot
    // do it.
    fillLookUpTable();
}

} // namespace kobu
