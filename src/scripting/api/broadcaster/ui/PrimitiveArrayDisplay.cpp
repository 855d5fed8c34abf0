/*
 * Prints an array of plain values line by line and watches it for changes. The held value refers
 * to the same array as the script, so it can't show by itself what has changed; shownElements is a
 * separate copy of the elements for that. The tick compares the two, updates the copy and asks for
 * a repaint, and createText() forms the lines from the copy alone.
 */
#include "scripting/api/broadcaster/ui/PrimitiveArrayDisplay.h"

#include "frontend/controller/ControlledObject.h"
#include "frontend/controller/MainController.h"
#include "scripting/api/broadcaster/ui/ScriptBroadcasterDisplay.h"

#include <cmath>

namespace kobu
{

juce::Font PrimitiveArrayDisplay::getLineFont()
{
    return ScriptingObjects::ScriptBroadcaster::Display::getMonospacedFont();
}

PrimitiveArrayDisplay::PrimitiveArrayDisplay (const juce::var& array, PooledUIUpdater* updater, const juce::String& linePrefix,
                                              int width, int height)
    : SimpleVarBody (array),
      SimpleTimer (updater),
      preferredHeight (height),
      preferredWidth (width),
      prefix (linePrefix)
{
    // Starting with a full copy keeps the first tick from seeing each element as new.
    if (auto* a = array.getArray())
        shownElements = *a;
}

ComponentWithPreferredSize* PrimitiveArrayDisplay::create (juce::Component* parent, const juce::var& child)
{
    auto* a = child.getArray();

    if (a == nullptr)
        return nullptr;

    // One nested object or array rejects the whole child, since the display has a single line of
    // text per element.
    for (const auto& element : *a)
        if (element.isObject() || element.isArray())
            return nullptr;

    const auto font = getLineFont();
    const juce::String title ("data");
    int widest = 0;

    for (const auto& element : *a)
        widest = juce::jmax (widest, (int) std::ceil (font.getStringWidthFloat (element.toString())));

    // The 80 has to hold the "[i] = " part and the margins of 8 on both sides that paint() takes
    // off.
    const auto width = widest + (int) std::ceil (font.getStringWidthFloat (title)) + 80;
    // Four elements with a font height of 14 need 4 * 14 + 16 = 72; an empty array gets the 16
    // alone. The size is worked out once, here.
    const auto height = juce::roundToInt ((float) a->size() * font.getHeight()) + 16;

    auto* controlled = dynamic_cast<ControlledObject*> (parent);
    auto* mc = controlled != nullptr ? controlled->getMainController() : nullptr;
    // Without a main controller the display is still made, with a null updater.
    return new PrimitiveArrayDisplay (child, mc != nullptr ? mc->getGlobalUIUpdater() : nullptr, title, width, height);
}

void PrimitiveArrayDisplay::timerCallback()
{
    auto* a = value.getArray();

    if (a == nullptr)
        return;

    bool changed = false;

    // The loop goes on after the first difference, because the copy has to take over the later
    // elements as well.
    for (int i = 0; i < a->size(); ++i)
    {
        const auto& element = a->getReference (i);

        // A missing copy counts as void.
        if (i < shownElements.size())
        {
            changed = changed || ! element.equalsWithSameType (shownElements.getReference (i));
            shownElements.set (i, element);
        }
        else
        {
            changed = changed || ! element.equalsWithSameType (juce::var());
            shownElements.add (element);
        }
    }

    if (changed)
        repaint();
}

juce::AttributedString PrimitiveArrayDisplay::createText() const
{
    juce::AttributedString s;
    const auto font = getLineFont();

    for (int i = 0; i < shownElements.size(); ++i)
    {
        // The dimmer prefix sets the index apart from the value: an element 5 at index 0 reads
        // "data[0] = 5".
        s.append (prefix + "[" + juce::String (i) + "] = ", font, juce::Colours::white.withAlpha ((juce::uint8) 0x66));
        s.append (shownElements.getReference (i).toString() + "\n", font, juce::Colours::white.withAlpha ((juce::uint8) 0xCC));
    }

    return s;
}

void PrimitiveArrayDisplay::paint (juce::Graphics& g)
{
    createText().draw (g, getLocalBounds().reduced (8).toFloat());
}

} // namespace kobu
