/*
 * Builds a small row for a script object, with its name and a button that reports where it is
 * defined. create() searches the debug entries of the object's script engine once and stores the
 * name, the location and the resulting width in the item. Painting and clicking later use only
 * these stored values, so they don't touch the script object again.
 */
#include "scripting/api/broadcaster/ui/DebugableObjectItem.h"

#include "scripting/api/broadcaster/ui/ScriptBroadcasterDisplay.h"
#include "tools/debug/DebugInformationBase.h"
#include "scripting/api/ScriptingObject.h"
#include "scripting/api/broadcaster/DebugableObjectListener.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <cmath>

namespace kobu::ScriptingObjects
{

juce::Font DebugableObjectItem::getTextFont()
{
    return ScriptingObjects::ScriptBroadcaster::Display::getMonospacedFont();
}

juce::Path DebugableObjectItem::createGotoIcon()
{
    // An arrow into a frame.
    juce::Path p;
    // The outline runs along the frame's outer edge and back along its inner edge, one unit apart,
    // which leaves the upper right open for the arrow. All points lie in a 10 x 10 box.
    p.startNewSubPath (0.0f, 2.0f);
    p.lineTo (0.0f, 10.0f);
    p.lineTo (8.0f, 10.0f);
    p.lineTo (8.0f, 7.0f);
    p.lineTo (7.0f, 7.0f);
    p.lineTo (7.0f, 9.0f);
    p.lineTo (1.0f, 9.0f);
    p.lineTo (1.0f, 3.0f);
    p.lineTo (3.0f, 3.0f);
    p.lineTo (3.0f, 2.0f);
    p.closeSubPath();
    p.addTriangle (5.0f, 0.0f, 10.0f, 0.0f, 10.0f, 5.0f);
    p.addRectangle (4.0f, 4.5f, 4.5f, 1.0f);
    return p;
}

// The button gets this item as its path factory while the item is still being built; createPath()
// reads no members, so none has to be ready.
DebugableObjectItem::DebugableObjectItem() : gotoButton ("goto", nullptr, *this)
{
    addAndMakeVisible (gotoButton);

    gotoButton.onClick = [this]
    {
        // onGoto is looked up at the click, so it can be set or replaced at any time after
        // construction.
        if (onGoto != nullptr)
            onGoto (location);
    };
}

ComponentWithPreferredSize* DebugableObjectItem::create (juce::Component*, const juce::var& child)
{
    auto* object = child.getObject();
    auto* scriptObject = dynamic_cast<ScriptingObject*> (object);
    auto* debugObject = dynamic_cast<DebugableObjectBase*> (object);

    // Both casts must succeed: the script object leads to the processor and its engine, the debug
    // object is what the search compares.
    if (scriptObject == nullptr || debugObject == nullptr)
        return nullptr;

    auto item = std::make_unique<DebugableObjectItem>();

    auto* processor = scriptObject->getScriptProcessor();
    auto* jp = dynamic_cast<JavascriptProcessor*> (processor);

    if (auto* engine = jp != nullptr ? jp->getScriptEngine() : nullptr)
    {
        // The first entry that yields a match wins. Without an engine or a match the text stays
        // empty and the location keeps its default, but the item is still made.
        for (int i = 0; i < engine->getDebugEntryCount(); ++i)
        {
            if (auto entry = ScriptBroadcaster::DebugableObjectListener::findDebugInformation (engine->getDebugEntry (i), debugObject))
            {
                item->text = entry->getTextForName();
                item->location = entry->getLocation();
                break;
            }
        }
    }

    // The text starts at x = 28 in paint(), so the 54 extra pixels leave 26 to its right.
    item->preferredWidth = (int) std::ceil (getTextFont().getStringWidthFloat (item->text)) + 54;
    return item.release();
}

void DebugableObjectItem::resized()
{
    // At the preferred height of 28 the button is 16 x 16; the limits at 0 keep a tiny item from
    // giving it a negative size.
    const auto m = juce::jmin (getWidth(), getHeight());
    gotoButton.setBounds (6, 6, juce::jmax (0, m - 12), juce::jmax (0, getHeight() - 12));
}

void DebugableObjectItem::paint (juce::Graphics& g)
{
    g.setFont (getTextFont());
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    const auto x = juce::jmin (getWidth(), 28);
    g.drawText (text, x, 0, getWidth() - x, getHeight(), juce::Justification::centredLeft, true);
}

} // namespace kobu::ScriptingObjects
