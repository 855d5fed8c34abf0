#include "core/presets/ConverterTextForm.h"

namespace kobu
{

namespace converterTextIds
{
    const juce::Identifier active ("active");
    const juce::Identifier items ("items");
    const juce::Identifier stepSize ("stepSize");
    const juce::Identifier suffix ("suffix");
} // namespace converterTextIds

juce::String ConverterTextForm::toText (const ValueToTextConverter& converter)
{
    if (converter.modeName.isNotEmpty() && ValueToTextConverter::getModeNames().contains (converter.modeName))
        return converter.modeName;

    if (! converter.active && converter.itemList.isEmpty() && converter.suffix.isEmpty())
        return {};

    auto* object = new juce::DynamicObject();
    object->setProperty (converterTextIds::active, converter.active);

    if (! converter.itemList.isEmpty())
    {
        juce::Array<juce::var> items;

        for (const auto& item : converter.itemList)
            items.add (item);

        object->setProperty (converterTextIds::items, items);
    }

    object->setProperty (converterTextIds::stepSize, converter.stepSize);

    if (converter.suffix.isNotEmpty())
        object->setProperty (converterTextIds::suffix, converter.suffix);

    return juce::JSON::toString (juce::var (object), true);
}

ValueToTextConverter ConverterTextForm::fromText (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return {};

    if (ValueToTextConverter::getModeNames().contains (trimmed))
        return ValueToTextConverter::createForMode (trimmed);

    juce::var parsed;

    if (! trimmed.startsWithChar ('{') || juce::JSON::parse (trimmed, parsed).failed())
        return {};

    auto* object = parsed.getDynamicObject();

    if (object == nullptr)
        return {};

    ValueToTextConverter c;
    c.active = (bool) object->getProperty (converterTextIds::active);

    if (auto* items = object->getProperty (converterTextIds::items).getArray())
        for (const auto& item : *items)
            c.itemList.add (item.toString());

    if (object->hasProperty (converterTextIds::stepSize))
    {
        const auto step = (double) object->getProperty (converterTextIds::stepSize);

        if (std::isfinite (step) && step >= 0.0)
            c.stepSize = step;
    }

    c.suffix = object->getProperty (converterTextIds::suffix).toString();
    return c;
}

} // namespace kobu
