// The content base of the panels: the seven base properties, how they are written and read,
// the five colours and their texts, the display title and the font; the property helpers
// of ObjectWithDefaultProperties underneath.

#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"
#include "ui/tiles/FloatingTileContent.h"
#include "ui/tiles/ObjectWithDefaultProperties.h"
#include "ui/tiles/ResizableFloatingTileContainer.h"

#include "TileTestHelpers.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace
{
    /** A panel without properties of its own. */
    struct PlainPanel : public juce::Component,
                        public FloatingTileContent
    {
        // Without a tile the panel has no parent, so it writes no "LayoutData" key.
        explicit PlainPanel (FloatingTile* tile = nullptr) : FloatingTileContent (tile) {}
        juce::Identifier getTypeId() const override     { return "PlainPanel"; }
    };

    using Holder = FloatingTileContent::ColourHolder;
}

TEST (FloatingTileContent, APanelWithoutTitleAndParentWritesFiveKeysInOrder)
{
    PlainPanel panel;
    const auto object = panel.toDynamicObject();

    // keysOf gives the keys in the order they were stored, so this pins the order of writing as
    // well as the set. "Title" is left out because none was set, "LayoutData" because there is no
    // parent tile.
    EXPECT_EQ (keysOf (object), "Type,StyleData,Font,FontSize,ColourData");
    EXPECT_EQ (object["Type"], juce::var ("PlainPanel"));
    EXPECT_TRUE (object["StyleData"].isObject());
    EXPECT_EQ (keysOf (object["ColourData"]), "") << "colours at their defaults are not written";
    // The kind is checked apart from the value, because the cast in the next check would turn an
    // integer 14 into 14.0 as well.
    EXPECT_TRUE (object["FontSize"].isDouble());
    EXPECT_EQ ((double) object["FontSize"], 14.0);

    // Any title is written; inside a tile the layout object follows the font size.
    panel.setTitleProperty ("Keys");
    EXPECT_EQ (keysOf (panel.toDynamicObject()), "Type,Title,StyleData,Font,FontSize,ColourData");

    // Made without a description, the tile shows the content it starts with. That content has a
    // parent, so "LayoutData" appears between "FontSize" and "ColourData".
    FloatingTile tile (nullptr);
    EXPECT_EQ (keysOf (tile.getCurrentContent()->toDynamicObject()), "Type,StyleData,Font,FontSize,LayoutData,ColourData");
}

TEST (FloatingTileContent, ReadingAnEmptyObjectGivesTheDefaults)
{
    PlainPanel panel;
    panel.setTitleProperty ("Old");
    panel.getColourHolder().setColour (Holder::bgColour, juce::Colour (0xff123456));

    panel.fromDynamicObject (json ("{}"));

    EXPECT_EQ (panel.getTitleProperty(), "");
    EXPECT_EQ (panel.getFontName(), "Oxygen Bold");
    EXPECT_EQ (panel.getFontSize(), 14.0f);
    EXPECT_TRUE (panel.getStyleData().isObject());
    EXPECT_EQ (keysOf (panel.getStyleData()), "");
    EXPECT_EQ (panel.getColour (Holder::bgColour), juce::Colour (0xff123456)) << "a missing ColourData keeps the colours";

    // Values of the wrong kind read as their defaults; StyleData takes whatever it is given.
    panel.fromDynamicObject (json (R"({"FontSize": "huge", "StyleData": [1, 2], "Title": 7})"));
    // A key that is present wins over the default even when its value cannot be converted: "huge"
    // becomes 0, not 14.
    EXPECT_EQ (panel.getFontSize(), 0.0f) << "a text that is no number reads as 0";
    EXPECT_TRUE (panel.getStyleData().isArray());
    EXPECT_EQ (panel.getTitleProperty(), "7");

    // Not an object at all.
    panel.fromDynamicObject (juce::var (5));
    EXPECT_EQ (panel.getFontName(), "Oxygen Bold");
}

TEST (FloatingTileContent, ColourTextsAreReadByTheirKind)
{
    struct Case
    {
        const char* what;
        juce::var value;
        juce::uint32 expected;
    };

    // No row expects this colour as a converted value, so finding it after the read means that the
    // value was ignored.
    const juce::uint32 unchanged = 0xff010203;

    // Digits alone are read as decimal: "255" gives 0x000000ff, where hexadecimal would give
    // 0x00000255. A prefix or a letter makes the text hexadecimal. Of "0x1ff00ff00" only the lower
    // 32 bits remain, 0xff00ff00. An integer has to be a 64-bit var to count; the plain 255 is a
    // 32-bit one and leaves the colour alone.
    const Case cases[] = {
        { "hexadecimal with 0x",           "0xff333333",          0xff333333 },
        { "hexadecimal with #",            "#ff333333",           0xff333333 },
        { "bare hexadecimal",              "ff333333",            0xff333333 },
        { "upper case",                    "FF333333",            0xff333333 },
        { "decimal text",                  "255",                 0x000000ff },
        { "decimal text of 0xff000000",    "4278190080",          0xff000000 },
        { "64-bit number",                 juce::var ((juce::int64) 0xff00ff00LL), 0xff00ff00 },
        { "hexadecimal beyond 32 bits",    "0x1ff00ff00",         0xff00ff00 },
        { "32-bit number",                 255,                   unchanged },
        { "double",                        2.5,                   unchanged },
        { "boolean",                       true,                  unchanged },
        { "object",                        json ("{}"),           unchanged },
    };

    for (const auto& c : cases)
    {
        PlainPanel panel;
        panel.getColourHolder().setColour (Holder::bgColour, juce::Colour (unchanged));

        // The description is built by hand so that each value arrives in exactly the var kind of
        // its row; JSON text would leave the choice between 32 and 64 bits to the parser. The raw
        // pointers need no delete, since the juce::var around each one holds a counted reference.
        auto* colours = new juce::DynamicObject();
        colours->setProperty ("bgColour", c.value);
        auto* description = new juce::DynamicObject();
        description->setProperty ("ColourData", juce::var (colours));

        panel.fromDynamicObject (juce::var (description));
        EXPECT_EQ (panel.getColour (Holder::bgColour).getARGB(), c.expected) << c.what;
    }
}

TEST (FloatingTileContent, MissingColoursGoBackToDefaultsWithoutHexadecimalLetters)
{
    // The text of such a default ("25000000") would read as a decimal number.
    PlainPanel panel;
    // Read as decimal, 25000000 would be 0x017d7840, so a default that went through its text would
    // come back as another colour.
    panel.setDefaultColour (Holder::bgColour, juce::Colour (0x25000000));
    panel.getColourHolder().setColour (Holder::bgColour, juce::Colours::red);

    // "ColourData" is present here but lacks "bgColour", so red gives way to the default. With no
    // "ColourData" at all the colour would have stayed red.
    panel.fromDynamicObject (json (R"({"ColourData": {"textColour": "ff112233"}})"));
    EXPECT_EQ (panel.getColour (Holder::bgColour), juce::Colour (0x25000000));
    EXPECT_EQ (panel.getColour (Holder::textColour), juce::Colour (0xff112233));

    // On this round trip bgColour equals its default and is not written, so the read has to
    // restore it from the default again.
    panel.fromDynamicObject (panel.toDynamicObject());
    EXPECT_EQ (panel.getColour (Holder::bgColour), juce::Colour (0x25000000));
}

TEST (FloatingTileContent, ColoursAreWrittenAsBareLowerCaseHexadecimalWhenTheyDifferFromTheirDefaults)
{
    PlainPanel panel;
    panel.fromDynamicObject (json (R"({"ColourData": {"bgColour": "0xff333333"}})"));
    EXPECT_EQ (panel.getColour (Holder::bgColour), juce::Colour (0xff333333));
    EXPECT_EQ (panel.toDynamicObject()["ColourData"]["bgColour"], juce::var ("ff333333"));

    struct Case { juce::uint32 colour; const char* text; };

    for (const auto& c : { Case { 0xff222222, "ff222222" }, Case { 0x0000ff00, "ff00" }, Case { 0x00000001, "1" } })
        EXPECT_EQ (Holder::toColourText (juce::Colour (c.colour)), c.text) << c.text;

    // The text of black with alpha 0 is "0"; a colour equal to its default is not written,
    // and once the default moves to the colour it is not written either.
    EXPECT_EQ (Holder::toColourText (juce::Colour()), "0");

    panel.getColourHolder().setColour (Holder::textColour, juce::Colour (0xff00ff00));
    EXPECT_EQ (keysOf (panel.toDynamicObject()["ColourData"]), "bgColour,textColour");

    // Only the default moves, the colour stays. Writing compares with the default of that moment,
    // so "textColour" disappears while bgColour, read further up, is still written.
    panel.setDefaultColour (Holder::textColour, juce::Colour (0xff00ff00));
    EXPECT_EQ (keysOf (panel.toDynamicObject()["ColourData"]), "bgColour");

    // A fresh holder: transparent black, itemColour3 white at alpha 0x99.
    Holder holder;

    // Indexes 0 to 3 are the colours before itemColour3, which has a default of its own. Index 5,
    // used below, is past the five colours and yields a null identifier.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (holder.getColour (i), juce::Colour()) << i;

    EXPECT_EQ (holder.getColour (Holder::itemColour3), juce::Colour (0x99ffffff));
    EXPECT_EQ (holder.getDefaultProperty (Holder::itemColour3), juce::var ("99ffffff"));
    EXPECT_TRUE (holder.getDefaultablePropertyId (5).isNull());
}

TEST (FloatingTileContent, TheDisplayTitleFallsBackFromCustomToTitleToTypeToTheFirstTile)
{
    PlainPanel panel;
    EXPECT_EQ (panel.getDisplayTitle(), "PlainPanel");

    panel.setTitleProperty ("Keys");
    EXPECT_EQ (panel.getDisplayTitle(), "Keys");

    panel.setCustomTitle ("Keys: Sampler1");
    EXPECT_EQ (panel.getDisplayTitle(), "Keys: Sampler1");

    // A resizable container without title shows its first tile's.
    auto root = makeTree (R"({"Type": "HorizontalTile", "Content": [{"Type": "Keyboard"}, {"Type": "Note", "Title": "Notes"}]})");
    auto* container = panelOf<HorizontalTile> (root.get());
    ASSERT_NE (container, nullptr);
    // Neither the container's own type nor the second tile's title is used. The first tile has no
    // title, so its type is shown.
    EXPECT_EQ (container->getDisplayTitle(), "Keyboard");

    container->setTitleProperty ("Split");
    EXPECT_EQ (container->getDisplayTitle(), "Split");
}

TEST (FloatingTileContent, TheFontIsTheNamedFontOrTheDefaultBoldFontAtFourteen)
{
    // The tile is given a pointer to the controller, so the controller is declared first and is
    // destroyed last.
    MainController mc;
    FloatingTile tile (&mc);
    auto* panel = tile.getCurrentContent();

    // "Font" is present but empty, which differs from a missing key: that would bring back "Oxygen
    // Bold", and the size 30 would then apply.
    panel->fromDynamicObject (json (R"({"Font": "", "FontSize": 30})"));
    EXPECT_EQ (panel->getFont().getTypefacePtr(), StaticTypefaces::getBold());
    EXPECT_EQ (panel->getFont().getHeight(), 14.0f) << "without a font name the size is not used";

    panel->fromDynamicObject (json (R"({"FontSize": 20})"));
    const auto oxygen = panel->getFont();
    EXPECT_EQ (oxygen.getTypefaceName(), "Oxygen");
    EXPECT_TRUE (oxygen.isBold());
    EXPECT_EQ (oxygen.getHeight(), 20.0f);

    // The stored default names the embedded face.
    EXPECT_EQ (StaticTypefaces::findByFamilyName ("Oxygen", true), StaticTypefaces::get (StaticTypefaces::Face::oxygenBold));
    // A name that already includes the weight is found with the bold flag off; the family name
    // alone needs the flag.
    EXPECT_EQ (StaticTypefaces::findByFamilyName ("Oxygen Bold", false), StaticTypefaces::get (StaticTypefaces::Face::oxygenBold));
    EXPECT_EQ (StaticTypefaces::findByFamilyName ("Oxygen", false), nullptr) << "only the bold weight is embedded";
    EXPECT_TRUE (StaticTypefaces::get (StaticTypefaces::Face::oxygenBold)->getName().startsWith ("Oxygen"));
}

TEST (ObjectWithDefaultProperties, StoresAgainstTheGivenDefaultAndReadsMissingKeysAsDefaults)
{
    ObjectWithDefaultProperties o;
    // The position in this list is the index the calls below use: 0 is "A", 1 is "B", 2 is "C".
    // The void default of "C" makes the key known without giving it a value.
    juce::Array<std::pair<juce::Identifier, juce::var>> defaults;
    defaults.add ({ "A", 1 });
    defaults.add ({ "B", "text" });
    defaults.add ({ "C", juce::var() });
    o.setDefaultValues (defaults);

    struct Case
    {
        const char* what;
        int index;
        juce::var value, defaultValue;
        bool written;
        juce::var stored;
    };

    // The value is compared with the default passed in, not with the one in the list: 1 against a
    // void default is written although the list also holds 1 for "A". A void value is replaced by
    // the list's default, so "B" receives "text" and not "other".
    const Case cases[] = {
        { "differs from the default",       0, 2,            1,            true,  2 },
        { "equals the default",             0, 1,            1,            false, {} },
        { "0 equals false",                 0, 0,            false,        false, {} },
        { "a digit text equals the number", 0, "1",          1,            false, {} },
        { "void default forces the write",  0, 1,            juce::var(),  true,  1 },
        { "void value writes the default",  1, juce::var(),  "other",      true,  "text" },
        { "an index outside the list",      5, 3,            juce::var(),  false, {} },
    };

    for (const auto& c : cases)
    {
        juce::var object (new juce::DynamicObject());
        o.storePropertyInObject (object, c.index, c.value, c.defaultValue);

        const auto id = o.getDefaultablePropertyId (c.index);
        // Index 5 yields a null identifier. Testing isValid first keeps that identifier out of the
        // property lookup.
        EXPECT_EQ (id.isValid() && object.getDynamicObject()->hasProperty (id), c.written) << c.what;

        if (c.written)
        {
            EXPECT_EQ (object[id], c.stored) << c.what;
        }
    }

    // Nothing is stored into a value that holds no object.
    juce::var notAnObject (3);
    o.storePropertyInObject (notAnObject, 0, 5);
    EXPECT_EQ (notAnObject, juce::var (3));

    // Reading: the key, else the default; the simple form round-trips its values.
    EXPECT_EQ (o.getPropertyWithDefault (json (R"({"A": 9})"), 0), juce::var (9));
    EXPECT_EQ (o.getPropertyWithDefault (json ("{}"), 1), juce::var ("text"));
    EXPECT_EQ (o.getPropertyWithDefault (juce::var ("not an object"), 0), juce::var (1));

    o.fromDynamicObject (json (R"({"A": 4, "B": "x"})"));
    EXPECT_EQ (o.getValue (0).getValue(), juce::var (4));
    EXPECT_EQ (o.getValue (1).getValue(), juce::var ("x"));
    // "C" was not in the object read and its default is void, yet its key is written all the same.
    EXPECT_EQ (keysOf (o.toDynamicObject()), "A,B,C");
}

} // namespace kobu::test
