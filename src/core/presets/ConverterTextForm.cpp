/*
 * Turns a value-to-text converter into preset text and back. Writing picks the bare mode name when
 * that says everything, else a compressed value tree. Reading tells the forms apart by testing for
 * a mode name, then for an opening brace, and takes what remains as compressed text. Each reading
 * step that fails returns a default converter, so callers need no error path.
 */
#include "core/presets/ConverterTextForm.h"

#include "update/ValueTreeStreamValidator.h"
#include "resources/zstd/ZCompressor.h"
#include "complexdata/ComplexDataBase64.h"

namespace kobu
{

namespace converterTextIds
{
    // These names are part of the stored format, so changing one makes existing presets lose that
    // property. The compressed and the JSON form share them, except that stepSize is read from
    // JSON only and function from the compressed tree only.
    const juce::Identifier ValueConverter ("ValueConverter");
    const juce::Identifier active ("active");
    const juce::Identifier items ("items");
    const juce::Identifier stepSize ("stepSize");
    const juce::Identifier suffix ("suffix");
    const juce::Identifier function ("function");

    /** The modes whose function the compressed form names. */
    const juce::StringArray storedFunctions { "Frequency", "Time", "TempoSync", "Pan", "NormalizedPercentage" };

    /** A converter's tree is a few hundred bytes; a frame that claims more is damaged. */
    constexpr unsigned long long maxExpandedSize = 1024 * 1024;
} // namespace converterTextIds

juce::String ConverterTextForm::toText (const ValueToTextConverter& converter)
{
    // An inactive converter is not plain even with a known mode name: the name alone could not
    // record that it is off.
    const bool plainMode = converter.active && converter.customConverter == nullptr
                        && converter.items.isEmpty() && converter.suffix.isEmpty()
                        && ValueToTextConverter::getModeNames().contains (converter.modeName);

    // The mode name alone keeps the modes that the compressed form cannot name (decibels,
    // semitones) across a store and restore.
    if (plainMode)
        return converter.modeName;

    return toCompressedText (converter);
}

juce::String ConverterTextForm::toCompressedText (const ValueToTextConverter& converter)
{
    using namespace converterTextIds;

    juce::ValueTree tree (ValueConverter);

    if (! converter.items.isEmpty())
        tree.setProperty (items, converter.items.joinIntoString ("\n"), nullptr);

    tree.setProperty (active, converter.active, nullptr);

    // A property is left out when it has nothing to say; reading treats a missing one as empty.
    if (converter.suffix.isNotEmpty())
        tree.setProperty (suffix, converter.suffix, nullptr);

    // The mode whose formatter the converter holds, whatever its mode name says.
    for (const auto& name : storedFunctions)
        if (converter.valueToTextFunction != nullptr
              && converter.valueToTextFunction == ValueToTextConverter::createForMode (name).valueToTextFunction)
            tree.setProperty (function, name, nullptr);

    // No dictionary is used, and fromCompressedText() must expand with the same provider.
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    juce::MemoryBlock frame;

    // A failed compression gives the empty text, which fromText() reads as the default converter.
    if (compressor.compress (tree, frame).failed())
        return {};

    return ComplexDataBase64::encode (frame);
}

ValueToTextConverter ConverterTextForm::fromText (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return {};

    // Tested before the compressed form, since a name such as "Time" would otherwise be handed to
    // the Base64 decoder.
    if (ValueToTextConverter::getModeNames().contains (trimmed))
        return ValueToTextConverter::createForMode (trimmed);

    if (trimmed.startsWithChar ('{'))
        return fromJson (trimmed);

    return fromCompressedText (trimmed);
}

ValueToTextConverter ConverterTextForm::fromCompressedText (const juce::String& text)
{
    using namespace converterTextIds;

    juce::MemoryBlock frame;

    if (! ComplexDataBase64::decode (text, frame) || frame.isEmpty())
        return {};

    // The frame's own size claim decides the allocation of the expansion: check it first.
    const auto expandedSize = ZSTD_getFrameContentSize (frame.getData(), frame.getSize());

    // A claim of exactly 1048576 bytes still passes. A frame that does not state its size is
    // refused too, as its expansion could not be bounded beforehand.
    if (expandedSize == ZSTD_CONTENTSIZE_ERROR || expandedSize == ZSTD_CONTENTSIZE_UNKNOWN
        || expandedSize > maxExpandedSize)
        return {};

    juce::MemoryBlock expanded;

    // A frame with an acceptable size claim can still hold damaged data; an exception from the
    // expansion ends here as a default converter.
    try
    {
        zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
        expanded = compressor.expandBlock (frame);
    }
    catch (...)
    {
        return {};
    }

    const auto tree = ValueTreeStreamValidator::readSafely (expanded.getData(), expanded.getSize());

    ValueToTextConverter c;

    if (! tree.isValid())
        return c;

    const auto functionName = tree.getProperty (function).toString();

    // An unknown or missing function name keeps the default formatter, while the active state and
    // items below are still read.
    if (storedFunctions.contains (functionName))
        c = ValueToTextConverter::createForMode (functionName);

    // Must follow the mode above, because that assignment replaces the whole converter. A tree
    // with function "Pan" and active false thus gives the Pan formatter, switched off.
    c.active = (bool) tree.getProperty (active, false);

    juce::StringArray lines;
    lines.addLines (tree.getProperty (items).toString().trim());
    // Lines that are empty or hold only blanks are dropped, so "Off", an empty line and "On" give
    // two items.
    lines.removeEmptyStrings (true);
    c.items = lines;

    return c;
}

ValueToTextConverter ConverterTextForm::fromJson (const juce::String& text)
{
    using namespace converterTextIds;

    juce::var parsed;

    if (juce::JSON::parse (text, parsed).failed())
        return {};

    auto* object = parsed.getDynamicObject();

    if (object == nullptr)
        return {};

    ValueToTextConverter c;
    c.active = (bool) object->getProperty (active);

    // Anything but an array, including a missing property, leaves the items empty.
    if (auto* list = object->getProperty (items).getArray())
        for (const auto& item : *list)
            c.items.add (item.toString());

    if (object->hasProperty (stepSize))
    {
        const auto step = (double) object->getProperty (stepSize);

        // A step of 0 is accepted; a negative or non-finite one keeps the converter's default.
        if (std::isfinite (step) && step >= 0.0)
            c.stepSize = step;
    }

    c.suffix = object->getProperty (suffix).toString();
    return c;
}

} // namespace kobu
