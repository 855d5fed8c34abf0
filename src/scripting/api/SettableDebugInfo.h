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
    juce::String getTextForName() const override        { return name; }
    juce::String getCategory() const override           { return extraText; }
    juce::String getTextForValueType() const override   { return dataType; }
    juce::String getTextForTypeName() const override    { return typeText; }
    juce::String getTextForValue() const override       { return value; }
    bool getFirstFlag() const override                  { return watchEntry; }
    bool getSecondFlag() const override                 { return completionEntry; }
    juce::String getExpression() const override         { return insertText; }
    juce::AttributedString getDescription() const override { return description; }

    int type = 0;
    juce::String name, typeText, dataType, value, insertText, extraText;
    juce::AttributedString description;
    bool watchEntry = true;
    bool completionEntry = true;
};

} // namespace kobu
