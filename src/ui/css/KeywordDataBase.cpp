#include "ui/css/KeywordDataBase.h"

namespace kobu::simple_css
{

namespace keywordDataBaseHelpers
{
    struct SharedSlot
    {
        juce::SpinLock lock;
        KeywordDataBase* database = nullptr;
        int numUsers = 0;
    };

    SharedSlot& getSlot()
    {
        static SharedSlot slot;
        return slot;
    }

    const juce::StringArray& getEmptyList()
    {
        static const juce::StringArray empty;
        return empty;
    }

    /** The lists of a database, filled once per process: a database that is made again after
        the last one went (as whenever a dialog is built after the last sheet was deleted)
        copies them, which shares their pooled texts instead of making each text anew.
    */
    struct Lists
    {
        Lists();

        std::map<juce::String, juce::StringArray> valueKeywords;
        std::map<juce::String, juce::StringArray> functionKeywords;
        juce::StringArray keywords[(int) KeywordDataBase::KeywordType::numKeywords];
        juce::StringArray inheritedProperties;
    };

    const Lists& getLists()
    {
        static const Lists lists;
        return lists;
    }
} // namespace keywordDataBaseHelpers

juce::String KeywordDataBase::getKeywordTypeName (int index)
{
    static const char* const names[] = { "type", "property", "pseudo-class", "at-rule", "keywords",
                                         "expression", "numKeywords", "undefined" };

    if (index < 0 || index >= (int) std::size (names))
        return {};

    return names[index];
}

KeywordDataBase* KeywordDataBase::acquire()
{
    auto& slot = keywordDataBaseHelpers::getSlot();
    const juce::SpinLock::ScopedLockType sl (slot.lock);

    if (slot.numUsers++ == 0)
        resetCssKeywordTable (new KeywordDataBase());

    return slot.database;
}

void KeywordDataBase::release()
{
    auto& slot = keywordDataBaseHelpers::getSlot();
    const juce::SpinLock::ScopedLockType sl (slot.lock);

    jassert (slot.numUsers > 0);

    if (--slot.numUsers == 0)
        resetCssKeywordTable (nullptr);
}

bool KeywordDataBase::exists()
{
    auto& slot = keywordDataBaseHelpers::getSlot();
    const juce::SpinLock::ScopedLockType sl (slot.lock);
    return slot.database != nullptr;
}

void KeywordDataBase::resetCssKeywordTable (KeywordDataBase* newDatabase)
{
    auto& slot = keywordDataBaseHelpers::getSlot();
    std::unique_ptr<KeywordDataBase> old (slot.database);
    slot.database = newDatabase;
}

const juce::StringArray& KeywordDataBase::getKeywords (KeywordType type) const noexcept
{
    const auto index = (int) type;

    if (index < 0 || index >= (int) KeywordType::numKeywords)
        return keywordDataBaseHelpers::getEmptyList();

    return keywords[index];
}

const juce::StringArray& KeywordDataBase::getKeywordsForProperty (const juce::String& propertyName) const
{
    if (! keywords[(int) KeywordType::Property].contains (propertyName))
        return keywordDataBaseHelpers::getEmptyList();

    if (auto it = valueKeywords.find (propertyName); it != valueKeywords.end())
        return it->second;

    if (auto it = functionKeywords.find (propertyName); it != functionKeywords.end())
        return it->second;

    return keywordDataBaseHelpers::getEmptyList();
}

KeywordDataBase::KeywordDataBase()
{
    const auto& lists = keywordDataBaseHelpers::getLists();
    valueKeywords = lists.valueKeywords;
    functionKeywords = lists.functionKeywords;
    inheritedProperties = lists.inheritedProperties;

    for (int i = 0; i < (int) KeywordType::numKeywords; ++i)
        keywords[i] = lists.keywords[i];
}

keywordDataBaseHelpers::Lists::Lists()
{
    using KeywordType = KeywordDataBase::KeywordType;

    inheritedProperties = { "color", "cursor", "font-family", "font-size", "font-style", "font-variant",
                            "font-weight", "font", "letter-spacing", "opacity", "text-align", "text-transform" };

    keywords[(int) KeywordType::PseudoClass] = { "hover", "active", "focus", "disabled", "hidden", "before",
                                                 "after", "root", "checked", "first-child", "last-child" };

    keywords[(int) KeywordType::AtRule] = { "@font-face", "@import" };

    keywords[(int) KeywordType::Type] = { "button", "body", "div", "select", "img", "input", "hr", "label",
                                          "table", "th", "tr", "td", "p", "progress", "scrollbar",
                                          "h1", "h2", "h3", "h4" };

    keywords[(int) KeywordType::Expressions] = { "calc", "clamp", "min", "max" };

    keywords[(int) KeywordType::Property] = {
        "::selection", "align-items", "align-content", "align-self", "background", "background-color",
        "background-size", "background-position", "background-image", "border", "border-width",
        "border-style", "border-color", "border-radius", "border-top-left-radius", "border-top-right-radius",
        "border-bottom-left-radius", "border-bottom-right-radius", "bottom", "box-shadow", "box-sizing",
        "color", "content", "caret-color", "cursor", "display", "flex-wrap", "flex-direction", "flex-grow",
        "flex-shrink", "flex-basis", "font-family", "font-size", "font-weight", "font-style", "font-stretch",
        "gap", "height", "justify-content", "left", "letter-spacing", "margin", "margin-top", "margin-left",
        "margin-right", "margin-bottom", "min-width", "max-width", "min-height", "max-height", "opacity",
        "object-fit", "order", "overflow", "padding", "padding-top", "padding-left", "padding-right",
        "padding-bottom", "position", "right", "text-align", "text-transform", "text-shadow", "transition",
        "transform", "top", "vertical-align", "width"
    };

    valueKeywords["position"] = { "initial", "relative", "absolute", "fixed" };
    valueKeywords["flex-direction"] = { "row", "row-reverse", "column", "column-reverse" };
    valueKeywords["flex-wrap"] = { "nowrap", "wrap", "wrap-reverse" };
    valueKeywords["justify-content"] = { "flex-start", "flex-end", "center", "space-between", "space-around" };
    valueKeywords["align-items"] = { "stretch", "flex-start", "flex-end", "center" };
    valueKeywords["align-content"] = { "stretch", "flex-start", "flex-end", "center" };
    valueKeywords["align-self"] = { "auto", "flex-start", "flex-end", "center", "stretch" };
    valueKeywords["font-weight"] = { "default", "normal", "unset", "400", "bold", "bolder", "500", "600",
                                     "700", "800", "900" };
    valueKeywords["font-style"] = { "normal", "italic" };
    valueKeywords["cursor"] = { "default", "pointer", "wait", "crosshair", "text", "copy", "grabbing" };
    valueKeywords["box-sizing"] = { "initial", "content-box", "border-box" };
    valueKeywords["transition"] = { "linear", "ease", "ease-in", "ease-in-out" };
    valueKeywords["text-transform"] = { "none", "capitalize", "uppercase", "lowercase" };
    valueKeywords["object-fit"] = { "fill", "contain", "cover", "none", "scale-down" };
    valueKeywords["background-size"] = { "fill", "contain", "cover", "none", "scale-down" };

    functionKeywords["transform"] = { "none", "matrix", "translate", "translateX", "translateY", "translateZ",
                                      "scale", "scaleX", "scaleY", "scaleZ", "rotate", "rotateX", "rotateY",
                                      "rotateZ", "skew", "skewX", "skewY" };
    functionKeywords["color"] = { "rgba", "rgb", "hsl", "linear-gradient", "color-mix" };

    // The names are pooled, as the parser's are, so that looking one up compares pointers first.
    auto pool = [] (juce::StringArray& list)
    {
        for (auto& s : list)
            s = juce::StringPool::getGlobalPool().getPooledString (s);
    };

    pool (inheritedProperties);

    for (auto& list : keywords)
        pool (list);
}

} // namespace kobu::simple_css
