#pragma once

#include "ui/complexdata/ComplexDataUIBase.h"

#include <functional>

namespace kobu
{

/** A curve of points used as a look-up table.

    The curve is a list of graph points (x and y in 0 ... 1, and the curve of the segment that
    ends at the point, 0.5 being straight); the table turns it into a fixed number of look-up
    values that the audio thread reads under the data lock. Points and values change together
    under the lock, so a reader never sees a half-updated table.

    The two axes have value-to-text functions that editors show; owners replace them (a
    velocity modulator shows 0 ... 127 on the x axis, a modulator chain its own unit on the y
    axis).
*/
class Table : public ComplexDataUIBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Table>;
    using ValueTextConverter = std::function<juce::String (float)>;

    /** One point of the curve. */
    struct GraphPoint
    {
        float x = 0.0f;
        float y = 0.0f;
        float curve = 0.5f;

        bool operator== (const GraphPoint& other) const noexcept
        {
            return x == other.x && y == other.y && curve == other.curve;
        }
    };

    Table();
    ~Table() override;

    /** The value times 100, rounded to a whole number, followed by "%". */
    static juce::String defaultValueToText (float value);

    /** The number of look-up values. */
    virtual int getTableSize() const = 0;

    /** Replaces the graph points under the table lock and refills the look-up values. */
    void setGraphPoints (const GraphPoint* points, int numPoints, juce::NotificationType notify);
    void setGraphPoints (const juce::Array<GraphPoint>& points, juce::NotificationType notify);

    juce::Array<GraphPoint> getGraphPoints() const;

    /** Fills the look-up values from the graph points. */
    void fillLookUpTable();

    /** The curve at x (0 ... 1), interpolated from the graph points. */
    float getInterpolatedValueFromPoints (float x) const;

    /** The look-up value nearest below a normalised position, interpolated linearly. */
    float getInterpolatedValue (float normalisedPosition) const noexcept;

    /** The look-up values (getTableSize() of them). Read them under the data lock. */
    const float* getReadPointer() const noexcept       { return lookUpValues.getData(); }

    void setXTextConverter (const ValueTextConverter& f) { xConverter = f; }
    void setYTextConverter (const ValueTextConverter& f) { yConverter = f; }

    juce::String getXValueText (float x) const          { return xConverter ? xConverter (x) : defaultValueToText (x); }
    juce::String getYValueText (float y) const          { return yConverter ? yConverter (y) : defaultValueToText (y); }

    /** Restores the default curve: a straight line from (0, 0) to (1, 1). */
    void reset();

protected:
    /** Sizes the look-up values; derived classes call it from their constructors. */
    void allocateLookUpValues (int size);

private:
    juce::Array<GraphPoint> graphPoints;
    juce::HeapBlock<float> lookUpValues;
    int numLookUpValues = 0;
    ValueTextConverter xConverter, yConverter;

    JUCE_DECLARE_NON_COPYABLE (Table)
};

//==============================================================================
/** The table that modules own: 512 look-up values, filled once from the default curve when it
    is made.
*/
class SampleLookupTable : public Table
{
public:
    static constexpr int sampleLookupTableSize = 512;

    SampleLookupTable();

    int getTableSize() const override                   { return sampleLookupTableSize; }
};

} // namespace kobu
