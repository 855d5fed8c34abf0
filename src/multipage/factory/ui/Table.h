#pragma once

#include "multipage/ui/DialogPageBase.h"

namespace kobu::multipage::factory
{

/** Rows of text in columns, in a scrolling list with a header.

    "Columns" holds one column per line as tokens "key:value" separated by ";" (name, width,
    min-width, max-width; a width with "%" is a share of the list's width). "Items" is an array
    of rows or a text with one row per line and cells separated by "|". A double click or
    Return on a row (with "SelectOnClick" also a click or a selection) stores the row number as
    the element's value and reports the event to the "{BIND::name}" callback of "Code".
*/
class Table : public Dialog::PageBase,
              public juce::TableListBoxModel
{
public:
    static juce::Identifier getStaticId()               { return "Table"; }

    /** One column as its line of "Columns" gives it. */
    struct Column
    {
        juce::String name;
        int width = 100;
        int minWidth = 30;
        int maxWidth = -1;
    };

    Table (Dialog& rootDialog, int width, const juce::var& infoObject);
    ~Table() override;

    void paint (juce::Graphics& g) override;
    void postInit() override;
    juce::Result checkGlobalState (juce::var) override  { return juce::Result::ok(); }

    juce::NamedValueSet getDefaultProperties() const override
    {
        return { { "Text", "### funkyNode" } };
    }

    /** Reads one line of "Columns" for a list of that width. */
    static Column parseColumn (const juce::String& line, int listWidth);

    /** The rows of "Items". */
    static juce::Array<juce::var> parseItems (const juce::var& items);

    int getNumRows() override                           { return items.size(); }
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;

    juce::Array<juce::var> items;
    juce::TableListBox table;

private:
    /** Stores the row and reports the event, as "ValueMode" allows. */
    void sendEvent (int row, bool store, const juce::String& eventType);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Table)
};

} // namespace kobu::multipage::factory
