/*
 * Keeps a row of child components in equal columns and adds two panel properties to those of the
 * base class. Both sets of properties share one index range: a lookup tries the panel's own ids
 * first and passes lower indices on to the base class. The script processor is looked up once,
 * during construction, and held weakly, so its accessor returns null after the processor is gone.
 */
#include "modules/sampler/ui/SampleMapBrowser.h"

#include "core/modules/Processor.h"
#include "scripting/components/ui/ScriptContentComponent.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace kobu
{

SampleMapBrowser::SampleMapBrowser (FloatingTile* parentTile)
    : FloatingTileContent (parentTile),
      scriptProcessor (findScriptProcessor (parentTile))
{
    setDefaultColour (ColourHolder::bgColour, juce::Colour (0xf7000000));
    setDefaultColour (ColourHolder::itemColour1, juce::Colour (0xff90ffb1));
}

SampleMapBrowser::~SampleMapBrowser()
{
    // The columns are deleted while the panel is still a whole component, so each can detach from
    // its parent.
    columns.clear();
}

Processor* SampleMapBrowser::findScriptProcessor (FloatingTile* parentTile)
{
    // A panel inside a script interface refers to the interface's script processor: the
    // content component that shows the interface holds the tile. The interface of a built-in
    // MIDI processor is shown the same way, but is no script.
    if (parentTile == nullptr)
        return nullptr;

    if (auto* content = parentTile->findParentComponentOfClass<ScriptContentComponent>())
        if (auto* p = content->getScriptProcessor(); dynamic_cast<JavascriptProcessor*> (p) != nullptr)
            return p;

    return nullptr;
}

Processor* SampleMapBrowser::getScriptProcessor() const noexcept
{
    return scriptProcessor.get();
}

juce::Identifier SampleMapBrowser::getDefaultablePropertyId (int index) const
{
    switch (index)
    {
        case SamplerId:     return "SamplerId";
        case SampleList:    return "SampleList";
        default:            break;
    }

    // Indices below 7 go to the base class; 9 and above belong to neither set and give a null
    // identifier.
    return index < FloatingTileContent::numPropertyIds ? FloatingTileContent::getDefaultablePropertyId (index) : juce::Identifier();
}

juce::var SampleMapBrowser::getDefaultProperty (int index) const
{
    switch (index)
    {
        case SamplerId:     return juce::String();
        case SampleList:    return juce::var (juce::Array<juce::var>());
        default:            break;
    }

    return index < FloatingTileContent::numPropertyIds ? FloatingTileContent::getDefaultProperty (index) : juce::var();
}

juce::var SampleMapBrowser::toDynamicObject() const
{
    auto obj = FloatingTileContent::toDynamicObject();

    juce::Array<juce::var> list;

    for (const auto& s : sampleList)
        list.add (s);

    storePropertyInObject (obj, SamplerId, samplerId);
    storePropertyInObject (obj, SampleList, juce::var (list));
    return obj;
}

void SampleMapBrowser::addColumn (std::unique_ptr<juce::Component> column)
{
    if (column == nullptr)
        return;

    // release() hands the column over to the owned array, which deletes it in clear() or with the
    // panel.
    addAndMakeVisible (*columns.add (column.release()));
    resized();
}

void SampleMapBrowser::resized()
{
    const int n = columns.size();

    if (n == 0)
        return;

    // The division drops the remainder: 400 pixels for 3 columns give 133 each, placed at x = 3,
    // 136 and 269 with a width of 127, and 1 pixel is left over at the right.
    const int columnWidth = getWidth() / n;

    for (int i = 0; i < n; ++i)
        columns[i]->setBounds (3 + i * columnWidth, 3, juce::jmax (0, columnWidth - 6), juce::jmax (0, getHeight() - 6));
}

} // namespace kobu
