#pragma once

#include "ui/css/KeywordDataBase.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace kobu::simple_css
{

/** The syntax colouring of CSS text in code editors. */
struct LanguageManager
{
    /** Splits CSS text into tokens and classifies them by the vocabulary of the keyword
        database: element types, properties, pseudo-classes, at-rules, expression functions,
        classes, ids, values, comments, strings, "!important" and special characters.
    */
    class Tokeniser : public juce::CodeTokeniser
    {
    public:
        /** The token kinds, in the order of the colour scheme. */
        enum TokenType
        {
            Type,
            Properties,
            PseudoClass,
            AtRule,
            Keyword,
            Expression,
            Class,
            ID,
            SpecialCharacters,
            Value,
            Comment,
            Important,
            String,
            numTokenTypes
        };

        Tokeniser() = default;
        ~Tokeniser() override = default;

        int readNextToken (juce::CodeDocument::Iterator& source) override;
        juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

    private:
        int readWord (juce::CodeDocument::Iterator& source, int presetType, bool afterColon) const;

        KeywordDataBase::Holder database;

        JUCE_DECLARE_NON_COPYABLE (Tokeniser)
    };
};

} // namespace kobu::simple_css
