#pragma once

#include "ui/tiles/FloatingTile.h"

namespace kobu
{

class Processor;

/**
    The floating-tile panel "SampleMapBrowser": a container of equal columns, each with a margin
    of 3 pixels, that keeps the id of a sampler ("SamplerId") and a list of samples
    ("SampleList") as panel properties.

    Nothing fills the columns yet and its own two properties are not read back
    (fromDynamicObject() restores the base properties only); the panel remembers the script
    processor of the script interface it sits in, for the columns to come. Its colours:
    background 0xF7000000, first item colour 0xFF90FFB1.

    The floating tile's content factory makes it once the sampler's interface side has
    registered it (SamplerSetup::installInterfaceCreators()). Message thread.
*/
class SampleMapBrowser : public juce::Component,
                         public FloatingTileContent
{
public:
    enum SpecialPanelIds
    {
        SamplerId = FloatingTileContent::numPropertyIds,   ///< 7
        SampleList,                                         ///< 8
        numSpecialPanelIds
    };

    explicit SampleMapBrowser (FloatingTile* parentTile);
    ~SampleMapBrowser() override;

    static juce::Identifier getPanelTypeId()                { return "SampleMapBrowser"; }
    juce::Identifier getTypeId() const override             { return getPanelTypeId(); }

    int getNumDefaultableProperties() const override        { return numSpecialPanelIds; }
    juce::Identifier getDefaultablePropertyId (int index) const override;
    juce::var getDefaultProperty (int index) const override;

    /** The base properties, then "SamplerId" and "SampleList" (an array of strings). */
    juce::var toDynamicObject() const override;

    /** Restores the base properties only (see the class comment). */
    void fromDynamicObject (const juce::var& object) override { FloatingTileContent::fromDynamicObject (object); }

    /** Lays the columns out side by side: each gets the panel width divided by their number,
        less 3 pixels on every side.
    */
    void resized() override;

    /** Appends a column (the panel owns and shows it) and lays the columns out again. */
    void addColumn (std::unique_ptr<juce::Component> column);

    int getNumColumns() const noexcept                      { return columns.size(); }
    juce::Component* getColumn (int index) const noexcept   { return columns[index]; }

    const juce::String& getSamplerId() const noexcept       { return samplerId; }
    const juce::StringArray& getSampleList() const noexcept { return sampleList; }

    /** The script processor of the interface the panel sits in (null when there is none). */
    Processor* getScriptProcessor() const noexcept;

private:
    /** The processor of the first script interface above the tile (none while no script
        interface component shows processors in tiles).
    */
    static Processor* findScriptProcessor (FloatingTile* parentTile);

    juce::String samplerId;
    juce::StringArray sampleList;
    juce::ValueTree browserTree;
    juce::WeakReference<Processor> scriptProcessor;
    juce::OwnedArray<juce::Component> columns;

    JUCE_DECLARE_NON_COPYABLE (SampleMapBrowser)
};

} // namespace kobu
