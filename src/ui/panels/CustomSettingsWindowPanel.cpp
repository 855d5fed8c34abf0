/*
 * Connects the layout's property object to a CustomSettingsWindow shown inside a viewport.
 * fromDynamicObject() turns the properties into row visibility, window height, colours, font and
 * zoom factors, then calls resized() to fit the width. toDynamicObject() reads the row flags and
 * the factors back from the window, which is where they are kept. The window belongs to this panel
 * and not to the viewport, so the destructor has to take the two apart in a fixed order.
 */
#include "ui/panels/CustomSettingsWindowPanel.h"

#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"
#include "ui/laf/ScriptedLookAndFeelFactory.h"
#include "ui/tiles/FloatingTile.h"

namespace kobu
{

namespace customSettingsPanelHelpers
{
    bool isRowProperty (int index) noexcept
    {
        return index >= CustomSettingsWindowPanel::Driver && index <= CustomSettingsWindowPanel::DebugMode;
    }

    // The subtraction finds the right row only because PropertyId and CustomSettingsWindow::Row
    // list the rows in the same order: ScaleFactor is Driver + 6 here and 6 there. A new row has
    // to go in at the same place in both enums, and into propertyOrder, or its flag is neither
    // stored nor read.
    CustomSettingsWindow::Row toRow (int index) noexcept
    {
        return (CustomSettingsWindow::Row) (index - CustomSettingsWindowPanel::Driver);
    }

    /** The order in which the properties are written and read. */
    constexpr int propertyOrder[] = {
        CustomSettingsWindowPanel::Driver, CustomSettingsWindowPanel::Device, CustomSettingsWindowPanel::Output,
        CustomSettingsWindowPanel::BufferSize, CustomSettingsWindowPanel::SampleRate, CustomSettingsWindowPanel::GlobalBPM,
        CustomSettingsWindowPanel::StreamingMode, CustomSettingsWindowPanel::ScaleFactor,
        CustomSettingsWindowPanel::VoiceAmountMultiplier, CustomSettingsWindowPanel::ClearMidiCC,
        CustomSettingsWindowPanel::SampleLocation, CustomSettingsWindowPanel::DebugMode, CustomSettingsWindowPanel::UseOpenGL
    };
} // namespace customSettingsPanelHelpers

CustomSettingsWindowPanel::CustomSettingsWindowPanel (FloatingTile* parentTile)
    : FloatingTileContent (parentTile)
{
    setDefaultColour (ColourHolder::bgColour, juce::Colour (0xFF000000));
    setDefaultColour (ColourHolder::textColour, juce::Colour (0xFFFFFFFF));

    viewport = std::make_unique<juce::Viewport>();
    addAndMakeVisible (*viewport);

    // A tile fills the lists as soon as it is built.
    window = std::make_unique<CustomSettingsWindow> (getMainController(), true);
    // False leaves ownership with the unique_ptr; with true the viewport would delete the window
    // as well.
    viewport->setViewedComponent (window.get(), false);
    viewport->setScrollBarsShown (true, false, true, false);

    if (auto* mc = getMainController())
    {
        if (auto scripted = ScriptedLookAndFeelFactory::createIfTheScriptMadeOne (mc))
        {
            scriptLaf = std::move (scripted);
            viewport->setLookAndFeel (scriptLaf.get());
        }
    }

    window->setLabelFont (StaticTypefaces::getDefaultFont (14.0f));
}

// The viewport lets go of the window before the window is deleted, and of the look and feel before
// scriptLaf is, because a JUCE component must not be left using a deleted LookAndFeel.
CustomSettingsWindowPanel::~CustomSettingsWindowPanel()
{
    viewport->setViewedComponent (nullptr, false);
    window = nullptr;
    viewport->setLookAndFeel (nullptr);
    viewport = nullptr;
    scriptLaf = nullptr;
}

juce::Identifier CustomSettingsWindowPanel::getPanelId()
{
    static const juce::Identifier id ("CustomSettings");
    return id;
}

//==============================================================================
juce::var CustomSettingsWindowPanel::toDynamicObject() const
{
    using namespace customSettingsPanelHelpers;

    auto object = FloatingTileContent::toDynamicObject();

    for (const auto index : propertyOrder)
        storePropertyInObject (object, index, window->isRowVisible (toRow (index)));

    storePropertyInObject (object, ScaleFactorList, juce::var (window->getScaleFactorList()));
    return object;
}

void CustomSettingsWindowPanel::fromDynamicObject (const juce::var& object)
{
    using namespace customSettingsPanelHelpers;

    FloatingTileContent::fromDynamicObject (object);

    int numShown = 0;

    for (const auto index : propertyOrder)
    {
        const auto shown = (bool) getPropertyWithDefault (object, index);
        window->setRowVisible (toRow (index), shown);
        numShown += shown ? 1 : 0;
    }

    // All thirteen rows give 40 * 13 + 40 = 560 pixels; Driver and SampleLocation alone give 40 *
    // 2 + 40 = 120. The width of 320 is replaced by resized() at the end.
    const auto extra = window->isRowVisible (CustomSettingsWindow::SampleLocation) ? 40 : 0;
    window->setSize (320, 40 * numShown + extra);

    window->setColour (CustomSettingsWindow::labelColourId, getColour (ColourHolder::textColour));
    window->setColour (CustomSettingsWindow::backgroundColourId, getColour (ColourHolder::bgColour));
    window->setLabelFont (getFont());

    // A value that is not an array leaves the window's current factors in place.
    if (const auto list = getPropertyWithDefault (object, ScaleFactorList); list.isArray())
    {
        // Only numbers are zoom factors; anything else in the list is left out.
        juce::Array<juce::var> factors;

        // For example [1, "2", true, -1, 1.5] becomes [1.0, 1.5]: the string and the bool fail the
        // type test, and -1 is not above zero.
        for (const auto& v : *list.getArray())
            if ((v.isDouble() || v.isInt() || v.isInt64()) && (double) v > 0.0)
                factors.add ((double) v);

        window->setScaleFactorList (factors);
        window->rebuildScaleFactorList();
    }

    // The new height can change whether the scroll bar is needed, and with it the window's width.
    resized();
}

juce::var CustomSettingsWindowPanel::getDefaultProperty (int index) const
{
    if (index < FloatingTileContent::numPropertyIds)
        return FloatingTileContent::getDefaultProperty (index);

    if (customSettingsPanelHelpers::isRowProperty (index))
        return true;

    if (index == ScaleFactorList)
        return juce::Array<juce::var> { 0.5, 0.75, 1.0, 1.25, 1.5, 2.0 };

    return {};
}

juce::Identifier CustomSettingsWindowPanel::getDefaultablePropertyId (int index) const
{
    if (index < FloatingTileContent::numPropertyIds)
        return FloatingTileContent::getDefaultablePropertyId (index);

    // The window's id array holds the rows and then "ScaleFactorList", so index - Driver runs from
    // 0 to 13 here.
    if (index < numCustomSettingsPropertyIds)
        return CustomSettingsWindow::getPropertyIds()[(size_t) (index - Driver)];

    return {};
}

//==============================================================================
void CustomSettingsWindowPanel::paint (juce::Graphics& g)
{
    g.fillAll (getColour (ColourHolder::bgColour));
}

// A panel of 400 x 300 whose tile content is 400 wide gets a 390 x 290 viewport. A window 560 high
// then needs the scroll bar, so with a bar 8 pixels thick it becomes 400 - 5 - 8 = 387 wide; a
// window 120 high becomes 395 wide.
void CustomSettingsWindowPanel::resized()
{
    viewport->setBounds (5, 5, juce::jmax (0, getWidth() - 10), juce::jmax (0, getHeight() - 10));

    auto contentWidth = getWidth();

    if (auto* tile = getParentTile())
        contentWidth = tile->getContentBounds().getWidth();

    // As wide as the tile's content, less 5 and the scroll bar while it shows: the window's
    // right margin holds nothing, so the 5 pixels that the viewport's inset cuts off are empty.
    const auto needsScrollBar = window->getHeight() > viewport->getHeight();
    const auto scrollBar = needsScrollBar ? viewport->getScrollBarThickness() : 0;
    window->setSize (juce::jmax (0, contentWidth - 5 - scrollBar), window->getHeight());
}

} // namespace kobu
