#pragma once

#include "scripting/engine/RootObject.h"

namespace kobu
{

/** The record of one included script: the file (for a file on disk), the script name (for an
    embedded script) and the error of its parse, ok until a parse error is set.
*/
struct KobuJavascriptEngine::RootObject::IncludedFile
{
    IncludedFile (const juce::File& f, const juce::String& name) : file (f), scriptName (name) {}

    /** Records a parse error; an empty message is recorded as "Unknown Error". */
    void setParseError (const juce::String& message)
    {
        error = juce::Result::fail (message.isNotEmpty() ? message : juce::String ("Unknown Error"));
    }

    juce::File file;
    juce::String scriptName;
    juce::Result error = juce::Result::ok();

    JUCE_DECLARE_NON_COPYABLE (IncludedFile)
};

} // namespace kobu
