/*
 * Gives each panel its JSON form, colours, font and title. Writing builds a fresh object from the
 * members; reading asks for each property with a fallback, so a key that is missing ends up as
 * what getDefaultProperty() answers for its index. The colours sit in a nested holder that follows
 * the same index, identifier and default scheme under "ColourData". The layout object belongs to
 * the parent tile, so the panel reads and writes it there, and without a tile that part is
 * skipped. Tile, main controller and font are looked up at each call and may be absent.
 */
#include "ui/tiles/FloatingTileContent.h"

#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTileContainer.h"

namespace kobu
{

//==============================================================================
// The colours

FloatingTileContent::ColourHolder::ColourHolder()
{
    // The other slots keep the transparent black of a default-constructed juce::Colour. Setting
    // both arrays keeps the slot equal to its default, so that an untouched holder has no
    // difference to write.
    colours[itemColour3] = defaultColours[itemColour3] = juce::Colour (0x99ffffff);
}

FloatingTileContent::ColourHolder::~ColourHolder() = default;

juce::String FloatingTileContent::ColourHolder::toColourText (juce::Colour c)
{
    return juce::String::toHexString ((juce::uint32) c.getARGB());
}

// The result is written only when true is returned. For example, "0xFF222222" and "4280427042"
// give the same colour, and so does the 64-bit number 4280427042.
bool FloatingTileContent::ColourHolder::readColour (const juce::var& value, juce::Colour& result)
{
    if (value.isString())
    {
        const auto text = value.toString();

        // Any hexadecimal letter or an "x" makes the text hexadecimal; getHexValue64() takes
        // the hexadecimal digits in order and skips every other character ("0x", "#").
        if (text.containsAnyOf ("ABCDEFabcdefx"))
            result = juce::Colour ((juce::uint32) (juce::uint64) text.getHexValue64());
        else
            result = juce::Colour ((juce::uint32) (juce::uint64) text.getLargeIntValue());

        return true;
    }

    // isInt64() is false for a 32-bit integer, so a number that fits into one and was stored that
    // way falls through to false.
    if (value.isInt64())
    {
        result = juce::Colour ((juce::uint32) (juce::uint64) (juce::int64) value);
        return true;
    }

    return false;
}

juce::var FloatingTileContent::ColourHolder::toDynamicObject() const
{
    juce::var object (new juce::DynamicObject());

    // Both sides are compared as colour texts, so the current and the default colour must go
    // through the same toColourText().
    for (int i = 0; i < numColours; ++i)
        storePropertyInObject (object, i, toColourText (colours[i]), toColourText (defaultColours[i]));

    return object;
}

void FloatingTileContent::ColourHolder::fromDynamicObject (const juce::var& object)
{
    for (int i = 0; i < numColours; ++i)
    {
        // A missing colour goes back to its default as it is: its text would be read again
        // by the rules below, and a default without hexadecimal letters ("25000000") would
        // come back as a decimal number.
        if (! object.hasProperty (getDefaultablePropertyId (i)))
        {
            colours[i] = defaultColours[i];
            continue;
        }

        juce::Colour c;

        // A value that cannot be read leaves the slot at its present colour, not at the default;
        // only a missing key resets it.
        if (readColour (getPropertyWithDefault (object, i), c))
            colours[i] = c;
    }
}

juce::var FloatingTileContent::ColourHolder::getDefaultProperty (int index) const
{
    if (juce::isPositiveAndBelow (index, (int) numColours))
        return toColourText (defaultColours[index]);

    return {};
}

juce::Identifier FloatingTileContent::ColourHolder::getDefaultablePropertyId (int index) const
{
    // The order must match ColourId, since the index selects both the key and the array slot.
    static const juce::Identifier ids[] = { "bgColour", "textColour", "itemColour1", "itemColour2", "itemColour3" };
    return juce::isPositiveAndBelow (index, (int) numColours) ? ids[index] : juce::Identifier();
}

juce::Colour FloatingTileContent::ColourHolder::getColour (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) numColours) ? colours[index] : juce::Colour();
}

juce::Colour FloatingTileContent::ColourHolder::getDefaultColour (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) numColours) ? defaultColours[index] : juce::Colour();
}

void FloatingTileContent::ColourHolder::setColour (int index, juce::Colour newColour) noexcept
{
    if (juce::isPositiveAndBelow (index, (int) numColours))
        colours[index] = newColour;
}

void FloatingTileContent::ColourHolder::setDefaultColour (int index, juce::Colour newColour) noexcept
{
    // Changing the default alone would make the slot differ from it and turn up in the JSON
    // although nobody picked a colour.
    if (juce::isPositiveAndBelow (index, (int) numColours))
        colours[index] = defaultColours[index] = newColour;
}

//==============================================================================
// The panel base

FloatingTileContent::FloatingTileContent (FloatingTile* parentTile)
    : styleData (new juce::DynamicObject()),
      parent (parentTile)
{
}

FloatingTileContent::~FloatingTileContent() = default;

FloatingTile* FloatingTileContent::getParentTile() const noexcept
{
    // The weak pointer is typed as a plain component because the header only forward-declares
    // FloatingTile. The cast back is valid since the constructor, which sets the pointer, takes
    // nothing but a FloatingTile.
    return static_cast<FloatingTile*> (parent.getComponent());
}

juce::Rectangle<int> FloatingTileContent::getContentArea() const
{
    // This class is no component, so the cast goes sideways to the component base of the concrete
    // panel and gives null when there is none.
    auto* self = dynamic_cast<const juce::Component*> (this);

    if (self == nullptr)
        return {};

    // The tile's content bounds are in the tile's coordinates. They are used only while the panel
    // is a direct child of that tile; under another parent they would not describe the panel's own
    // area.
    if (auto* tile = getParentTile(); tile != nullptr && tile == self->getParentComponent())
        return tile->getContentBounds();

    return self->getLocalBounds();
}

MainController* FloatingTileContent::getMainController() const noexcept
{
    if (auto* tile = getParentTile())
        return tile->getMainController();

    return nullptr;
}

juce::Identifier FloatingTileContent::getDefaultablePropertyId (int index) const
{
    // The order must match PanelPropertyId. Panels with further properties start at numPropertyIds
    // (7) and pass the lower indices on to this method.
    static const juce::Identifier ids[] = { "Type", "Title", "StyleData", "ColourData", "LayoutData", "Font", "FontSize" };
    return juce::isPositiveAndBelow (index, (int) numPropertyIds) ? ids[index] : juce::Identifier();
}

juce::var FloatingTileContent::getDefaultProperty (int index) const
{
    switch (index)
    {
        case Type:          return {};
        case Title:         return juce::String();
        // A new object for each call: DynamicObject is held by reference, so a shared one would
        // let a change in one panel's style show up in another.
        case StyleData:     return juce::var (new juce::DynamicObject());
        // Not a constant, but the colours that differ from their defaults at the time of the call.
        case ColourData:    return colourData.toDynamicObject();
        case LayoutData:    return {};
        case Font:          return juce::String ("Oxygen Bold");
        case FontSize:      return 14.0;
        default:            return {};
    }
}

juce::var FloatingTileContent::toDynamicObject() const
{
    juce::var object (new juce::DynamicObject());

    storePropertyInObject (object, Type, getTypeId().toString());
    storePropertyInObject (object, Title, title, juce::String());
    storePropertyInObject (object, StyleData, styleData);
    storePropertyInObject (object, Font, fontName);
    storePropertyInObject (object, FontSize, (double) fontSize);

    if (auto* tile = getParentTile())
        storePropertyInObject (object, LayoutData, tile->getLayoutData().toDynamicObject());

    storePropertyInObject (object, ColourData, colourData.toDynamicObject());
    return object;
}

void FloatingTileContent::fromDynamicObject (const juce::var& object)
{
    title = getPropertyWithDefault (object, Title).toString();
    styleData = getPropertyWithDefault (object, StyleData);
    fontName = getPropertyWithDefault (object, Font).toString();

    const auto size = getPropertyWithDefault (object, FontSize);
    // Text is parsed as a number: "18" gives 18, and text without a leading number gives 0. Only a
    // missing key takes the default of 14.
    const auto sizeValue = (size.isInt() || size.isInt64() || size.isDouble() || size.isBool()) ? (double) size
                                                                                              : size.toString().getDoubleValue();
    // A size that is not a finite number keeps the default.
    fontSize = std::isfinite (sizeValue) ? (float) juce::jlimit (-1.0e6, 1.0e6, sizeValue) : 14.0f;

    colourData.fromDynamicObject (getPropertyWithDefault (object, ColourData));

    if (auto* tile = getParentTile())
        tile->getLayoutData().fromDynamicObject (getPropertyWithDefault (object, LayoutData));
}

juce::Font FloatingTileContent::getFont() const
{
    if (fontName.isNotEmpty())
        if (auto* mc = getMainController())
            return mc->getFontFromString (fontName, fontSize);

    return StaticTypefaces::getDefaultFont (14.0f);
}

juce::String FloatingTileContent::getDisplayTitle() const
{
    if (customTitle.isNotEmpty())
        return customTitle;

    if (title.isNotEmpty())
        return title;

    if (auto t = getTitle(); t.isNotEmpty())
        return t;

    // Reached only when getTitle() is empty. The call repeats for nested containers, going down
    // through the first tile of each, and an empty container ends it because getComponent (0) is
    // null there.
    if (auto* container = dynamic_cast<const FloatingTileContainer*> (this))
        if (auto* first = container->getComponent (0))
            if (auto* panel = first->getCurrentContent())
                return panel->getDisplayTitle();

    return {};
}

} // namespace kobu
