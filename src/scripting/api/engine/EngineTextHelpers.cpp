#include "scripting/api/engine/EngineTextHelpers.h"

#include "complexdata/ValueToTextConverter.h"
#include "core/json/JSONWriter.h"
#include "frontend/controller/MainController.h"
#include "resources/handlers/FileHandlerBase.h"
#include "resources/handlers/FrontendHandler.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "core/json/JSONReader.h"
#include "scripting/objects/ScriptFile.h"

#include <cstdio>
#include <vector>

namespace kobu::ScriptingApi
{

namespace
{
    Engine& textHelperEngine (ApiClass* o)          { return static_cast<Engine&> (*o); }

    using TextHelperLess = std::function<bool (const juce::var&, const juce::var&)>;

    /** Merges the sorted halves [begin, middle) and [middle, end) through the buffer. */
    void textHelperMerge (std::vector<juce::var>& v, std::vector<juce::var>& buffer, size_t begin, size_t middle, size_t end, const TextHelperLess& less)
    {
        size_t a = begin, b = middle, out = 0;

        while (a < middle && b < end)
        {
            // Take from the right half only when it is strictly less: equal values keep their order.
            if (less (v[b], v[a]))
                buffer[out++] = v[b++];
            else
                buffer[out++] = v[a++];
        }

        while (a < middle)
            buffer[out++] = v[a++];

        while (b < end)
            buffer[out++] = v[b++];

        for (size_t i = 0; i < out; ++i)
            v[begin + i] = std::move (buffer[i]);
    }

    void textHelperSortRange (std::vector<juce::var>& v, std::vector<juce::var>& buffer, size_t begin, size_t end, const TextHelperLess& less)
    {
        const auto n = end - begin;

        if (n < 2)
            return;

        if (n == 2)
        {
            if (less (v[begin + 1], v[begin]))
                std::swap (v[begin], v[begin + 1]);

            return;
        }

        const auto middle = begin + n / 2;
        textHelperSortRange (v, buffer, begin, middle, less);
        textHelperSortRange (v, buffer, middle, end, less);
        textHelperMerge (v, buffer, begin, middle, end, less);
    }
} // namespace

//==============================================================================
juce::File EngineTextHelpers::getJSONFile (const juce::String& fileName)
{
    if (fileName.startsWithChar ('/') || fileName.startsWithChar ('~'))
        return juce::File (fileName);

    return FileHandlerBase::getChildFileSafely (FrontendHandler::getUserPresetDirectory(), fileName);
}

juce::String EngineTextHelpers::doubleToString (double value, int decimalPlaces)
{
    // Fixed notation for every count, 0 included (JUCE's own conversion writes 0 decimal
    // places in the default notation, which turns scientific for large numbers).
    const auto places = juce::jlimit (0, maxDecimalPlaces, decimalPlaces);
    std::vector<char> text ((size_t) places + 400);
    std::snprintf (text.data(), text.size(), "%.*f", places, value);
    return juce::String (text.data());
}

juce::String EngineTextHelpers::intToHexString (int value)
{
    return juce::String::toHexString ((int) (juce::uint32) value);
}

void EngineTextHelpers::mergeSort (juce::Array<juce::var>& values, const TextHelperLess& lessThan)
{
    if (values.size() < 2)
        return;

    std::vector<juce::var> v (values.begin(), values.end());
    std::vector<juce::var> buffer (v.size());
    textHelperSortRange (v, buffer, 0, v.size(), lessThan);

    values.clearQuick();

    for (auto& x : v)
        values.add (std::move (x));
}

//==============================================================================
juce::var EngineTextHelpers::dumpAsJSON (ApiClass*, V object, V fileName)
{
    // "Only objects can be exported as JSON", silently.
    if (! object.isObject() || object.isArray())
        return juce::var::undefined();

    const auto file = getJSONFile (fileName.toString());

    if (file != juce::File())
        ScriptingObjects::ScriptFile::writeTextSafely (file, JSONWriter::toString (object, false, 8));

    return juce::var::undefined();
}

juce::var EngineTextHelpers::loadFromJSON (ApiClass*, V fileName)
{
    const auto file = getJSONFile (fileName.toString());

    if (file == juce::File() || ! file.existsAsFile())
        return {};

    return JSONReader::parse (file.loadFileAsString());
}

juce::var EngineTextHelpers::doubleToString (ApiClass*, V value, V decimalPlaces)
{
    return doubleToString ((double) value, (int) decimalPlaces);
}

juce::var EngineTextHelpers::intToHexString (ApiClass*, V value)
{
    return intToHexString ((int) value);
}

juce::var EngineTextHelpers::getStringWidth (ApiClass* o, V text, V fontName, V fontSize, V spacing)
{
    auto* mc = textHelperEngine (o).getMainController();

    if (mc == nullptr)
        return 0.0;

    return (double) mc->getStringWidth (text.toString(), fontName.toString(), (float) (double) fontSize, (float) (double) spacing);
}

juce::var EngineTextHelpers::sortWithFunction (ApiClass* o, V array, V function)
{
    auto* values = array.getArray();

    if (values == nullptr)
        return false;

    WeakCallbackHolder comparator (textHelperEngine (o).getScriptProcessor(), nullptr, function, 2);

    if (! comparator.isValid())
        return false;

    // The values are sorted as a copy, so that a comparator that changes the array cannot
    // move the sort's ground under it; the sorted order replaces the array's content.
    juce::Array<juce::var> copy (*values);

    mergeSort (copy, [&comparator] (const juce::var& a, const juce::var& b)
    {
        const juce::var args[] = { a, b };
        juce::var result;
        comparator.callSync (args, 2, &result);
        return (int) result < 0;
    });

    *values = std::move (copy);
    return true;
}

juce::var EngineTextHelpers::getTextForValue (ApiClass*, V value, V mode)
{
    return ValueToTextConverter::createForMode (mode.toString()) ((double) value);
}

juce::var EngineTextHelpers::getValueForText (ApiClass*, V text, V mode)
{
    return ValueToTextConverter::createForMode (mode.toString()).textToValue (text.toString());
}

} // namespace kobu::ScriptingApi
