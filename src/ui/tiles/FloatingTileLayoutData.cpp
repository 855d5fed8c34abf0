#include "ui/tiles/FloatingTile.h"

#include <cmath>

/*  A tile's layout data, and the text form of a layout description. */

namespace kobu
{

namespace floatingTileHelpers
{
    /** A number from a layout value: values that are no finite number read as 0, the rest
        limited to a range that fits the pixel arithmetic.
    */
    double toFiniteNumber (const juce::var& v)
    {
        double d = 0.0;

        if (v.isDouble() || v.isInt() || v.isInt64() || v.isBool())
            d = (double) v;
        else if (v.isString())
            d = v.toString().getDoubleValue();

        return std::isfinite (d) ? juce::jlimit (-1.0e7, 1.0e7, d) : 0.0;
    }

    int toInt (const juce::var& v)
    {
        return (int) toFiniteNumber (v);
    }
}

//==============================================================================
// The layout data

FloatingTile::LayoutData::LayoutData()
{
    reset();
}

FloatingTile::LayoutData::~LayoutData() = default;

juce::Identifier FloatingTile::LayoutData::getDefaultablePropertyId (int index) const
{
    static const juce::Identifier ids[] = { "ID", "Size", "Folded", "Visible", "ForceFoldButton", "ForceShowTitle",
                                            "MinSize", "FocusKeyPress", "FoldKeyPress" };

    return juce::isPositiveAndBelow (index, (int) numLayoutDataIds) ? ids[index] : juce::Identifier();
}

juce::var FloatingTile::LayoutData::getDefaultProperty (int index) const
{
    switch (index)
    {
        case ID:                return juce::String ("anonymous");
        case Size:              return -0.5;
        case Folded:            return 0;
        case Visible:           return true;
        case ForceFoldButton:   return 0;
        case ForceShowTitle:    return 0;
        case MinSize:           return -1;
        case FocusKeyPress:     return juce::String();
        case FoldKeyPress:      return juce::String();
        default:                return {};
    }
}

void FloatingTile::LayoutData::reset()
{
    auto* o = new juce::DynamicObject();
    layoutObject = juce::var (o);

    for (int i = 0; i < numLayoutDataIds; ++i)
        o->setProperty (getDefaultablePropertyId (i), getDefaultProperty (i));

    folded = 0;
    currentSize = -0.5;
    minSize = -1;
    visible = true;
    id = "anonymous";
}

void FloatingTile::LayoutData::fromDynamicObject (const juce::var& object)
{
    // A description without "LayoutData" (most hand-written layouts) still gives the tile an
    // object of its own to keep what happens to it: a fold, a size, a hidden tile. Without it
    // every change was dropped, so such a tile could not be folded at all. Missing keys read
    // as their defaults either way.
    layoutObject = object.getDynamicObject() != nullptr ? object : juce::var (new juce::DynamicObject());
}

double FloatingTile::LayoutData::getCurrentSize() const     { return floatingTileHelpers::toFiniteNumber (getProperty (Size)); }
int FloatingTile::LayoutData::getFoldState() const          { return floatingTileHelpers::toInt (getProperty (Folded)); }
int FloatingTile::LayoutData::getMinSize() const            { return floatingTileHelpers::toInt (getProperty (MinSize)); }
bool FloatingTile::LayoutData::isVisible() const            { return (bool) getProperty (Visible); }
bool FloatingTile::LayoutData::isFoldButtonForced() const   { return floatingTileHelpers::toInt (getProperty (ForceFoldButton)) != 0; }
int FloatingTile::LayoutData::getForceShowTitle() const     { return floatingTileHelpers::toInt (getProperty (ForceShowTitle)); }

juce::String FloatingTile::LayoutData::getIdOrAnonymous() const
{
    const auto text = getProperty (ID).toString();
    return text.isNotEmpty() ? text : juce::String ("anonymous");
}

void FloatingTile::LayoutData::setCurrentSize (double newSize)
{
    storePropertyInObject (layoutObject, Size, newSize);
    currentSize = newSize;
}

void FloatingTile::LayoutData::setVisible (bool shouldBeVisible)
{
    storePropertyInObject (layoutObject, Visible, shouldBeVisible);
    visible = shouldBeVisible;
}

void FloatingTile::LayoutData::setFolded (int newFoldState)
{
    storePropertyInObject (layoutObject, Folded, newFoldState);
    folded = newFoldState;
}

//==============================================================================
// The text form

juce::Result FloatingTile::parseLayoutText (const juce::String& text, juce::var& description)
{
    // JUCE's parser descends once per level; a text nested too deep is refused before it is
    // parsed, so that no text can exhaust the stack.
    int depth = 0;
    juce::juce_wchar quote = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (c == '\\')
            {
                if (p.isEmpty())
                    break;

                p.getAndAdvance();
            }
            else if (c == quote)
            {
                quote = 0;
            }

            continue;
        }

        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '{' || c == '[')
            depth++;
        else if (c == '}' || c == ']')
            depth--;

        if (depth > maxLayoutTextDepth)
            return juce::Result::fail ("The layout is nested deeper than " + juce::String (maxLayoutTextDepth) + " levels");
    }

    juce::var parsed;
    const auto result = juce::JSON::parse (text, parsed);

    if (result.failed())
        return juce::Result::fail ("The layout is not valid JSON: " + result.getErrorMessage());

    description = parsed;
    return juce::Result::ok();
}

juce::String FloatingTile::toLayoutText (const juce::var& description)
{
    return juce::JSON::toString (description, false, 8);
}

} // namespace kobu
