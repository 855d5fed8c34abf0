/*
 * Gives scripts JSON files, number and text formatting, text widths and sorting with their own
 * comparison function. The script functions convert their var arguments and pass them to the plain
 * static helpers or to the controller and converter classes. File access in both directions goes
 * through getJSONFile, whose empty file means "refused" and must be tested before use. Bad input
 * gives an empty, undefined, zero or false result rather than an exception.
 */
#include "scripting/api/engine/EngineTextHelpers.h"

#include "complexdata/ValueToTextConverter.h"
#include "update/json/JSONWriter.h"
#include "frontend/controller/MainController.h"
#include "resources/handlers/FileHandlerBase.h"
#include "resources/handlers/FrontendHandler.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/engine/BoundedMergeSort.h"
#include "update/JSONReader.h"
#include "scripting/objects/ScriptFile.h"

#include <iomanip>
#include <locale>
#include <sstream>
#include <vector>

namespace kobu::ScriptingApi
{

namespace
{
    Engine& textHelperEngine (ApiClass* o)          { return static_cast<Engine&> (*o); }

    using TextHelperLess = std::function<bool (const juce::var&, const juce::var&)>;
} // namespace

//==============================================================================
juce::File EngineTextHelpers::getJSONFile (const juce::String& fileName)
{
    // These names are taken as full paths, and juce::File expands "~" to the home folder. They
    // must be caught first, because everything below is treated as relative to the preset folder.
    if (fileName.startsWithChar ('/') || fileName.startsWithChar ('~'))
        return juce::File (fileName);

    return FileHandlerBase::getChildFileSafely (FrontendHandler::getUserPresetDirectory(), fileName);
}

juce::String EngineTextHelpers::doubleToString (double value, int decimalPlaces)
{
    // Fixed notation for every count, 0 included (JUCE's own conversion writes 0 decimal
    // places in the default notation, which turns scientific for large numbers).
    // The classic locale, as JUCE's conversion: the C library's one follows the host, which
    // may have switched to a decimal comma.
    const auto places = juce::jlimit (0, maxDecimalPlaces, decimalPlaces);
    // The stream is local, so its locale and precision affect nothing else. With 2 places 3.14159
    // gives "3.14"; a count of -1 is limited to 0 and gives "3".
    std::ostringstream text;
    text.imbue (std::locale::classic());
    text << std::fixed << std::setprecision (places) << value;
    return juce::String (text.str());
}

juce::String EngineTextHelpers::intToHexString (int value)
{
    // Negative numbers show their two's complement bits: -1 gives "ffffffff" and 255 gives "ff".
    return juce::String::toHexString ((int) (juce::uint32) value);
}

void EngineTextHelpers::mergeSort (juce::Array<juce::var>& values, const TextHelperLess& lessThan)
{
    if (values.size() < 2)
        return;

    // The sort works on a separate vector, so values keeps its old content and order until the
    // sort has finished.
    std::vector<juce::var> v (values.begin(), values.end());
    boundedMergeSort (v.data(), v.data() + v.size(), lessThan);

    // clearQuick keeps the allocated storage, so adding the same number of values back needs no
    // new allocation.
    values.clearQuick();

    for (auto& x : v)
        values.add (std::move (x));
}

//==============================================================================
juce::var EngineTextHelpers::dumpAsJSON (ApiClass* o, V object, V fileName)
{
    // Arrays need their own test, since a var that holds an array can pass isObject() too.
    if (! object.isObject() || object.isArray())
    {
        static_cast<Engine&> (*o).reportSilently ("Only objects can be exported as JSON");
        return juce::var::undefined();
    }

    const auto file = getJSONFile (fileName.toString());

    // The result of the write is not passed on: the script gets undefined for a refused name, a
    // failed write and a success alike.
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
    // This points at the array inside the var, which the script shares, so assigning through it at
    // the end is what makes the sort happen in place.
    auto* values = array.getArray();

    if (values == nullptr)
        return false;

    WeakCallbackHolder comparator (textHelperEngine (o).getScriptProcessor(), nullptr, function, 2);

    if (! comparator.isValid())
        return false;

    // The values are sorted as a copy, so that a comparator that changes the array cannot
    // move the sort's ground under it; the sorted order replaces the array's content.
    juce::Array<juce::var> copy (*values);

    // Capturing the comparator by reference is sound because mergeSort calls the function only
    // before it returns.
    mergeSort (copy, [&comparator] (const juce::var& a, const juce::var& b)
    {
        const juce::var args[] = { a, b };
        juce::var result;
        comparator.callSync (args, 2, &result);
        // With a function that returns a - b, 3 and 5 give -2, so 3 goes first. Zero, or an empty
        // result, means "not before", and the stable sort then keeps the existing order.
        return (int) result < 0;
    });

    *values = std::move (copy);
    return true;
}

juce::var EngineTextHelpers::getTextForValue (ApiClass*, V value, V mode)
{
    // The converter is made for this one call and dropped afterwards; getValueForText needs the
    // same mode to read the text back.
    return ValueToTextConverter::createForMode (mode.toString()) ((double) value);
}

juce::var EngineTextHelpers::getValueForText (ApiClass*, V text, V mode)
{
    return ValueToTextConverter::createForMode (mode.toString()).textToValue (text.toString());
}

} // namespace kobu::ScriptingApi
