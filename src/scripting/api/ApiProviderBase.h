#pragma once

#include "scripting/api/DebugInformationBase.h"

namespace kobu
{

/** What the editor's script tools (the watch table, hover tips, value popups) ask of
    something that holds script values: its watch-table entries, a colour and a letter for
    each entry kind, a hover text for a token and the debuggable object a token names.
*/
class ApiProviderBase
{
public:
    virtual ~ApiProviderBase() = default;

    /** The number of top-level watch-table entries. */
    virtual int getDebugEntryCount() const = 0;

    /** The entry at that index; null outside the list. */
    virtual DebugInformationBase::Ptr getDebugEntry (int index) const = 0;

    /** The colour and the letter that the tools show for an entry kind. */
    virtual void getTypeColourAndLetter (int kind, juce::Colour& colour, char& letter) const = 0;

    /** A short text about a token under the mouse; empty for none. */
    virtual juce::String getHoverText (const juce::String& token)      { juce::ignoreUnused (token); return {}; }

    /** The debuggable object that a token names (findObjectByName here), or null. The object
        belongs to the provider: the tools use it at once and never delete it.
    */
    virtual DebugableObjectBase* findDebugObject (const juce::String& token)  { return findObjectByName (token); }

    /** The object of the first entry whose object's type name, or else its instance name,
        equals the token; null for an empty token or no match.
    */
    DebugableObjectBase* findObjectByName (const juce::String& token) const;
};

} // namespace kobu
