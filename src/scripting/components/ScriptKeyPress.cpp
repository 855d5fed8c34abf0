#include "scripting/components/ScriptKeyPress.h"

namespace kobu
{

namespace
{
    struct KeyName
    {
        const char* name;
        int code;
    };

    constexpr KeyName keyNames[] = {
        { "spacebar",     ScriptKeyPress::spaceKey },
        { "return",       ScriptKeyPress::returnKey },
        { "escape",       ScriptKeyPress::escapeKey },
        { "backspace",    ScriptKeyPress::backspaceKey },
        { "cursor left",  ScriptKeyPress::leftKey },
        { "cursor right", ScriptKeyPress::rightKey },
        { "cursor up",    ScriptKeyPress::upKey },
        { "cursor down",  ScriptKeyPress::downKey },
        { "page up",      ScriptKeyPress::pageUpKey },
        { "page down",    ScriptKeyPress::pageDownKey },
        { "home",         ScriptKeyPress::homeKey },
        { "end",          ScriptKeyPress::endKey },
        { "delete",       ScriptKeyPress::deleteKey },
        { "insert",       ScriptKeyPress::insertKey },
        { "tab",          ScriptKeyPress::tabKey },
        { "play",         ScriptKeyPress::playKey },
        { "stop",         ScriptKeyPress::stopKey },
        { "fast forward", ScriptKeyPress::fastForwardKey },
        { "rewind",       ScriptKeyPress::rewindKey }
    };

    constexpr KeyName modifierNames[] = {
        { "ctrl",    ScriptKeyPress::ctrlModifier },
        { "control", ScriptKeyPress::ctrlModifier },
        { "ctl",     ScriptKeyPress::ctrlModifier },
        { "shift",   ScriptKeyPress::shiftModifier },
        { "shft",    ScriptKeyPress::shiftModifier },
        { "alt",     ScriptKeyPress::altModifier },
        { "option",  ScriptKeyPress::altModifier },
        { "command", ScriptKeyPress::commandModifier },
        { "cmd",     ScriptKeyPress::commandModifier }
    };

    int getNumberPadKeyCode (const juce::String& description)
    {
        if (! description.containsIgnoreCase ("numpad "))
            return 0;

        const auto last = description.trimEnd().getLastCharacter();

        if (last >= '0' && last <= '9')
            return ScriptKeyPress::numberPad0 + (int) (last - '0');

        switch (last)
        {
            case '+':   return ScriptKeyPress::numberPadAdd;
            case '-':   return ScriptKeyPress::numberPadSubtract;
            case '*':   return ScriptKeyPress::numberPadMultiply;
            case '/':   return ScriptKeyPress::numberPadDivide;
            case '.':   return ScriptKeyPress::numberPadDecimalPoint;
            case '=':   return ScriptKeyPress::numberPadEquals;
            default:    break;
        }

        if (description.endsWith ("separator"))    return ScriptKeyPress::numberPadSeparator;
        if (description.endsWith ("delete"))       return ScriptKeyPress::numberPadDelete;

        return 0;
    }

    /** The function keys' codes: F1 to F35 follow each other on this platform. */
    int getFunctionKeyCode (int number) noexcept
    {
        return ScriptKeyPress::F1Key + number - 1;
    }
} // namespace

bool ScriptKeyPress::matches (const ScriptKeyPress& other) const noexcept
{
    if (modifiers != other.modifiers)
        return false;

    if (textCharacter != other.textCharacter && textCharacter != 0 && other.textCharacter != 0)
        return false;

    if (keyCode == other.keyCode)
        return true;

    return keyCode < 256 && other.keyCode < 256 && keyCode >= 0 && other.keyCode >= 0
        && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) keyCode)
               == juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) other.keyCode);
}

ScriptKeyPress ScriptKeyPress::fromDescription (const juce::String& description)
{
    int mods = 0;

    for (const auto& m : modifierNames)
        if (description.containsWholeWordIgnoreCase (m.name))
            mods |= m.code;

    int key = 0;

    for (const auto& k : keyNames)
    {
        if (description.containsWholeWordIgnoreCase (k.name))
        {
            key = k.code;
            break;
        }
    }

    if (key == 0)
        key = getNumberPadKeyCode (description);

    if (key == 0)
    {
        // "#f1" is a hexadecimal code, not a function key; the last matching name wins.
        if (! description.containsChar ('#'))
            for (int i = 1; i <= 35; ++i)
                if (description.containsWholeWordIgnoreCase ("f" + juce::String (i)))
                    key = getFunctionKeyCode (i);

        if (key == 0)
        {
            const auto hexCode = description.fromFirstOccurrenceOf ("#", false, false)
                                            .retainCharacters ("0123456789abcdefABCDEF")
                                            .getHexValue32();

            key = hexCode > 0 ? hexCode : (int) juce::CharacterFunctions::toUpperCase (description.getLastCharacter());
        }
    }

    return { key, mods, 0 };
}

ScriptKeyPress ScriptKeyPress::fromVar (const juce::var& value, juce::String* errorText)
{
    auto fail = [errorText] (const char* text)
    {
        if (errorText != nullptr)
            *errorText = text;
    };

    if (value.isString())
    {
        const auto k = fromDescription (value.toString());

        if (k.isEmpty())
            fail ("not a valid key press");

        return k;
    }

    if (auto* o = value.getDynamicObject())
    {
        int mods = 0;

        if ((bool) o->getProperty ("shift"))
            mods |= shiftModifier;

        if ((bool) o->getProperty ("cmd") || (bool) o->getProperty ("ctrl"))
            mods |= ctrlModifier | commandModifier;

        if ((bool) o->getProperty ("alt"))
            mods |= altModifier;

        const auto code = (int) o->getProperty ("keyCode");

        if (code == 0)
            fail ("not a valid key code");

        const auto characterText = o->getProperty ("character").toString();
        return { code, mods, characterText.isEmpty() ? 0 : characterText[0] };
    }

    fail ("invalid keypress information, use a JSON or a string");
    return {};
}

} // namespace kobu
