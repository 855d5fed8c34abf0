// Included files: how a reference is resolved and fetched, and the include statement.

#include "scripting/engine/Parser.h"

#include "frontend/controller/GlobalScriptCompileBroadcaster.h"
#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/Error.h"
#include "scripting/engine/IncludedFile.h"
#include "scripting/engine/KobuSpecialData.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;
using Parser = RootObject::Parser;
namespace T = ScriptTokens;

juce::String Parser::resolveIncludeReference (const juce::String& reference)
{
    return reference.removeCharacters ("\"'").replace ("{DEVICE}", "Desktop");
}

juce::String Parser::fetchIncludedFile (const juce::String& reference, juce::String& resolvedReference, bool allowDuplicates)
{
    resolvedReference = resolveIncludeReference (reference);

    const auto first = resolvedReference[0];

    // An absolute reference reads the file from disk: a script is its author's own code, and
    // what it includes is too.
    if (first == '~' || first == '/')
    {
        const juce::File file (resolvedReference);

        if (! allowDuplicates && root != nullptr)
            for (auto* record : root->getSpecialData().includedFiles)
                if (record->file.getFullPathName() == file.getFullPathName())
                    return {};

        return file.loadFileAsString();
    }

    if (root == nullptr)
        return {};

    auto& data = root->getSpecialData();

    if (! allowDuplicates)
        for (auto* record : data.includedFiles)
            if (record->scriptName == resolvedReference)
                return {};

    if (auto* scripts = data.getEmbeddedScriptSource())
        return scripts->getEmbeddedScriptContent (reference);

    return {};
}

//==============================================================================
void Parser::checkIncludeDepth() const
{
    if (rootNamespace == nullptr)
        return;

    if (rootNamespace->includeStack.size() >= KobuSpecialData::maxIncludeDepth)
        location.raiseError ("Includes nested deeper than " + juce::String (KobuSpecialData::maxIncludeDepth) + " levels");
}

RootObject::Statement::Ptr Parser::readInclude()
{
    auto loc = location;

    if (currentNamespace != rootNamespace)
        location.raiseError ("Including files inside namespaces is not supported");

    expect (T::include);
    expect (T::openParen);

    const auto reference = currentValue.toString();
    const auto resolved = resolveIncludeReference (reference);

    // A file that includes itself, directly or through others, ends: its record is made before
    // it is read, so the include that meets it again finds it included already and reads
    // nothing. Only the depth of the includes is bounded here.
    checkIncludeDepth();

    juce::String resolvedReference;
    auto content = fetchIncludedFile (reference, resolvedReference, false);
    Statement::Ptr result;

    if (content.isNotEmpty() && rootNamespace != nullptr)
    {
        const auto isAbsolute = resolved.startsWithChar ('~') || resolved.startsWithChar ('/');
        const auto file = isAbsolute ? juce::File (resolved) : juce::File();

        // The reference names the record, so that a second include of it is found.
        auto* record = rootNamespace->includedFiles.add (new IncludedFile (file, isAbsolute ? file.getFullPathName() : resolved));

        content = fetchIncludedFile (reference, resolvedReference, true);

        Parser fileParser (content, resolved);
        fileParser.setRoot (root);
        fileParser.names = names;
        rootNamespace->includeStack.add (resolved);

        try
        {
            result = fileParser.readProgram();
        }
        catch (const Error& e)
        {
            record->setParseError (e.toString());
            rootNamespace->includeStack.removeString (resolved);
            throw;
        }

        rootNamespace->includeStack.removeString (resolved);
    }

    expect (T::literal);
    expect (T::closeParen);
    expect (T::semicolon);

    if (result == nullptr)
        result = std::make_unique<Statement> (loc);

    return result;
}

} // namespace kobu
