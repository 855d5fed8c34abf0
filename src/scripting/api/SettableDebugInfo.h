#pragma once

#include "tools/debug/DebugInformationBase.h"

namespace kobu
{

/** A watch-table row whose answers are plain fields that its creator fills in: the entries
    of API constants and the documentation of members that no object stands behind.
*/
class SettableDebugInfo : public DebugInformationBase
{
public:
    SettableDebugInfo() = default;

    int getType() const override                        { return type; }
    juce::String getNameText() const override           { return name; }
    juce::String getExtraText() const override          { return extraText; }
    juce::String getDataTypeText() const override       { return dataType; }
    juce::String getTypeText() const override           { return typeText; }
    juce::String getValueText() const override          { return value; }
    bool isWatchEntry() const override                  { return watchEntry; }
    bool isCompletionEntry() const override             { return completionEntry; }
    juce::String getInsertText() const override         { return insertText; }
    juce::AttributedString getDescription() const override { return description; }

    int type = 0;
    juce::String name, typeText, dataType, value, insertText, extraText;
    juce::AttributedString description;
    bool watchEntry = true;
    bool completionEntry = true;
};

} // namespace kobu
