#pragma once

// Calls of script objects' methods by name, and the replay of a graphics object's published
// list into an image, for the script graphics tests.

#include "scripting/graphics/GraphicsObject.h"
#include "scripting/graphics/ScriptedDrawActions.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace kobu::test
{

/** Calls the method of that name with the arguments (the method must take that many). */
inline juce::var callMethod (ApiClass& object, const char* name, std::initializer_list<juce::var> arguments = {})
{
    juce::Array<juce::var> args (arguments);
    const auto slot = object.findMethod (name);

    EXPECT_TRUE (slot.exists()) << name;
    EXPECT_EQ (slot.numArguments, args.size()) << name;

    return object.callFunction (slot.index, args.getRawDataPointer(), args.size());
}

/** A script array of the values. */
inline juce::var array (std::initializer_list<juce::var> values)
{
    return juce::var (juce::Array<juce::var> (values));
}

/** The published actions of a graphics object, in order. */
inline std::vector<DrawActions::ActionBase::Ptr> publishedActions (ScriptingObjects::GraphicsObject& g)
{
    std::vector<DrawActions::ActionBase::Ptr> result;
    DrawActions::Handler::Iterator it (&g.drawActionHandler);

    while (auto* a = it.getNextAction())
        result.emplace_back (a);

    return result;
}

/** The published list replayed onto a transparent image of the size at the scale. */
inline juce::Image replay (ScriptingObjects::GraphicsObject& g, int width, int height, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true);

    {
        juce::Graphics context (image);
        context.addTransform (juce::AffineTransform::scale (scale));
        DrawActions::Handler::Iterator it (&g.drawActionHandler);
        it.render (context, width, height, scale);
    }

    return image;
}

} // namespace kobu::test
