#pragma once

#include "complexdata/ComplexDataListener.h"
#include "complexdata/ComplexDataUIBase.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <span>
#include <utility>

namespace kobu
{

/** A curve of points used as a look-up table.

    The curve is a list of graph points (x and y in 0 ... 1, and the curve of the segment that
    ends at the point, 0.5 being straight, smaller values bending it towards the later point's
    x, larger ones towards its y); the table turns it into a fixed number of look-up values
    that the audio thread reads under the data lock. The points have their own lock; the curve
    is computed on the editing thread into a scratch array and copied over the live values in
    one step, so a reader never sees a cleared table.

    The text form is the points as little-endian floats (x, y, curve: 12 bytes a point) in
    MemoryBlock Base64; the default diagonal stores as the empty text. A text that cannot be
    read, or that holds fewer than two whole points, is refused and the points stay.

    The two axes have value-to-text functions that editors show; owners replace them.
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

    /** Follows the points and the looked-up position of tables: a change of the points
        calls graphHasChanged() with the changed point (-1 for several or all), a new display
        position calls indexChanged(). Both come on the thread that delivers the table's
        event: the message thread for collected events, the editing thread for the changes
        that the table sends at once.
    */
    class Listener : public ComplexDataListener<Table>
    {
    public:
        ~Listener() override = default;

        /** The audio side looked up this position (0 ... 1). */
        virtual void indexChanged (float /*position*/) {}

        /** The point at this index changed; -1 when several or all may have. */
        virtual void graphHasChanged (int /*index*/) {}

    private:
        void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override;
    };

    Table();
    ~Table() override;

    /** The value times 100, rounded to a whole number, followed by "%". */
    static juce::String defaultValueToText (float value);

    /** The number of look-up values. */
    virtual int getTableSize() const = 0;

    /** The look-up values (getTableSize() of them). Read them under the data lock. */
    virtual const float* getReadPointer() const noexcept = 0;

    //==============================================================================
    /** Restores the points from the text form; false (points kept) when it cannot be read. */
    bool fromBase64String (const juce::String& text) override;
    juce::String toBase64String() const override        { return exportData(); }

    /** The points as text; the empty text for the default diagonal. */
    juce::String exportData() const;

    /** Replaces the points from the text form (the empty text resets the table). Returns false
        and changes nothing when the text is no table.
    */
    bool restoreData (const juce::String& text);

    //==============================================================================
    /** Changes one point: y and curve clamped to 0 ... 1, and x too unless it is the first or
        last point, whose x stays. An index out of range changes no point; the table is refilled
        and the change is sent at once either way.
    */
    void setTablePoint (int index, float x, float y, float curve);

    /** Appends a point with a straight segment; the refill sorts it into place. The change is
        collected for the next tick.
    */
    void addTablePoint (float x, float y);

    /** Back to the diagonal from (0, 0) to (1, 1); the change is collected for the next tick. */
    void reset();

    /** Replaces the points with the first numToCopy of the given ones (all of them for a
        negative count, and at most as many as are given), refills when asked and sends the
        change at once (as notify says).
    */
    void setGraphPoints (std::span<const GraphPoint> points, int numToCopy, juce::NotificationType notify,
                         bool refill = true);
    void setGraphPoints (const juce::Array<GraphPoint>& points, juce::NotificationType notify);

    juce::Array<GraphPoint> getGraphPoints() const;

    //==============================================================================
    /** Holds the heights of the first and the last point (an editor whose both edges are
        fixed stores them): from now on every refill of the look-up values sets the two end
        points to these heights first, whatever changed the points. A negative height lets
        the edges go again.
    */
    void setFixedStartAndEnd (float startY, float endY);

    /** The fixed heights of the first and last point; negative while the edges are free. */
    std::pair<float, float> getFixedStartAndEnd() const noexcept
    {
        return { fixedStartY.load (std::memory_order_relaxed), fixedEndY.load (std::memory_order_relaxed) };
    }

    /** Recomputes the look-up values from the points (sorting them by x first, and holding
        the fixed end heights).
    */
    void fillLookupTable();

    /** The curve in the unit square, y pointing down (a point (x, y) sits at (x, 1 - y)),
        with four empty sub-paths at the corners so that the bounds are always the whole
        square. A segment whose curve is 0.5 is a line, any other a quadratic Bezier.
        With drawEdges the curve runs from the left edge at the display base line (the bottom
        unless the owner gave another) to the right edge there: the outline of the area under
        the curve, for filling. closePath closes the sub-path.
    */
    void createPath (juce::Path& p, bool closePath, bool drawEdges) const;

    /** Computes numValues values of the curve into the caller's array, value i at
        x = i / (numValues - 1) (a single value is the curve at 0): the path of createPath()
        flattened within 0.001, read where each x crosses it.
    */
    void fillExternalLookupTable (float* values, int numValues) const;

    /** The look-up value at a normalised position, interpolated linearly. Inline, as the
        audio thread calls it per sample.
    */
    float getInterpolatedValue (float normalisedPosition) const noexcept
    {
        if (fixedValues != nullptr)
            return interpolateInside (fixedValues, fixedSize, normalisedPosition);

        return getInterpolatedValueOfResizedTable (normalisedPosition);
    }

    /** The position last looked up, for the editors. Lock-free. */
    void setDisplayedPosition (float position) noexcept  { setDisplayIndex ((double) position); }

    /** The level (0 ... 1) from which an editor fills the area of the drawn curve: 0, the
        bottom, unless the owner gives another (a curve around a neutral middle fills from
        0.5). Only the drawing reads it; it is not part of the text form.
    */
    void setDisplayBaseLine (float level) noexcept
    {
        displayBaseLine.store (std::isfinite (level) ? std::clamp (level, 0.0f, 1.0f) : 0.0f, std::memory_order_relaxed);
    }

    float getDisplayBaseLine() const noexcept           { return displayBaseLine.load (std::memory_order_relaxed); }

    /** The texts of the two axes: defaultValueToText() until an owner gives its own. An empty
        function leaves the values as plain numbers with two decimals.
    */
    void setXTextConverter (const ValueTextConverter& f) { xConverter = f; }
    void setYTextConverter (const ValueTextConverter& f) { yConverter = f; }

    juce::String getXValueText (float x) const          { return xConverter ? xConverter (x) : juce::String (x, 2); }
    juce::String getYValueText (float y) const          { return yConverter ? yConverter (y) : juce::String (y, 2); }

protected:
    /** Where fillLookupTable() writes the values. */
    virtual float* getWritePointer() noexcept = 0;

    /** For a subclass whose values stay at one address with one size for its whole life: the
        look-ups read them without asking the virtual functions each time.
    */
    void setFixedValues (const float* values, int size) noexcept
    {
        fixedValues = size > 0 ? values : nullptr;
        fixedSize = size;
    }

private:
    /** The look-up in `size` values (none: 0). Clamped so that NaN reads the first value: the
        index is then always inside the table.
    */
    static float interpolate (const float* data, int size, float normalisedPosition) noexcept
    {
        if (size <= 0 || data == nullptr)
            return 0.0f;

        return interpolateInside (data, size, normalisedPosition);
    }

    /** interpolate() for values that are there (size > 0). Without a branch, so that a loop of
        look-ups can be vectorised: std::max (0, NaN) is 0.
    */
    static float interpolateInside (const float* data, int size, float normalisedPosition) noexcept
    {
        const float clamped = std::min (1.0f, std::max (0.0f, normalisedPosition));
        const float pos = clamped * (float) (size - 1);
        const int i0 = (int) pos;
        const int i1 = juce::jmin (size - 1, i0 + 1);
        const float alpha = pos - (float) i0;

        return data[i0] + alpha * (data[i1] - data[i0]);
    }

    /** The look-up of a table whose values may move or change size (through the virtual
        functions). Out of line and marked as writing nothing, so that a loop of look-ups into
        a fixed table keeps the table's fields in registers and the compiler can vectorise it.
    */
    [[gnu::pure]] float getInterpolatedValueOfResizedTable (float normalisedPosition) const noexcept;

    const float* fixedValues = nullptr;
    int fixedSize = 0;
    juce::Array<GraphPoint> graphPoints;
    mutable ReadWriteSpinLock graphPointLock;
    std::atomic<float> fixedStartY { -1.0f }, fixedEndY { -1.0f };
    std::atomic<float> displayBaseLine { 0.0f };
    ValueTextConverter xConverter { defaultValueToText }, yConverter { defaultValueToText };

    JUCE_DECLARE_WEAK_REFERENCEABLE (Table)
    JUCE_DECLARE_NON_COPYABLE (Table)
};

//==============================================================================
/** The table that modules, nodes and scripts own: 512 look-up values (value i belongs to
    x = i / 511), filled from the default diagonal when it is made.
*/
class SampleLookupTable : public Table
{
public:
    static constexpr int sampleLookupTableSize = 512;

    SampleLookupTable();

    int getTableSize() const override                   { return sampleLookupTableSize; }
    const float* getReadPointer() const noexcept override { return values; }

    /** The look-up of the modules that read the table per note or per control sample: the
        index is x * 512 * the look-up scale; from 511 on it gives the last value, below
        that the two neighbouring values interpolated linearly. It takes no lock: the values
        are replaced in one copy by fillLookupTable(). A position below 0 (or not a number)
        reads the first value.
    */
    float interpolatedLookup (double x) const noexcept
    {
        const double index = x * (double) sampleLookupTableSize * lookupScale.load (std::memory_order_relaxed);

        if (index >= (double) (sampleLookupTableSize - 1))
            return values[sampleLookupTableSize - 1];

        if (! (index > 0.0))
            return values[0];

        const int i = (int) index;
        const float f = (float) (index - (double) i);
        return values[i] * (1.0f - f) + values[i + 1] * f;
    }

    /** The factor of interpolatedLookup()'s index (1 when made). */
    void setLookupScale (double newScale) noexcept      { lookupScale.store (newScale, std::memory_order_relaxed); }
    double getLookupScale() const noexcept              { return lookupScale.load (std::memory_order_relaxed); }

private:
    float* getWritePointer() noexcept override          { return values; }

    float values[sampleLookupTableSize] = {};
    std::atomic<double> lookupScale { 1.0 };

    JUCE_DECLARE_NON_COPYABLE (SampleLookupTable)
};

} // namespace kobu
