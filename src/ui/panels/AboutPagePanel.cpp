/*
 * Turns the panel's properties into one attributed text and an optional picture, and draws both.
 * fromDynamicObject() reads the properties, loads the picture and calls rebuildText(); paint()
 * only draws what that left behind. toDynamicObject() writes the same six properties back. The two
 * property getters pass low indices to the base class and look up the panel's own in a static
 * table.
 */
#include "ui/panels/AboutPagePanel.h"

#include "frontend/controller/MainController.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FileHandlerBase.h"
#include "resources/pools/PoolReference.h"
#include "frontend/util/BuildDate.h"

#include <kobu_product_settings.h>
#include <kobu_build_date.h>

namespace kobu
{

namespace aboutPagePanelHelpers
{
    // Pairs a property's key with its default, so that both getters read one table.
    struct AboutProperty
    {
        const char* key;
        juce::var defaultValue;
    };

    const AboutProperty* getAboutProperties()
    {
        // The order must match PropertyId, since entries are found by index minus numPropertyIds.
        // ShowVersion is numPropertyIds + 3 and so reads the fourth entry; a property added to
        // only one of the two lists would shift the keys and defaults after it.
        static const AboutProperty properties[] = {
            { "ShowProductName", true },
            { "UseCustomImage", false },
            { "CopyrightNotice", "" },
            { "ShowVersion", true },
            { "BuildDate", true },
            { "WebsiteURL", "" },
        };

        return properties;
    }

    bool isOwnProperty (int index)
    {
        // The upper bound is exclusive: numAboutPagePropertyIds is a count, and as an index it
        // would read past the table.
        return index >= FloatingTileContent::numPropertyIds && index < AboutPagePanel::numAboutPagePropertyIds;
    }
} // namespace aboutPagePanelHelpers

//==============================================================================
AboutPagePanel::AboutPagePanel (FloatingTile* parentTile)
    : FloatingTileContent (parentTile)
{
    // Set once here, since clear() in rebuildText() drops the text and its attributes but keeps
    // these layout settings.
    aboutText.setJustification (juce::Justification::topLeft);
    aboutText.setWordWrap (juce::AttributedString::byWord);
    aboutText.setReadingDirection (juce::AttributedString::natural);
    aboutText.setLineSpacing (0.0f);

    setDefaultColour (ColourHolder::bgColour, juce::Colour (0xFF000000));
    setDefaultColour (ColourHolder::textColour, juce::Colour (0xFFFFFFFF));
    setDefaultColour (ColourHolder::itemColour1, juce::Colour (0xFFFFFFFF));
}

AboutPagePanel::~AboutPagePanel() = default;

juce::Identifier AboutPagePanel::getPanelId()
{
    static const juce::Identifier id ("AboutPagePanel");
    return id;
}

juce::String AboutPagePanel::getBuildDate()
{
    return BuildDate::fromCompilerDate (KOBU_BUILD_DATE);
}

//==============================================================================
juce::var AboutPagePanel::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();

    storePropertyInObject (object, CopyrightNotice, noticeText);
    storePropertyInObject (object, ShowVersion, showVersion);
    storePropertyInObject (object, BuildDate, showBuildDate);
    storePropertyInObject (object, WebsiteURL, websiteUrl);
    storePropertyInObject (object, ShowProductName, showProductName);
    storePropertyInObject (object, UseCustomImage, useCustomImage);

    return object;
}

void AboutPagePanel::fromDynamicObject (const juce::var& object)
{
    // The base goes first, because rebuildText() below takes the font and colours from it.
    FloatingTileContent::fromDynamicObject (object);

    auto get = [&] (int index) { return getPropertyWithDefault (object, index); };

    showProductName = (bool) get (ShowProductName);
    useCustomImage = (bool) get (UseCustomImage);
    noticeText = get (CopyrightNotice).toString();
    showVersion = (bool) get (ShowVersion);
    showBuildDate = (bool) get (BuildDate);
    websiteUrl = get (WebsiteURL).toString();

    // Dropped before the conditions below, so switching the picture off, or having no controller
    // or expansion handler, leaves no earlier picture behind.
    customImage = {};

    if (auto* mc = getMainController(); mc != nullptr && useCustomImage)
    {
        if (auto* expansions = mc->getExpansionHandler())
        {
            const PoolHelpers::Reference ref (mc, "{PROJECT_FOLDER}about.png", FileHandlerBase::Images);
            customImage = expansions->loadImageReference (ref);
        }
    }

    // Has to follow the reads above, as the text is put together from those fields.
    rebuildText();
    repaint();
}

juce::var AboutPagePanel::getDefaultProperty (int index) const
{
    if (index < FloatingTileContent::numPropertyIds)
        return FloatingTileContent::getDefaultProperty (index);

    // For UseCustomImage the subtraction gives 1, the second entry, whose default is false. An
    // index past the last property falls through to an empty var.
    if (aboutPagePanelHelpers::isOwnProperty (index))
        return aboutPagePanelHelpers::getAboutProperties()[index - FloatingTileContent::numPropertyIds].defaultValue;

    return {};
}

juce::Identifier AboutPagePanel::getDefaultablePropertyId (int index) const
{
    if (index < FloatingTileContent::numPropertyIds)
        return FloatingTileContent::getDefaultablePropertyId (index);

    if (aboutPagePanelHelpers::isOwnProperty (index))
        return aboutPagePanelHelpers::getAboutProperties()[index - FloatingTileContent::numPropertyIds].key;

    return {};
}

//==============================================================================
void AboutPagePanel::rebuildText()
{
    // Without this, each new read of the panel would add the whole page again below the old one.
    aboutText.clear();

    const auto font = getFont();
    const auto textColour = getColour (ColourHolder::textColour);
    const juce::String gap ("\n\n");

    // withHeight() returns a changed copy, so the lines that follow keep the panel's own font
    // size.
    if (showProductName)
        aboutText.append (juce::String (KOBU_PRODUCT_NAME) + gap, font.withHeight (18.0f), getColour (ColourHolder::itemColour1));

    if (showVersion)
        aboutText.append ("Version: " + juce::String (KOBU_PRODUCT_VERSION) + gap, font, textColour);

    // The one line without a switch or an empty check, so the text holds at least this.
    aboutText.append ("Built with KOBU Version " + juce::String (KOBU_FRAMEWORK_VERSION) + gap, font, textColour);

    if (showBuildDate)
        aboutText.append ("Build Time: " + getBuildDate() + gap, font, textColour);

    if (noticeText.isNotEmpty())
        aboutText.append (noticeText + gap, font, textColour);

    if (websiteUrl.isNotEmpty())
        aboutText.append (websiteUrl + gap, font, textColour);
}

juce::Rectangle<int> AboutPagePanel::getTextArea() const
{
    const auto area = getContentArea();

    if (! useCustomImage)
        return area;

    // For a content area of 400 x 300 at the origin, h is 150 and the text gets x 10, y 160, width
    // 380 and height 130. In a tile less than 20 pixels high or wide, jmax stops the size at 0
    // instead of letting it go negative.
    const auto h = juce::jmin (area.getHeight(), 150);
    return { area.getX() + 10, area.getBottom() - h + 10, juce::jmax (0, area.getWidth() - 20), juce::jmax (0, h - 20) };
}

void AboutPagePanel::paint (juce::Graphics& g)
{
    // The page fills its tile's content area and leaves the tile's title band alone.
    const auto area = getContentArea();
    g.setColour (getColour (ColourHolder::bgColour));
    g.fillRect (area);

    if (useCustomImage)
    {
        // A picture that could not be loaded is skipped, which leaves the plain background under
        // the text.
        if (auto* image = customImage.getData(); image != nullptr && image->isValid())
        {
            if (image->getWidth() < 1 || image->getHeight() < 1)
                g.drawImageAt (*image, area.getX(), area.getY());
            else
                g.drawImageWithin (*image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::RectanglePlacement::centred);
        }
    }

    // Drawn last, because the picture may cover the whole content area, including the strip that
    // holds the text.
    aboutText.draw (g, getTextArea().toFloat());
}

} // namespace kobu
