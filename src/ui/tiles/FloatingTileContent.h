#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/tiles/ObjectWithDefaultProperties.h"

#include <functional>
#include <memory>

namespace kobu
{

class MainController;
class FloatingTile;

/** The base of every panel that a floating tile shows.

    A panel is a juce::Component that also derives from this class; the content side is not a
    component itself. The tile owns the panel as a component, gives it the whole tile area
    (title band included) and reaches this side by a dynamic cast. A panel paints and places
    its children inside its tile's content area (FloatingTile::getContentBounds()).

    The base gives each panel
    - its JSON properties, by index: the base's seven, "Type", "Title", "StyleData",
      "ColourData", "LayoutData", "Font" and "FontSize" (0 to 6), then the panel's own from 7
      on. A panel answers the identifiers and defaults of its own indices, passes 0 to 6 to the
      base, and writes (reads) the base first and its own keys after them, so the JSON of a
      panel is one flat object;
    - five named colours with their defaults (ColourHolder);
    - a font ("Font" at "FontSize" through the main controller's font list);
    - the title that the tile shows (getDisplayTitle()), and the hooks by which the tile and
      its containers ask about title bar and size.

    The panel holds its tile weakly; it never deletes it. Message thread only.
*/
class FloatingTileContent : public ObjectWithDefaultProperties
{
public:
    /** The base properties by index. */
    enum PanelPropertyId
    {
        Type = 0,
        Title,
        StyleData,
        ColourData,
        LayoutData,
        Font,
        FontSize,
        numPropertyIds
    };

    //==============================================================================
    /** The five colours of a panel, each with a current and a default value.

        Written as a JSON object of colour texts ("ColourData") that holds only the colours
        which differ from their defaults. A colour text is the ARGB value in lower-case
        hexadecimal without prefix or leading zeros (0xFF222222 is "ff222222", 0 is "0").
    */
    class ColourHolder : public ObjectWithDefaultProperties
    {
    public:
        enum ColourId
        {
            bgColour = 0,
            textColour,
            itemColour1,
            itemColour2,
            itemColour3,
            numColours
        };

        /** Transparent black, except itemColour3: white at alpha 0x99. */
        ColourHolder();
        ~ColourHolder() override;

        juce::var toDynamicObject() const override;

        /** For each colour: a text with any of "ABCDEFabcdefx" is read as hexadecimal (other
            characters skipped), any other text as a decimal integer, a 64-bit number as its
            bits; the low 32 bits give the colour. Other values (a 32-bit number, a double, a
            boolean, an object) leave the colour as it is.
        */
        void fromDynamicObject (const juce::var& object) override;

        /** The default colour of the slot as a colour text. */
        juce::var getDefaultProperty (int index) const override;
        int getNumDefaultableProperties() const override            { return numColours; }
        juce::Identifier getDefaultablePropertyId (int index) const override;

        juce::Colour getColour (int index) const noexcept;
        juce::Colour getDefaultColour (int index) const noexcept;

        void setColour (int index, juce::Colour newColour) noexcept;

        /** Sets both the colour and its default. */
        void setDefaultColour (int index, juce::Colour newColour) noexcept;

        /** The colour text of a colour. */
        static juce::String toColourText (juce::Colour c);

        /** A colour read from a value by the rules of fromDynamicObject(); false when the
            value leaves a colour unchanged.
        */
        static bool readColour (const juce::var& value, juce::Colour& result);

    private:
        juce::Colour colours[numColours], defaultColours[numColours];

        JUCE_DECLARE_NON_COPYABLE (ColourHolder)
    };

    //==============================================================================
    /** The registry of the panel types that a tile can show.

        Each tile carries one, filled by its constructor with the same 43 types in the same
        order (registerAllTypes()). A type is named by its type id, the text under "Type" in
        the layout JSON; it maps to a create function, which builds the panel for a tile, and
        to a menu id, which names the panel kind and selects its icon. An id that is not
        registered builds the first type, the spacer.

        The panels that live in other folders (a sampler browser, envelope displays, ...) are
        installed by those folders' interface sides with registerContentType(), once, before
        tiles make them. Until a type's creator is installed its rows make a placeholder panel
        that keeps the type id and the JSON it was read from, so that a layout is written back
        unchanged.
    */
    class Factory
    {
    public:
        /** Builds a new panel for the tile (which may be null); the caller owns it. The
            component must be a FloatingTileContent.
        */
        using CreateFunction = std::function<std::unique_ptr<juce::Component> (FloatingTile*)>;

        /** The menu ids of the panel types. */
        enum MenuId
        {
            Empty = 1,
            Spacer = 2,
            VisibilityToggleBar = 3,
            HorizontalTile = 5,
            VerticalTile = 6,
            Tabs = 7,
            Note = 8,
            MidiLearnPanel = 11,
            Keyboard = 12,
            MidiOverlayPanel = 13,
            FrontendMacroPanel = 14,
            PresetBrowser = 15,
            SamplerConnector = 16,
            InterfacePanel = 27,
            TableEditor = 28,
            SliderPackEditor = 29,
            Plotter = 30,
            AudioAnalyser = 31,
            RLottieDevPanel = 34,
            ExpansionEditBar = 48,
            ImagePool = 52,
            AudioFilePool = 53,
            SampleMapPool = 55,
            MidiFilePool = 56,
            PerformanceLabel = 57,
            ActivityLed = 58,
            MatrixPeakMeter = 59,
            CustomSettings = 62,
            TooltipPanel = 63,
            MidiSources = 64,
            MidiChannelList = 65,
            AboutPagePanel = 66,
            SampleMapBrowser = 67,
            Waveform = 68,
            AHDSRGraph = 69,
            FlexAHDSRGraph = 70,
            MarkdownPanel = 73,
            FilterDisplay = 74,
            DraggableFilterPanel = 75,
            WavetableWaterfall = 76,
            MPEPanel = 77,
            ModulationMatrix = 78,
            ModulationMatrixController = 79
        };

        Factory() = default;

        /** Appends a type id, its menu id and its create function (no duplicate check). */
        void registerType (const juce::Identifier& typeId, int menuId, CreateFunction createFunction);

        /** The 43 types in their order: the first 12, the front-end block, the last five. */
        void registerAllTypes();

        /** The block of the 26 front-end types (rows 13 to 38). */
        void registerFrontendTypes();

        /** The panel of the first entry with the id, built for the tile; the first registered
            type for an id that is not registered. Null only when nothing is registered.
        */
        std::unique_ptr<juce::Component> createContent (const juce::Identifier& typeId, FloatingTile* parent) const;

        /** The menu id registered with the type id; 0 when it is not registered. */
        int getMenuIdForType (const juce::Identifier& typeId) const;

        int getNumTypes() const noexcept                                { return typeIds.size(); }
        juce::Identifier getTypeId (int index) const                    { return typeIds[index]; }
        int getMenuId (int index) const                                 { return menuIds[index]; }

        /** The icon of a menu id; an empty path for a menu id without one. */
        static juce::Path getPath (int menuId);

        /** Installs the creator of a type whose panel is built in another folder; the tiles
            made afterwards build it for that type id. Only the types of the registry that have
            no panel here take one, the first installed wins. Message thread.
        */
        static bool registerContentType (const juce::Identifier& typeId, CreateFunction createFunction);

        /** True when a creator was installed for the type id. */
        static bool isRegistered (const juce::Identifier& typeId);

        /** The type id under which the connector panel of the streaming sampler is stored:
            "GlobalConnector" joined with "StreamingSampler".
        */
        static juce::Identifier getSamplerConnectorId();

    private:
        juce::Array<juce::Identifier> typeIds;
        juce::Array<int> menuIds;
        std::vector<CreateFunction> createFunctions;
    };

    //==============================================================================
    /** The parent tile may be null (a panel made without one). */
    explicit FloatingTileContent (FloatingTile* parentTile);
    ~FloatingTileContent() override;

    /** "Type", "Title" (when not empty), "StyleData", "Font", "FontSize", "LayoutData" (the
        tile's layout object, only inside a tile) and "ColourData", in this order.
    */
    juce::var toDynamicObject() const override;

    /** Reads "Title", "StyleData", "Font", "FontSize", "ColourData" and, inside a tile,
        "LayoutData" (which becomes the tile's layout object). "Type" is the tile's choice.
    */
    void fromDynamicObject (const juce::var& object) override;

    juce::var getDefaultProperty (int index) const override;
    int getNumDefaultableProperties() const override                    { return numPropertyIds; }
    juce::Identifier getDefaultablePropertyId (int index) const override;

    //==============================================================================
    /** The default title: the type id. */
    virtual juce::String getTitle() const                               { return getTypeId().toString(); }

    /** The type id under which the panel writes itself. */
    virtual juce::Identifier getTypeId() const = 0;

    /** Whether the tile shows a title bar for the panel when nothing else decides. */
    virtual bool wantsTitleBar() const                                  { return true; }

    /** A container of the layout got, lost or changed a tile. */
    virtual void siblingsChanged()                                      {}

    /** A fixed width or height in pixels; 0 for none. */
    virtual int getFixedWidth() const                                   { return 0; }
    virtual int getFixedHeight() const                                  { return 0; }

    //==============================================================================
    /** "Font" at "FontSize" through the main controller's font list; with no "Font" the
        framework's default bold font at height 14, whatever "FontSize" holds.
    */
    juce::Font getFont() const;

    /** The custom title, else "Title", else getTitle(), else (for a container) the display
        title of its first tile's panel, else empty.
    */
    juce::String getDisplayTitle() const;

    /** The parent tile, or null when there is none (or it is gone). */
    FloatingTile* getParentTile() const noexcept;

    /** Where the panel places its children: its tile's content area (without the title bar)
        while the panel sits in its tile, else the panel's own bounds.
    */
    juce::Rectangle<int> getContentArea() const;

    /** The main controller of the parent tile, or null. */
    MainController* getMainController() const noexcept;

    ColourHolder& getColourHolder() noexcept                            { return colourData; }
    const ColourHolder& getColourHolder() const noexcept                { return colourData; }

    /** The panel's current colour of a slot. */
    juce::Colour getColour (int colourId) const noexcept               { return colourData.getColour (colourId); }

    /** Sets the current colour and the default of a slot (a panel's defaults). */
    void setDefaultColour (int colourId, juce::Colour c) noexcept       { colourData.setDefaultColour (colourId, c); }

    const juce::String& getTitleProperty() const noexcept               { return title; }
    void setTitleProperty (const juce::String& newTitle)                { title = newTitle; }

    const juce::String& getCustomTitle() const noexcept                 { return customTitle; }
    void setCustomTitle (const juce::String& newTitle)                  { customTitle = newTitle; }

    const juce::var& getStyleData() const noexcept                      { return styleData; }
    const juce::String& getFontName() const noexcept                    { return fontName; }
    float getFontSize() const noexcept                                  { return fontSize; }

    /** The panel as a component (null only for a content that is not one). */
    juce::Component* asComponent() noexcept                             { return dynamic_cast<juce::Component*> (this); }
    const juce::Component* asComponent() const noexcept                 { return dynamic_cast<const juce::Component*> (this); }

protected:
    ColourHolder colourData;
    juce::String fontName;
    float fontSize = 14.0f;
    juce::var styleData;

private:
    juce::Component::SafePointer<juce::Component> parent;
    juce::String title, customTitle;

    JUCE_DECLARE_NON_COPYABLE (FloatingTileContent)
};

} // namespace kobu
