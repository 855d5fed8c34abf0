#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "resources/pools/SharedPool.h"
#include "ui/tiles/FloatingTileContent.h"

namespace kobu
{

/** The panel "AboutPagePanel": a page about the product with its name, version, the framework
    version it was built with, its build date, a notice and the website, as lines of text,
    optionally below the picture "about.png" of the project's image pool.

    Properties after the base seven: "ShowProductName", "UseCustomImage", "CopyrightNotice",
    "ShowVersion", "BuildDate" and "WebsiteURL". The product name is drawn at height 18 in
    "itemColour1", every other line in the panel's font and "textColour" on "bgColour". With
    the picture, the text goes into a strip at the bottom (at most 150 pixels, 10 in from each
    side), whether the picture was found or not.

    The page changes only when the panel is read again. Message thread only.
*/
class AboutPagePanel : public FloatingTileContent,
                       public juce::Component
{
public:
    enum PropertyId
    {
        ShowProductName = FloatingTileContent::numPropertyIds,
        UseCustomImage,
        CopyrightNotice,
        ShowVersion,
        BuildDate,
        WebsiteURL,
        numAboutPagePropertyIds
    };

    explicit AboutPagePanel (FloatingTile* parentTile);
    ~AboutPagePanel() override;

    static juce::Identifier getPanelId();

    /** The base properties, then every key of the panel. */
    juce::var toDynamicObject() const override;

    /** Reads the properties, loads the picture when it is used and builds the text again. */
    void fromDynamicObject (const juce::var& object) override;

    juce::var getDefaultProperty (int index) const override;
    int getNumDefaultableProperties() const override                { return numAboutPagePropertyIds; }
    juce::Identifier getDefaultablePropertyId (int index) const override;

    juce::Identifier getTypeId() const override                     { return getPanelId(); }

    void paint (juce::Graphics& g) override;

    /** Where the text is drawn. */
    juce::Rectangle<int> getTextArea() const;

    const juce::AttributedString& getAboutText() const noexcept     { return aboutText; }

    /** The build date as the page shows it, for example "5 Mar 2024". */
    static juce::String getBuildDate();

private:
    void rebuildText();

    PooledImage customImage;
    juce::AttributedString aboutText;
    juce::String noticeText;
    bool showProductName = true;
    bool useCustomImage = false;
    bool showVersion = true;
    bool showBuildDate = true;
    juce::String websiteUrl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPagePanel)
};

} // namespace kobu
