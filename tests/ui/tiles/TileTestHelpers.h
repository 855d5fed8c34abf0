#pragma once

// Small helpers of the floating-tile tests: JSON objects written inline, the keys of an
// object in order, and a tile tree built from a layout text.

#include "ui/tiles/FloatingTile.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::test
{

/** A layout text parsed; the test fails when it is no valid JSON. */
inline juce::var json (const juce::String& text)
{
    juce::var v;
    const auto r = juce::JSON::parse (text, v);
    EXPECT_TRUE (r.wasOk()) << r.getErrorMessage() << "\n" << text;
    return v;
}

/** The keys of an object, in order, joined by commas. */
inline juce::String keysOf (const juce::var& object)
{
    juce::StringArray keys;

    if (auto* o = object.getDynamicObject())
        for (const auto& p : o->getProperties())
            keys.add (p.name.toString());

    return keys.joinIntoString (",");
}

/** A root tile without main controller, of a size, built from a layout text. */
inline std::unique_ptr<FloatingTile> makeTree (const juce::String& layoutText, int width = 600, int height = 400)
{
    auto tile = std::make_unique<FloatingTile> (nullptr, nullptr, json (layoutText));
    tile->setSize (width, height);
    return tile;
}

/** The panel of the tile as the type, or null. */
template <class PanelType>
PanelType* panelOf (FloatingTile* tile)
{
    return tile != nullptr ? dynamic_cast<PanelType*> (tile->getCurrentContent()) : nullptr;
}

/** A whole tree written as one line of JSON. */
inline juce::String writeTree (FloatingTile& root)
{
    return juce::JSON::toString (root.getCurrentContent()->toDynamicObject(), true);
}

} // namespace kobu::test
