#pragma once

#include "scripting/api/ConstScriptingObject.h"

#include <juce_graphics/juce_graphics.h>

namespace kobu
{

/** The point [x, y] of a two-element array, each element sanitised; anything else gives
    (0, 0) and, with a result, a failure.
*/
juce::Point<float> getPointFromVar (const juce::var& value, juce::Result* result = nullptr);

/** A float point as the array [x, y] of doubles. */
juce::var pointToScriptArray (juce::Point<float> p);

/** The stroke of a path from a script value: a number is the thickness (mitered, butt); an
    object has "Thickness", "JointStyle" ("mitered", "curved", "beveled") and "EndCapStyle"
    ("butt", "square", "rounded"); a missing or unknown style name keeps mitered and butt.
*/
juce::PathStrokeType getStrokeTypeFromVar (const juce::var& value);

/** True when every coordinate of the path is finite (drawing a path with an infinite or NaN
    coordinate would hand the rasteriser an unbounded area).
*/
bool isFinitePath (const juce::Path& path) noexcept;

namespace ScriptingObjects
{

/**
    The vector path of scripts: built with drawing commands, loaded from stored data (Base64
    or an array of bytes), transformed and measured. The graphics object copies it into the
    actions it records, so later changes do not reach a list already recorded.

    Stored data comes from outside: loadFromData() checks a Base64 text's claimed size before
    decoding it and reads the bytes with JUCE's bounded path reader.
*/
class PathObject : public ConstScriptingObject
{
public:
    explicit PathObject (ProcessorWithScriptingContent* processor);
    ~PathObject() override;

    juce::Identifier getObjectName() const override;
    juce::String getDisplayName() const override                { return "Path"; }
    juce::String getValueText() const override;

    /** Loads the path from a Base64 text, an array of bytes or another Path object; anything
        else leaves it as it is. A text that is not a valid Base64 block, or data that holds a
        coordinate that is not finite, leaves it empty.
    */
    void loadFromData (const juce::var& data);

    /** Reads the text form of juce::Path::toString(); a text with a coordinate that is not
        finite leaves the path empty.
    */
    void fromString (const juce::String& text);

    /** The path's stream form as Base64 text. */
    juce::String toBase64() const;

    void addPolygon (juce::Point<float> centre, int numSides, float radius, float startAngle);

    /** The point where the line first meets the path, or false. */
    juce::var getIntersection (juce::Point<float> start, juce::Point<float> end, bool keepSectionOutsidePath) const;

    /** The y of the path at x, or void. */
    juce::var getYAt (float x) const;

    juce::Point<float> getPointOnPath (float distance) const;

    /** The outline (dashed when dashes are given) as a new object. */
    juce::var createStrokedPath (const juce::var& strokeData, const juce::var& dotData);

    juce::Path& getPath() noexcept                              { return path; }
    const juce::Path& getPath() const noexcept                  { return path; }

private:
    juce::Path path;

    JUCE_DECLARE_NON_COPYABLE (PathObject)
};

} // namespace ScriptingObjects
} // namespace kobu
