/*
 * Turns the drawing calls of a script into action objects and records them, in call order, with
 * the object's drawActionHandler; no pixels are drawn here. The constructor registers captureless
 * lambdas that receive the object as an argument, convert the script values and pass a new action
 * to add or addPost. What goes through addPost needs an open layer, so beginLayer or
 * beginBlendLayer must come before it and endLayer after it. The font name, size and kerning are
 * also kept in the object, because getStringWidth answers at once and measures with the font set
 * last. Input that cannot be used mostly ends in a call that records nothing.
 */
#include "scripting/graphics/GraphicsObject.h"

#include "scripting/components/ScriptPanel.h"

#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"
#include "scripting/api/engine/ScriptedLookAndFeel.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "scripting/graphics/ImageEffects.h"
#include "scripting/graphics/MarkdownObject.h"
#include "scripting/graphics/SVGObject.h"
#include "scripting/objects/ScriptFFT.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/graphics/ScriptRectangle.h"
#include "scripting/graphics/ScriptShader.h"
#include "scripting/graphics/ScriptedPostDrawActions.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu
{

// The position of a name in this list is also the index of its flag in getJustificationFromName,
// so a new name must be inserted at the same place in both. The static list is built on the first
// call and lives on, which keeps the returned reference valid.
const juce::StringArray& getJustificationNames()
{
    static const juce::StringArray names { "left", "right", "top", "bottom", "centred", "centredTop", "centredBottom",
                                           "topLeft", "topRight", "bottomLeft", "bottomRight" };
    return names;
}

// Looks the name up case-sensitively and returns the flag at the same index. An unknown name,
// which includes an empty one, gives centred and a failure in result if the caller passed one; on
// success result is left untouched, so the caller has to initialise it.
juce::Justification getJustificationFromName (const juce::String& name, juce::Result* result)
{
    // Must have the same order and length as getJustificationNames: "top" is found at index 2 and
    // values[2] is Justification::top. With fewer entries here than names, the lookup at the end
    // would read past the array.
    static const int values[] = { juce::Justification::left, juce::Justification::right, juce::Justification::top,
                                  juce::Justification::bottom, juce::Justification::centred, juce::Justification::centredTop,
                                  juce::Justification::centredBottom, juce::Justification::topLeft, juce::Justification::topRight,
                                  juce::Justification::bottomLeft, juce::Justification::bottomRight };

    const auto index = getJustificationNames().indexOf (name);

    if (index < 0)
    {
        if (result != nullptr)
            *result = juce::Result::fail ("Unknown justification: " + name);

        return juce::Justification::centred;
    }

    return juce::Justification (values[index]);
}

namespace ScriptingObjects
{

using V = const juce::var&;
using namespace ScriptedDrawActions;
namespace Post = ScriptedPostDrawActions;

/** The method bodies: argument conversion and the action each one records. */
struct GraphicsMethods
{
    /** The object of a call: the engine calls the methods of this table only with it. */
    static GraphicsObject& get (ApiClass* o)
    {
        // Tells the compiler that null cannot occur, so this is no runtime check: a call with null
        // is undefined behaviour. The cast below is unchecked too, so o must really be a
        // GraphicsObject.
        if (o == nullptr)
            __builtin_unreachable();

        return *static_cast<GraphicsObject*> (o);
    }

    // Hands the action to the handler and returns undefined, so that a method lambda can record
    // and return in one statement.
    static juce::var add (ApiClass* o, DrawActions::ActionBase* a)
    {
        get (o).drawActionHandler.addDrawAction (a);
        return juce::var::undefined();
    }

    static juce::var addPost (ApiClass* o, DrawActions::PostActionBase* p)
    {
        // Effects belong to the open layer; without one the effect is dropped.
        juce::ReferenceCountedObjectPtr<DrawActions::PostActionBase> owned (p);

        // The reference held by owned spans the whole call: with no layer to take the effect, the
        // count falls to zero on return and the effect is deleted instead of leaking.
        if (auto* layer = get (o).drawActionHandler.getCurrentLayer())
            layer->addPostAction (p);

        return juce::var::undefined();
    }

    static juce::Colour colour (V v)                    { return juce::Colour (getColourValueFromVar (v)); }
    // Narrows to float before sanitising, so a double that is finite but too large for a float is
    // also seen by sanitiseFloat in its final form.
    static float clean (V v)                            { return sanitiseFloat ((float) (double) v); }
    // Unlike clean, this passes NaN and infinity on unchanged. A caller that cannot accept them
    // has to test the value itself, as noise does with the properties of its object.
    static float num (V v)                              { return (float) (double) v; }

    // Hands the object's own rectangleResult to the conversion, so a call through this helper
    // writes no result that is shared between graphics objects.
    static juce::Rectangle<float> area (ApiClass* o, V v)
    {
        return getRectangleFromVar (v, &get (o).rectangleResult);
    }

    // The lookup result is dropped on purpose: a misspelt name from the script draws centred text
    // instead of stopping the call.
    static juce::Justification justification (V v)
    {
        juce::Result ignored = juce::Result::ok();
        return getJustificationFromName (v.toString(), &ignored);
    }

    // Lets fillPath and drawPath tell a target area from any other argument. With an area they
    // stretch the path onto it; with something else, such as a number, the path keeps its own
    // coordinates.
    static bool isArea (V v)
    {
        return v.isArray() || dynamic_cast<RectangleDynamicObject*> (v.getObject()) != nullptr;
    }

    /** The path object of a value; null for another value, and for a path with a coordinate
        that is not finite (which the rasteriser cannot bound).
    */
    static PathObject* path (V v)
    {
        auto* p = dynamic_cast<PathObject*> (v.getObject());
        return p != nullptr && isFinitePath (p->getPath()) ? p : nullptr;
    }

    // Reads the corner argument in its two forms, a plain number or an object with CornerSize and
    // Rounded. The size is returned through cornerSize and the flags as the result; with a plain
    // number, or without a Rounded array, the flags keep the defaults of CornerFlags.
    static CornerFlags corners (V data, float& cornerSize)
    {
        CornerFlags c;

        if (auto* obj = data.getDynamicObject())
        {
            cornerSize = clean (obj->getProperty ("CornerSize"));

            if (auto* rounded = obj->getProperty ("Rounded").getArray())
            {
                // Entries beyond the end of the array count as false. Rounded = [1, 0, 1]
                // therefore rounds the top left and bottom left corners, and leaves the top right
                // and the bottom right (index 3, not present) square.
                auto flagAt = [rounded] (int i) { return i < rounded->size() && (bool) rounded->getReference (i); };
                c.allRounded = false;
                c.topLeft = flagAt (0);
                c.topRight = flagAt (1);
                c.bottomLeft = flagAt (2);
                c.bottomRight = flagAt (3);
            }
        }
        else
        {
            cornerSize = clean (data);
        }

        return c;
    }

    // Radius and offset are cut to whole numbers towards zero, so an offset of (2.7, -2.7) becomes
    // (2, -2). The spread is not set here and keeps the default of ShadowParameters.
    static ShadowParameters shadowFrom (V colourValue, V radius, juce::Point<float> offset, bool inner)
    {
        ShadowParameters s;
        s.colour = colour (colourValue);
        s.radius = (int) radius;
        s.offset = { (int) offset.x, (int) offset.y };
        s.inner = inner;
        return s;
    }

    // Shared by the drop and the inner shadow, which differ only in the flag. A value that path()
    // rejects records nothing.
    static juce::var shadowFromPath (ApiClass* o, V pathValue, V areaValue, V colourValue, V radius, V offset, bool inner)
    {
        auto* p = path (pathValue);

        if (p == nullptr)
            return juce::var::undefined();

        auto& g = get (o);
        // The transform is applied to a copy, because the path object belongs to the script and
        // may be drawn again with another area.
        auto copy = p->getPath();
        const auto a = area (o, areaValue);
        copy.applyTransform (Post::getFitTransform (copy.getBounds(), a));

        return add (o, new drawDropShadowFromPath (shadowFrom (colourValue, radius, getPointFromVar (offset, &g.rectangleResult), inner), copy));
    }

    // Builds a triangle in a unit square with its tip at the top centre, rotates it and then
    // stretches its bounds onto the area. A null stroke fills the shape, otherwise the outline is
    // drawn.
    static juce::var triangle (ApiClass* o, V areaValue, V angle, const juce::PathStrokeType* stroke)
    {
        juce::Path p;
        p.startNewSubPath (0.5f, 0.0f);
        p.lineTo (1.0f, 1.0f);
        p.lineTo (0.0f, 1.0f);
        p.closeSubPath();
        // The angle is in radians and the rotation is about the origin, not the centre; the shift
        // this causes vanishes in the fit that follows, so the fit has to come second. With a
        // quarter turn the tip (0.5, 0) goes to (0, 0.5) and the base to x = -1, which gives a
        // triangle that points right.
        p.applyTransform (juce::AffineTransform::rotation (num (angle)));
        p.applyTransform (Post::getFitTransform (p.getBounds(), area (o, areaValue)));

        if (stroke != nullptr)
            return add (o, new drawPath (p, *stroke));

        return add (o, new fillPath (p));
    }

    // Does two things that must stay together: it stores the font values that getStringWidth reads
    // later, and records the action that sets the font for drawing. If only one were done,
    // measured and drawn text would differ.
    static juce::var setFontWith (ApiClass* o, V name, V size, float kerning)
    {
        auto& g = get (o);
        g.currentFontName = name.toString();
        g.currentFontSize = clean (size);
        g.currentKerning = kerning;
        g.currentFont = g.getFont (g.currentFontName, g.currentFontSize).withExtraKerningFactor (kerning);
        return add (o, new setFont (g.currentFont));
    }

    // Expects a flat array: colour, x, y of the start, then colour, x, y of the end, optionally a
    // radial flag and further pairs of colour and position. Fewer than six entries, or no array,
    // record nothing, so the previous fill stays in force.
    static juce::var gradient (ApiClass* o, V data)
    {
        auto* a = data.getArray();

        if (a == nullptr || a->size() < 6)
            return juce::var::undefined();

        const auto& v = *a;
        juce::ColourGradient grad (colour (v[0]), num (v[1]), num (v[2]), colour (v[3]), num (v[4]), num (v[5]), false);

        if (v.size() >= 7)
        {
            grad.isRadial = (bool) v[6];

            // The pairs start behind the radial flag. With nine entries there is one extra stop,
            // the colour v[7] at position v[8]; with eight entries the colour v[7] has no position
            // and is added at 0.0.
            for (int i = 7; i < v.size(); i += 2)
                grad.addColour (i + 1 < v.size() ? (double) v[i + 1] : 0.0, colour (v[i]));
        }

        return add (o, new setGradientFill (grad));
    }

    /** The picture that the owner (a panel or a look-and-feel object) loaded under that name;
        a null image for any other owner or name.
    */
    static juce::Image loadedImage (ApiClass* o, const juce::String& name)
    {
        auto* self = static_cast<GraphicsObject*> (o);
        auto* parent = self != nullptr ? self->getParent() : nullptr;

        if (auto* panel = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (parent))
            return panel->getLoadedImage (name);

        if (auto* laf = dynamic_cast<ScriptedLookAndFeel*> (parent))
            return laf->getLoadedImage (name);

        return {};
    }

    /** The x offset is read and not used: the picture is scaled by its width to the area's
        width, and the y offset is the first of its rows that is drawn.
    */
    static juce::var image (ApiClass* o, V name, V areaValue, V yOffset)
    {
        if (const auto picture = loadedImage (o, name.toString()); picture.isValid())
        {
            const auto a = area (o, areaValue);

            // The width is the divisor of the scale below, so an area without width must leave
            // before it. A picture 200 pixels wide on an area of width 100 gives a scale of 2.
            if (a.getWidth() == 0.0f)
                return juce::var::undefined();

            return add (o, new drawImage (picture, a, (float) ((double) picture.getWidth() / (double) a.getWidth()), (int) yOffset));
        }

        // No loaded image to show: a grey box with a black frame and "XXX".
        const auto a = area (o, areaValue);
        // The order of these actions matters: the grey has to be set before the box is filled, and
        // black before the frame and the text are drawn over it.
        add (o, new setColour (juce::Colour (0xff808080)));
        add (o, new fillRect (a));
        add (o, new setColour (juce::Colour (0xff000000)));
        add (o, new drawRect (a, 1.0f));
        add (o, new setFont (StaticTypefaces::getDefaultFont (14.0f)));
        return add (o, new drawText ("XXX", a, juce::Justification::centred));
    }

    // Takes either a number, which is the strength over the whole component, or an object with
    // alpha, monochromatic, scaleFactor and area. The action goes through add and not addPost, so
    // it can be recorded without an open layer.
    static juce::var noise (ApiClass* o, V data)
    {
        auto* self = static_cast<GraphicsObject*> (o);

        if (self == nullptr)
            return juce::var::undefined();

        auto& g = *self;
        int width = 0, height = 0;

        // The size is only known if the parent is a script component. For another parent it stays
        // 0 x 0, so the number form records nothing and the object form needs an area array of its
        // own.
        if (auto* c = dynamic_cast<ScriptingApi::Content::ScriptComponent*> (g.getParent()))
        {
            width = (int) c->getPropertyValue ("width");
            height = (int) c->getPropertyValue ("height");
        }

        auto& cache = g.drawActionHandler.getNoiseMapCache();

        if (data.isDouble())
        {
            if (width < 1 || height < 1)
                return juce::var::undefined();

            return add (o, new Post::addNoise (cache, juce::jlimit (0.0f, 1.0f, num (data)), 1.0f, { 0, 0, width, height }, false));
        }

        auto* obj = data.getDynamicObject();

        if (obj == nullptr)
            return juce::var::undefined();

        const auto alpha = obj->hasProperty ("alpha") ? num (obj->getProperty ("alpha")) : 0.0f;
        const auto mono = (bool) obj->getProperty ("monochromatic");
        auto scale = obj->hasProperty ("scaleFactor") ? num (obj->getProperty ("scaleFactor")) : 1.0f;
        const auto areaValue = obj->getProperty ("area");
        const auto r = areaValue.isArray() ? getIntRectangleFromVar (areaValue) : juce::Rectangle<int> (0, 0, width, height);

        if (r.getWidth() < 1 || r.getHeight() < 1)
            return juce::var::undefined();

        // A scaleFactor of -1 asks for the scale factor of the handler. This has to be resolved
        // before the clamp below, which would turn -1 into 0.125. The result is held between 0.125
        // and 2, so a factor of 3 becomes 2.
        if (scale == -1.0f)
            scale = g.drawActionHandler.getScaleFactor();

        // Comes after the replacement so that it covers the handler's factor as well. The clamp
        // alone would not help with NaN, as comparisons with NaN are false and jlimit would return
        // it unchanged.
        if (! std::isfinite (scale))
            scale = 1.0f;

        return add (o, new Post::addNoise (cache, juce::jlimit (0.0f, 1.0f, std::isfinite (alpha) ? alpha : 0.0f),
                                           juce::jlimit (0.125f, 2.0f, scale), r, mono));
    }

    static juce::var mask (ApiClass* o, V pathValue, V areaValue, V invert)
    {
        // Leaves early when there is no layer, since addPost would drop the mask anyway and the
        // path need not be copied and transformed.
        if (get (o).drawActionHandler.getCurrentLayer() == nullptr)
            return juce::var::undefined();

        auto* p = path (pathValue);

        if (p == nullptr)
            return juce::var::undefined();

        const auto a = area (o, areaValue);
        auto copy = p->getPath();
        const auto b = copy.getBounds();

        // A path without width or height has no inside to stretch onto the area: the mask
        // is empty (instead of a transform that divides by zero).
        if (b.getWidth() > 0.0f && b.getHeight() > 0.0f)
            copy.applyTransform (Post::getFitTransform (b, a));
        else
            copy.clear();

        return addPost (o, new Post::applyMask (copy, (bool) invert));
    }
};

//==============================================================================
GraphicsObject::GraphicsObject (ProcessorWithScriptingContent* processor, ConstScriptingObject* parentObject)
    : ConstScriptingObject (processor, 0),
      parent (parentObject)
{
    using M = GraphicsMethods;

    // Every graphics object reads the same method tables, registered with the first one: a
    // look-and-feel makes an object for each widget and function it draws, and a fresh editor
    // makes them all again.
    static ClassMethods classMethods;

    // Because the table is shared between objects, a method lambda must not capture this or
    // anything else of the object under construction; it reaches its object through the argument
    // o. The digit in registerMethodN is the number of arguments the lambda takes after o.
    useClassMethods (classMethods, [this]
    {
        registerMethod1 ("fillAll", [] (ApiClass* o, V c) { return M::add (o, new fillAll (M::colour (c))); });
        registerMethod1 ("setColour", [] (ApiClass* o, V c) { return M::add (o, new setColour (M::colour (c))); });
        registerMethod1 ("setOpacity", [] (ApiClass* o, V a) { return M::add (o, new setOpacity (M::num (a))); });
        registerMethod2 ("drawRect", [] (ApiClass* o, V a, V b) { return M::add (o, new drawRect (M::area (o, a), M::clean (b))); });
        registerMethod1 ("fillRect", [] (ApiClass* o, V a) { return M::add (o, new fillRect (M::area (o, a))); });
        registerMethod3 ("drawRoundedRectangle", [] (ApiClass* o, V a, V corner, V border)
        {
            float size = 0.0f;
            const auto flags = M::corners (corner, size);
            return M::add (o, new drawRoundedRectangle (M::area (o, a), size, M::clean (border), flags));
        });
        registerMethod2 ("fillRoundedRectangle", [] (ApiClass* o, V a, V corner)
        {
            float size = 0.0f;
            const auto flags = M::corners (corner, size);
            return M::add (o, new fillRoundedRect (M::area (o, a), size, flags));
        });
        // The script passes both x values first and then both y values, while the action takes
        // points. The arguments 0, 100, 10, 20 therefore draw from (0, 10) to (100, 20).
        registerMethod5 ("drawLine", [] (ApiClass* o, V x1, V x2, V y1, V y2, V t)
        {
            return M::add (o, new drawLine (M::clean (x1), M::clean (y1), M::clean (x2), M::clean (y2), M::clean (t)));
        });
        registerMethod3 ("drawHorizontalLine", [] (ApiClass* o, V y, V l, V r) { return M::add (o, new drawHorizontalLine ((int) y, M::clean (l), M::clean (r))); });
        registerMethod3 ("drawVerticalLine", [] (ApiClass* o, V x, V t, V b) { return M::add (o, new drawVerticalLine ((int) x, M::clean (t), M::clean (b))); });
        registerMethod2 ("setFont", [] (ApiClass* o, V name, V size) { return M::setFontWith (o, name, size, 0.0f); });
        registerMethod3 ("setFontWithSpacing", [] (ApiClass* o, V name, V size, V spacing) { return M::setFontWith (o, name, size, M::num (spacing)); });
        registerMethod2 ("drawText", [] (ApiClass* o, V t, V a) { return M::add (o, new drawText (t.toString(), M::area (o, a), juce::Justification::centred)); });
        registerMethod3 ("drawAlignedText", [] (ApiClass* o, V t, V a, V j) { return M::add (o, new drawText (t.toString(), M::area (o, a), M::justification (j))); });
        // With an object, a missing Colour means opaque black and the other missing properties
        // count as zero. With any other value the shadow colour is fully transparent, so the text
        // is recorded with a shadow that does not show.
        registerMethod4 ("drawAlignedTextShadow", [] (ApiClass* o, V t, V a, V j, V data)
        {
            ShadowParameters s;

            if (auto* obj = data.getDynamicObject())
            {
                s.colour = obj->hasProperty ("Colour") ? M::colour (obj->getProperty ("Colour")) : juce::Colour (0xff000000);
                const auto offset = getPointFromVar (obj->getProperty ("Offset"));
                s.offset = { (int) offset.x, (int) offset.y };
                s.inner = (bool) obj->getProperty ("Inner");
                s.radius = (int) obj->getProperty ("Radius");
                s.spread = (int) obj->getProperty ("Spread");
            }
            else
            {
                s.colour = juce::Colour (0);
                s.radius = 1;
            }

            return M::add (o, new drawTextShadow (t.toString(), M::area (o, a), M::justification (j), s));
        });
        registerMethod5 ("drawFittedText", [] (ApiClass* o, V t, V a, V j, V lines, V scale)
        {
            const auto r = M::area (o, a);
            // Rounds to the nearest whole number and, in the default rounding mode, halves to the
            // even one: 2.5 becomes 2 and 3.5 becomes 4. Position and size are rounded separately.
            auto even = [] (float v) { return (int) std::nearbyint (v); };
            return M::add (o, new drawFittedText (t.toString(), { even (r.getX()), even (r.getY()), even (r.getWidth()), even (r.getHeight()) },
                                                  M::justification (j), (int) lines, M::num (scale)));
        });
        registerMethod5 ("drawMultiLineText", [] (ApiClass* o, V t, V start, V width, V j, V leading)
        {
            // Reads the start point as [x, y]. A missing entry, or a value that is no array, gives
            // 0, so the text then starts at the origin.
            auto at = [&start] (int i) { return start.isArray() && i < start.size() ? (int) start[i] : 0; };
            return M::add (o, new drawMultiLineText (t.toString(), at (0), at (1), (int) width, M::justification (j), M::num (leading)));
        });
        // The renderer's own action is recorded: later changes of the renderer show in the list.
        registerMethod1 ("drawMarkdownText", [] (ApiClass* o, V renderer)
        {
            if (auto* m = dynamic_cast<MarkdownObject*> (renderer.getObject()))
                return M::add (o, m->getAction().get());

            return juce::var::undefined();
        });
        registerMethod3 ("drawSVG", [] (ApiClass* o, V svg, V a, V opacity)
        {
            if (dynamic_cast<SVGObject*> (svg.getObject()) == nullptr)
                return juce::var::undefined();

            return M::add (o, new drawSVG (svg, getRectangleFromVar (a), M::num (opacity)));
        });
        registerMethod1 ("setGradientFill", [] (ApiClass* o, V data) { return M::gradient (o, data); });
        registerMethod2 ("drawEllipse", [] (ApiClass* o, V a, V t) { return M::add (o, new drawEllipse (M::area (o, a), M::num (t))); });
        registerMethod1 ("fillEllipse", [] (ApiClass* o, V a) { return M::add (o, new fillEllipse (M::area (o, a))); });
        registerMethod4 ("drawImage", [] (ApiClass* o, V name, V a, V, V yOffset) { return M::image (o, name, a, yOffset); });
        // The area is converted to whole numbers here, unlike in the rectangle methods above, and
        // the shadow has no offset and lies outside the shape.
        registerMethod3 ("drawDropShadow", [] (ApiClass* o, V a, V c, V radius)
        {
            juce::Path p;
            p.addRectangle (getIntRectangleFromVar (a, &M::get (o).rectangleResult));
            return M::add (o, new drawDropShadow (p, M::shadowFrom (c, radius, {}, false)));
        });
        registerMethod5 ("drawDropShadowFromPath", [] (ApiClass* o, V p, V a, V c, V r, V off) { return M::shadowFromPath (o, p, a, c, r, off, false); });
        registerMethod5 ("drawInnerShadowFromPath", [] (ApiClass* o, V p, V a, V c, V r, V off) { return M::shadowFromPath (o, p, a, c, r, off, true); });
        registerMethod2 ("addDropShadowFromAlpha", [] (ApiClass* o, V c, V r) { return M::add (o, new addDropShadowFromAlpha (M::colour (c), (int) r)); });
        registerMethod3 ("drawTriangle", [] (ApiClass* o, V a, V angle, V thickness)
        {
            const juce::PathStrokeType stroke (M::num (thickness), juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
            return M::triangle (o, a, angle, &stroke);
        });
        registerMethod2 ("fillTriangle", [] (ApiClass* o, V a, V angle) { return M::triangle (o, a, angle, nullptr); });
        registerMethod2 ("fillPath", [] (ApiClass* o, V p, V a)
        {
            auto* po = M::path (p);

            if (po == nullptr)
                return juce::var::undefined();

            auto copy = po->getPath();
            const auto b = copy.getBounds();

            // A path without width or height encloses nothing to fill, and fitting it would divide
            // by zero. The test is made even when no area is given.
            if (! (b.getWidth() > 0.0f && b.getHeight() > 0.0f))
                return juce::var::undefined();

            if (M::isArea (a))
                copy.applyTransform (ScriptedPostDrawActions::getFitTransform (b, M::area (o, a)));

            return M::add (o, new fillPath (copy));
        });
        registerMethod3 ("drawPath", [] (ApiClass* o, V p, V a, V stroke)
        {
            auto* po = M::path (p);

            if (po == nullptr)
                return juce::var::undefined();

            auto copy = po->getPath();

            // The size is tested only when the path is to be fitted. A straight horizontal line
            // has bounds of zero height and cannot be stretched, but it can still be stroked in
            // its own coordinates.
            if (M::isArea (a))
            {
                const auto b = copy.getBounds();
                const auto r = M::area (o, a);

                if (! (b.getWidth() > 0.0f && b.getHeight() > 0.0f && r.getWidth() > 0.0f && r.getHeight() > 0.0f))
                    return juce::var::undefined();

                copy.applyTransform (ScriptedPostDrawActions::getFitTransform (b, r));
            }

            return M::add (o, new drawPath (copy, getStrokeTypeFromVar (stroke)));
        });
        // Records a transform about the given centre, with the angle in radians.
        registerMethod2 ("rotate", [] (ApiClass* o, V angle, V centre)
        {
            const auto c = getPointFromVar (centre, &M::get (o).rectangleResult);
            return M::add (o, new addTransform (juce::AffineTransform::rotation (M::clean (angle), c.x, c.y)));
        });
        registerMethod2 ("drawFFTSpectrum", [] (ApiClass* o, V fft, V a)
        {
            auto* f = dynamic_cast<ScriptFFT*> (fft.getObject());

            if (f == nullptr)
                return juce::var::undefined();

            // The spectrum of the last run as it is now: later runs do not change this action.
            auto image = f->getOutputSpectrum();

            // The output spectrum has priority; the input spectrum is used only when there is no
            // valid output image. Without parameters the resampling quality falls back to 0.
            if (! image.isValid())
                image = f->getInputSpectrum();

            const auto parameters = f->getParameters();
            const int quality = parameters != nullptr ? parameters->resamplingQuality : 0;
            return M::add (o, new drawFFTSpectrum (quality, image, getRectangleFromVar (a)));
        });
        // Opens the layer to which the effects recorded after it belong. The flag is passed on to
        // the ActionLayer.
        registerMethod1 ("beginLayer", [] (ApiClass* o, V onParent)
        {
            M::get (o).drawActionHandler.beginLayer (new DrawActions::ActionLayer ((bool) onParent));
            return juce::var::undefined();
        });
        registerMethod1 ("gaussianBlur", [] (ApiClass* o, V amount) { return M::addPost (o, new Post::guassianBlur ((int) amount)); });
        registerMethod1 ("boxBlur", [] (ApiClass* o, V amount) { return M::addPost (o, new Post::boxBlur ((int) amount)); });
        registerMethod0 ("desaturate", [] (ApiClass* o) { return M::addPost (o, new Post::desaturate()); });
        registerMethod1 ("addNoise", [] (ApiClass* o, V data) { return M::noise (o, data); });
        registerMethod3 ("applyMask", [] (ApiClass* o, V p, V a, V invert) { return M::mask (o, p, a, invert); });
        registerMethod2 ("flip", [] (ApiClass* o, V horizontally, V a)
        {
            const auto r = getIntRectangleFromVar (a, &M::get (o).rectangleResult);
            // Mirrors by negating one axis and shifting it back by the size of the area: with a
            // width of 100, x = 10 lands on -10 + 100 = 90. Only the width or height of the area
            // enters the transform, not its position.
            const auto t = (bool) horizontally ? juce::AffineTransform (-1.0f, 0.0f, (float) r.getWidth(), 0.0f, 1.0f, 0.0f)
                                               : juce::AffineTransform (1.0f, 0.0f, 0.0f, 0.0f, -1.0f, (float) r.getHeight());
            return M::add (o, new addTransform (t));
        });
        registerMethod3 ("applyHSL", [] (ApiClass* o, V h, V s, V l) { return M::addPost (o, new Post::applyHSL (M::num (h), M::num (s), M::num (l))); });
        registerMethod1 ("applyGamma", [] (ApiClass* o, V gamma) { return M::addPost (o, new Post::applyGamma (M::num (gamma))); });
        registerMethod2 ("applyGradientMap", [] (ApiClass* o, V a, V b) { return M::addPost (o, new Post::applyGradientMap (M::colour (a), M::colour (b))); });
        registerMethod1 ("applySharpness", [] (ApiClass* o, V d) { return M::addPost (o, new Post::applySharpness ((int) d)); });
        registerMethod0 ("applySepia", [] (ApiClass* o) { return M::addPost (o, new Post::applySepia()); });
        registerMethod3 ("applyVignette", [] (ApiClass* o, V a, V b, V c) { return M::addPost (o, new Post::applyVignette (M::num (a), M::num (b), M::num (c))); });
        // Unlike the other drawing methods this one reports to the script: false if the value is
        // no shader and nothing was recorded, true once the action is added. The area is rounded
        // in the same way as for fitted text.
        registerMethod2 ("applyShader", [] (ApiClass* o, V shader, V a)
        {
            auto* s = dynamic_cast<ScriptShader*> (shader.getObject());

            if (s == nullptr)
                return juce::var (false);

            const auto r = M::area (o, a);
            auto even = [] (float v) { return (int) std::nearbyint (v); };
            M::add (o, new ScriptedDrawActions::addShader (&M::get (o).drawActionHandler, s, { even (r.getX()), even (r.getY()), even (r.getWidth()), even (r.getHeight()) }));
            return juce::var (true);
        });
        registerMethod0 ("endLayer", [] (ApiClass* o) { M::get (o).drawActionHandler.endLayer(); return juce::var::undefined(); });
        registerMethod2 ("beginBlendLayer", [] (ApiClass* o, V mode, V alpha)
        {
            // A JUCE Identifier must not be made from an empty string, so "-" is looked up in its
            // place. A negative index means that the mode was not found, and then no layer is
            // opened.
            const auto index = ImageEffects::getBlendModeIndex (juce::Identifier (mode.toString().isEmpty() ? "-" : mode.toString()));

            if (index >= 0)
                M::get (o).drawActionHandler.beginLayer (new DrawActions::BlendingLayer (index, M::num (alpha)));

            return juce::var::undefined();
        });
        // Records nothing and answers immediately, so the width depends on the setFont or
        // setFontWithSpacing call that came last before it.
        registerMethod1 ("getStringWidth", [] (ApiClass* o, V text) { return juce::var ((double) M::get (o).getStringWidth (text.toString())); });
        registerMethod1 ("drawRepaintMarker", [] (ApiClass* o, V label) { return M::add (o, new drawRepaintMarker (label.toString())); });
    });

    // Errors found while recording reach nobody; the handler only keeps the function.
    juce::WeakReference<ProcessorWithScriptingContent> owner (processor);
    drawActionHandler.errorFunction = [owner] (const juce::String&) { juce::ignoreUnused (owner); };
}

GraphicsObject::~GraphicsObject() = default;

juce::Identifier GraphicsObject::getObjectName() const
{
    static const juce::Identifier id ("Graphics");
    return id;
}

namespace
{
    /** The fonts of a graphics object that belongs to no main controller. */
    const FontRegistry& fallbackFonts()
    {
        static const FontRegistry registry;
        return registry;
    }

    // Picks the main controller of the content as the font registry, or the shared fallback if
    // there is no processor or no controller. Both registries outlive the call, so a reference can
    // be returned. getFont and getStringWidth go through here so that text is measured with the
    // same fonts it is drawn with.
    const FontRegistry& fontsOf (ProcessorWithScriptingContent* p)
    {
        if (p != nullptr)
            if (auto* mc = p->getMainControllerOfContent())
                return *mc;

        return fallbackFonts();
    }
}

// Returns the font without extra kerning; setFontWith adds that itself.
juce::Font GraphicsObject::getFont (const juce::String& name, float size) const
{
    return fontsOf (getScriptProcessor()).getFontFromString (name, size);
}

// Measures with the stored name, size and kerning rather than with currentFont, so these three
// have to be updated whenever the font changes.
float GraphicsObject::getStringWidth (const juce::String& text) const
{
    return fontsOf (getScriptProcessor()).getStringWidth (text, currentFontName, currentFontSize, currentKerning);
}

} // namespace ScriptingObjects
} // namespace kobu
