// Which callback texts count as empty: nothing but whitespace, or the callback's template with
// other spaces, tabs and line ends (the compile leaves such a callback out, and a control's
// change does not run it).

#include "scripting/processors/SnippetDocument.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace
{
    struct EmptyTextCase
    {
        const char* callback;
        const char* parameters;
        const char* text;
        bool isEmpty;
    };

    const EmptyTextCase emptyTextCases[] = {
        // The template as it is made, and with other blanks between its characters.
        { "onNoteOn",  "",                "function onNoteOn()\n{\n\t\n}\n ",              true },
        { "onNoteOn",  "",                "function onNoteOn(){}",                         true },
        { "onNoteOn",  "",                "function   onNoteOn ( )\r\n{\r\n}\r\n",         true },
        { "onControl", "component value", "function onControl(component,value)\n{\n}",     true },
        { "onControl", "component value", "\t\tfunction onControl(component, value) {  }", true },
        // Only whitespace, also the kinds that the template comparison does not skip.
        { "onControl", "component value", "",                                             true },
        { "onControl", "component value", " \t\r\n\v\f",                                   true },
        // Anything more, less or else is code.
        { "onNoteOn",  "",                "function onNoteOn()\n{\n\tMessage.ignoreEvent(true);\n}\n", false },
        { "onNoteOn",  "",                "function onNoteOn()\n{\n",                      false },   // a prefix of the template
        { "onNoteOn",  "",                "function onNoteOn()\n{\n}\n}",                  false },   // the template and more
        { "onNoteOn",  "",                "function onNoteOn()\n{\v}\n",                   false },   // a vertical tab is not skipped
        { "onNoteOn",  "",                "function onNoteOn()\n{\n\t\xc3\xa9\n}\n",       false },
        { "onNoteOn",  "",                "function onNoteOff()\n{\n}\n",                  false },
        { "onControl", "component value", "function onControl(value, component)\n{\n}",    false },
        // onInit's template is a single space.
        { "onInit",    "",                "\n\n   \t",                                     true },
        { "onInit",    "",                "Content.makeFrontInterface(600, 500);",        false },
        { "onInit",    "",                ";",                                             false },
    };
}

TEST (SnippetDocumentEmptyText, IsTheTemplateOrWhitespaceAndNothingElse)
{
    for (const auto& c : emptyTextCases)
    {
        SCOPED_TRACE (juce::String (c.callback) + ": \"" + juce::String::fromUTF8 (c.text) + "\"");

        JavascriptProcessor::SnippetDocument document (c.callback, c.parameters);
        EXPECT_EQ (document.isEmptyText (juce::String::fromUTF8 (c.text)), c.isEmpty);

        // A document holding the text is active exactly when the text is not empty.
        document.replaceContentWithoutUndo (juce::String::fromUTF8 (c.text));
        EXPECT_EQ (document.isActive(), ! c.isEmpty);
    }
}

} // namespace kobu::test
