#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/tiles/FloatingTileContent.h"

namespace kobu
{

class FloatingTile;

/** The panel "VisibilityToggleBar": a strip of icon buttons, one for each tile it controls;
    a click shows or hides that tile (its "Visible") and lays the tile's container out again.

    Without "IconIds" the bar controls its siblings, the other tiles of the container that
    holds its own tile (empty panels and spacers get no icon). With "IconIds" it controls the
    tiles whose layout "ID" is listed, searched below the tile that holds that container; the
    ids stay pending until every one of them is found (siblingsChanged()), and meanwhile the
    bar shows its siblings. In a HorizontalTile the icons run along the bar's width, in a
    VerticalTile down its height; "Alignment" 36 (centred) centres them.
*/
class VisibilityToggleBar : public FloatingTileContent,
                            public juce::Component
{
public:
    enum BarPropertyId
    {
        Alignment = FloatingTileContent::numPropertyIds,   ///< 7
        IconIds,                                           ///< 8
        numBarPropertyIds
    };

    /** One icon: shows or hides its tile. */
    class Icon : public juce::Button::Listener,
                 public juce::Component
    {
    public:
        explicit Icon (FloatingTile* tileToControl);
        ~Icon() override;

        /** The tooltip ("Hide " or "Show " and the display title) and the colours of the
            state.
        */
        void refreshColours();

        void buttonClicked (juce::Button*) override;
        void resized() override;

        bool isShown() const noexcept                               { return shown; }
        FloatingTile* getTile() const noexcept;
        juce::ShapeButton& getButton() noexcept                     { return *button; }

    private:
        bool shown = true;
        juce::Colour offColours[3] { juce::Colour (0x66ffffff), juce::Colour (0x80ffffff), juce::Colour (0x99ffffff) };
        juce::Colour onColours[3] { juce::Colours::white, juce::Colours::white, juce::Colours::white };
        std::unique_ptr<juce::ShapeButton> button;
        juce::Component::SafePointer<juce::Component> tile;

        JUCE_DECLARE_NON_COPYABLE (Icon)
    };

    explicit VisibilityToggleBar (FloatingTile* parentTile);
    ~VisibilityToggleBar() override;

    static juce::Identifier getPanelTypeId()                        { static const juce::Identifier id ("VisibilityToggleBar"); return id; }
    juce::Identifier getTypeId() const override                     { return getPanelTypeId(); }

    /** The base keys, "IconIds" (the ids of the controlled tiles that still exist) and
        "Alignment", both always.
    */
    juce::var toDynamicObject() const override;

    /** The base keys, "Alignment", and the "IconIds" appended to the pending ids. */
    void fromDynamicObject (const juce::var& object) override;

    juce::var getDefaultProperty (int index) const override;
    int getNumDefaultableProperties() const override                { return numBarPropertyIds; }
    juce::Identifier getDefaultablePropertyId (int index) const override;

    bool wantsTitleBar() const override                             { return false; }
    int getFixedWidth() const override                              { return 32; }
    int getFixedHeight() const override                             { return 26; }

    /** Resolves the pending ids (all of them or none) and rebuilds the icons. */
    void siblingsChanged() override;

    /** The icons from scratch: the controlled tiles that still exist, else the siblings. */
    void rebuildIcons();

    /** An icon for the tile (none for the bar's own tile, an empty panel or a spacer). */
    void addIcon (FloatingTile* tile);

    /** The icon of a tile (FloatingTile::getIcon()). */
    static juce::Path getIconPath (const FloatingTile* tile);

    int getNumIcons() const noexcept                                { return icons.size(); }
    Icon* getIcon (int index) const noexcept                        { return icons[index]; }
    const juce::StringArray& getPendingIconIds() const noexcept     { return pendingIconIds; }
    int getAlignment() const noexcept                               { return alignment; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::StringArray pendingIconIds;
    int alignment = 36;
    juce::Component::SafePointer<juce::Component> parentContainer;
    juce::Array<juce::Component::SafePointer<juce::Component>> controlledTiles;
    juce::OwnedArray<Icon> icons;

    JUCE_DECLARE_NON_COPYABLE (VisibilityToggleBar)
};

} // namespace kobu
