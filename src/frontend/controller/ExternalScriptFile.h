#pragma once

#include <juce_core/juce_core.h>

#include "update/LambdaBroadcaster.h"

#include <memory>

namespace juce
{
    class CodeDocument;
}

namespace kobu
{

/** A script file that script processors include, shared by every processor of the instance.

    It keeps the file's text, a document for editing it, the time the file was last changed when
    the record was made, and the runtime errors reported for it, with a broadcaster that editors
    listen to.
*/
class ExternalScriptFile : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ExternalScriptFile>;

    /** Where the text comes from. */
    enum class ResourceType : int
    {
        EmbeddedInPlugin = 0,   ///< shipped inside the plug-in; there is no file to write
        FileOnDisk = 1          ///< a file of the user's
    };

    /** One error reported while the script ran. */
    struct RuntimeError
    {
        enum class ErrorLevel
        {
            Error = 0,
            Warning = 1,
            Invalid = 2     ///< a line without a message
        };

        ErrorLevel level = ErrorLevel::Invalid;
        juce::String source;
        int lineNumber = 0;
        juce::String message;
    };

    using RuntimeErrorList = juce::Array<RuntimeError>;

    /** A record of a script whose text is given (an embedded script, or a file read by the
        caller). The modification time is in milliseconds; 0 for a file that did not exist.
    */
    ExternalScriptFile (const juce::String& filePath, const juce::String& content, juce::int64 modificationTime = 0,
                        ResourceType type = ResourceType::FileOnDisk);

    /** A record of a file on disk: its text and its modification time, or an empty text and 0
        when the file does not exist.
    */
    static Ptr fromFile (const juce::File& file);

    ~ExternalScriptFile() override;

    const juce::String& getFilePath() const noexcept            { return filePath; }
    const juce::String& getContent() const noexcept             { return content; }
    juce::int64 getModificationTime() const noexcept            { return modificationTime; }
    ResourceType getResourceType() const noexcept               { return resourceType; }

    /** Writes the document's text to the file (line ends "\n"), takes the file's new
        modification time and marks the document as saved. Only for a file on disk that
        exists; false when it was not written.
    */
    bool writeBackToFile();

    /** The text for editing; it starts with the record's content. Code that edits it
        includes the JUCE module of the document (juce_gui_extra); the record itself does not.
    */
    juce::CodeDocument& getDocument() noexcept                  { return *document; }

    //==============================================================================
    /** Replaces the runtime errors and tells the editors (on the message thread). */
    void setRuntimeErrors (const RuntimeErrorList& newErrors);

    const RuntimeErrorList& getRuntimeErrors() const noexcept   { return runtimeErrors; }

    /** Sends a pointer to the record's runtime errors whenever they change. */
    LambdaBroadcaster<RuntimeErrorList*>& getRuntimeErrorBroadcaster() noexcept { return runtimeErrorBroadcaster; }

private:
    juce::int64 modificationTime;
    const ResourceType resourceType;
    LambdaBroadcaster<RuntimeErrorList*> runtimeErrorBroadcaster;
    RuntimeErrorList runtimeErrors;
    const juce::String content;
    const juce::String filePath;
    std::unique_ptr<juce::CodeDocument> document;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ExternalScriptFile)
    JUCE_DECLARE_NON_COPYABLE (ExternalScriptFile)
};

} // namespace kobu
