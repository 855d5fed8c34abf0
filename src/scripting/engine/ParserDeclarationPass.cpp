// The declaration pre-pass: the namespaces, constants, inline functions and registers that a
// text declares, registered before the text is parsed.

#include "scripting/engine/Parser.h"

#include "scripting/engine/Error.h"
#include "scripting/engine/IncludedFile.h"
#include "scripting/engine/InlineFunctionObject.h"
#include "scripting/engine/KobuSpecialData.h"

#include <utility>

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;
using Parser = RootObject::Parser;
namespace T = ScriptTokens;

//==============================================================================
void Parser::preparse (const juce::String& text, const juce::String& externalFile)
{
    // preparseInclude calls back into this method with a file's content, so the guard holds for
    // included files as well as for the main text.
    if (text.isEmpty() || rootNamespace == nullptr)
        return;

    // Marks a constant that is declared but not yet read by readConst, which later replaces it
    // with "uninitialised".
    static const juce::var placeholder ("undeclared");

    // The pass looks at few of the names it meets: it makes only those.
    Parser reader (text, externalFile, NameReading::onDemand);
    // The reader has its own position in the text, so this parser's current token stays untouched.
    // What it finds still goes into this parser's rootNamespace.
    reader.setRoot (root);
    reader.names = names;

    // Receives the declarations met from here on. It moves to a namespace when its name is read
    // and returns to the root when the braces balance again.
    JavascriptNamespace* ns = rootNamespace;
    int braceDepth = 0;

    // `namespace root { ... }` reads its block at the root: directly inside that block the
    // declarations are on the global level, as outside any braces.
    bool rootBlockFollows = false;
    // -1 means that no root block is open. It can't match a real depth, because braceDepth is
    // brought back to 0 whenever it falls below.
    int rootBlockDepth = -1;

    while (reader.currentType != T::eof)
    {
        const auto t = reader.currentType;

        if (t == T::namespace_)
        {
            if (ns != rootNamespace)
                reader.location.raiseError ("Nesting of namespaces is not allowed");

            reader.expect (T::namespace_);

            // The token is not consumed: the next turn of the loop handles it by its own kind, so
            // that a brace here is still counted.
            if (reader.currentType != T::identifier)
                continue;

            const auto name = reader.getCurrentIdentifier();

            // `namespace root { ... }` reads its block at the root.
            if (name == rootNamespace->id)
            {
                // The flag waits for the next opening brace. In `namespace root { const var a = 1;
                // }` that brace sets both braceDepth and rootBlockDepth to 1, so the constant
                // passes the global level check below.
                rootBlockFollows = true;
                continue;
            }

            // Included files register in the same list, so a name used in two files is a duplicate
            // too.
            for (auto* existing : rootNamespace->namespaces)
                if (existing->id == name)
                    reader.location.raiseError ("Duplicate namespace " + name.toString());

            JavascriptNamespace::Ptr newNamespace (new JavascriptNamespace (name));
            newNamespace->declarationLocation = { text, reader.location.getByteOffset() };
            // The list holds a reference of its own, which keeps the raw pointer in ns valid after
            // newNamespace goes out of scope.
            rootNamespace->namespaces.add (newNamespace);
            ns = newNamespace.get();
        }
        else if (t == T::extern_)
        {
            // The block after extern is passed over whole; its braces change nothing.
            int externDepth = 0;

            do
            {
                if (reader.currentType == T::openBrace)
                    ++externDepth;
                else if (reader.currentType == T::closeBrace)
                    --externDepth;

                // Depth 0 alone can't end the loop, since it is also 0 before the first brace. For
                // `{ { } }` the depth runs 1, 2, 1, 0 and the loop stops after the last brace. A
                // block that is never closed ends with the text.
                const auto wasClose = reader.currentType == T::closeBrace;
                reader.skip();

                if (wasClose && externDepth == 0)
                    break;
            }
            while (reader.currentType != T::eof);
        }
        else if (t == T::include)
        {
            preparseInclude (reader);
        }
        else if (t == T::openBrace)
        {
            reader.skip();
            ++braceDepth;

            // The exchange clears the flag, so only the first brace after the name opens the root
            // block.
            if (std::exchange (rootBlockFollows, false))
                rootBlockDepth = braceDepth;
        }
        else if (t == T::closeBrace)
        {
            reader.skip();

            // A root block opened at depth 1 ends when the depth falls to 0.
            if (--braceDepth < rootBlockDepth)
                rootBlockDepth = -1;

            // Also catches a surplus closing brace, which would otherwise leave the depth at -1
            // and shift the level of all later declarations.
            if (braceDepth <= 0)
            {
                braceDepth = 0;
                ns = rootNamespace;
            }
        }
        else if (t == T::inline_)
        {
            reader.skip();
            // Only the signature is consumed. The body's braces come back through this loop and
            // are counted, so a constant inside the body of a root function stands at depth 1 and
            // is rejected.
            preparseInlineFunction (reader, *ns);
        }
        else if (t == T::reg)
        {
            reader.skip();
            preparseRegister (reader, *ns);
        }
        else if (t == T::const_)
        {
            reader.expect (T::const_);

            // Both `const var x` and `const x` are accepted.
            if (reader.currentType == T::var)
                reader.skip();

            const auto name = reader.currentType == T::identifier ? reader.getCurrentIdentifier() : juce::Identifier();

            // This limits the root only: inside another namespace the declarations stand within
            // braces anyway.
            if (ns == rootNamespace && braceDepth != 0 && braceDepth != rootBlockDepth)
                reader.location.raiseError ("const var declaration must be on global level");

            if (name.isNull())
                reader.location.raiseError ("Expected identifier for const var declaration");

            // Duplicates are looked for per namespace, so two namespaces may each have a constant
            // of the same name. The test has to be made here, as readConst simply overwrites the
            // entry it finds.
            if (ns->constObjects.contains (name))
                reader.location.raiseError ("Duplicate const var declaration.");

            ns->constObjects.set (name, placeholder);
            // One location is added for each constant. The duplicate test above keeps both
            // collections growing together.
            ns->constLocations.add ({ text, reader.location.getByteOffset() });
        }
        else
        {
            reader.skip();
        }
    }

    // The text ended before the braces of the last namespace were balanced.
    if (ns != rootNamespace)
        reader.location.raiseError ("Parsing error (open namespace)");
}

// Creates the function object with its name and parameters but no body. readInlineFunction later
// finds the object by name and fills the body in, so the object exists before any statement of the
// script is parsed.
void Parser::preparseInlineFunction (Parser& reader, JavascriptNamespace& ns)
{
    // Both are taken before anything is consumed, so the recorded place is the word `function`,
    // not the name.
    const auto file = reader.location.externalFile;
    const auto offset = reader.getCharacterOffset();

    reader.expect (T::function);

    if (reader.accept (T::colon))
        reader.readIdentifier();

    const auto name = reader.readIdentifier();
    reader.expect (T::openParen);

    juce::Array<juce::Identifier> parameters;

    // For `(a:int, b)` the list becomes a, b; the word after a colon is read and dropped. A comma
    // before the closing parenthesis is accepted.
    while (reader.currentType != T::closeParen)
    {
        parameters.add (reader.readIdentifier());

        if (reader.accept (T::colon))
            reader.readIdentifier();

        if (reader.currentType != T::closeParen)
            reader.expect (T::comma);
    }

    reader.expect (T::closeParen);

    InlineFunction::Object::Ptr f (new InlineFunction::Object (name, parameters));
    f->setDefiningScript (rootNamespace);
    f->locationFile = file;
    f->locationOffset = offset;
    ns.inlineFunctions.add (f);

    reader.accept (T::semicolon);
}

void Parser::preparseRegister (Parser& reader, JavascriptNamespace& ns)
{
    if (reader.accept (T::colon))
        reader.readIdentifier();

    // No error is raised here; a missing name is left to readRegisterVar, which reads the
    // declaration again.
    if (reader.currentType != T::identifier)
        return;

    const auto name = reader.getCurrentIdentifier();

    ns.registers.addRegister (name, juce::var::undefined());
    // Added whether or not addRegister found a slot, because the comparison below depends on it:
    // after `reg a; reg a;` there are 2 locations but 1 used register.
    ns.registerLocations.add ({ reader.location.externalFile, reader.getCharacterOffset() });

    // Taking the comment out of the reader keeps it from being attached to the next declaration as
    // well.
    if (reader.lastComment.isNotEmpty())
        ns.comments.set (name, std::exchange (reader.lastComment, {}));

    // A second register of one name, or a 33rd name, finds no slot of its own.
    if (ns.registerLocations.size() != ns.registers.getNumUsedRegisters())
        reader.location.raiseError ((ns.id.isNull() ? juce::String() : ns.id.toString() + ".")
                                    + name.toString() + ": error at definition");
}

void Parser::preparseInclude (Parser& reader)
{
    reader.expect (T::include);
    reader.expect (T::openParen);

    // The closing parenthesis is not consumed here; the loop in preparse passes over it.
    const auto reference = reader.getCurrentValue().toString();
    const auto resolved = resolveIncludeReference (reference);

    reader.checkIncludeDepth();

    // A file read by the pass once is not read again: neither a second include of it nor one
    // from inside itself (which would never end) registers its names twice.
    if (preparsedIncludes.contains (resolved))
        return;

    juce::String resolvedReference;
    const auto content = reader.fetchIncludedFile (reference, resolvedReference, true);

    // An empty result is not noted in preparsedIncludes, so a later include of the same file
    // fetches it again.
    if (content.isEmpty())
        return;

    // Must come before the nested preparse: a file that includes itself is then found in the list
    // and skipped.
    preparsedIncludes.add (resolved);
    rootNamespace->includeStack.add (resolved);

    try
    {
        preparse (content, resolved);
    }
    catch (const Error& e)
    {
        // The stack entry has to go on both ways out, or the file would still count as open after
        // the error.
        rootNamespace->includeStack.removeString (resolved);

        // An error of the file itself is kept on its record.
        if (e.file == resolved)
        {
            // With a main text that includes a, and a that includes b, an error in b is recorded
            // at b's level only. The level of a finds another file name in the error and just
            // passes it on.
            auto* record = rootNamespace->includedFiles.add (new IncludedFile ({}, resolved));
            record->setParseError (e.toString());
        }

        throw;
    }

    rootNamespace->includeStack.removeString (resolved);
}

} // namespace kobu
