#pragma once

#include "scripting/api/PlaceholderApiObject.h"

namespace kobu::ScriptingApi
{

/** The script object "FileSystem": the folders and files of the product and of the user.

    Every compile of a script module makes a new one bound to the module. Its table is still
    empty: its methods come with the script API.
*/
class FileSystem : public PlaceholderApiObject
{
public:
    explicit FileSystem (ProcessorWithScriptingContent* processor);
    ~FileSystem() override;

    juce::Identifier getObjectName() const override;

private:
    JUCE_DECLARE_NON_COPYABLE (FileSystem)
};

} // namespace kobu::ScriptingApi
