#pragma once

#include "scripting/engine/Expression.h"
#include "scripting/engine/InlineFunction.h"
#include "scripting/engine/ScriptTokens.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace kobu
{

/** Reads a script text into a tree of nodes: the tokeniser, the expression parser and the
    statement parser, by recursive descent.

    The parser walks the UTF-8 text once. Every error is raised as a script Error at the
    current token (an unterminated comment at the comment's start).

    Nesting is bounded: statements, expressions, primary expressions (so a bracket costs two
    levels), prefixes and every operator, member, call or subscript of a chain each take a
    level, and at most maxNestingDepth levels may be open at once. So the reader's recursion and
    the depth of the tree it builds (which the interpreter walks recursively) are both bounded;
    deeper text raises a script error instead of overflowing the stack.
*/
class KobuJavascriptEngine::RootObject::Parser
{
public:
    using TokenType = ScriptTokens::Type;

    /** How a reader takes the names it meets: each at once (the statement parser), or only
        where it asks for one (the declaration pre-pass, which looks at few of them).
    */
    enum class NameReading { eager, onDemand };

    Parser (const juce::String& program, const juce::String& externalFile, NameReading = NameReading::eager);

    //==============================================================================
    // Tokens

    void skip();
    bool accept (TokenType);
    void expect (TokenType);
    static juce::String describeToken (TokenType);

    //==============================================================================
    // Expressions and statements

    /** The statements up to a "}" or the end of the text (the "}" is left for the caller). */
    std::unique_ptr<BlockStatement> readBlock();

    /** The whole text as one block; a stray "}" is an error. */
    std::unique_ptr<BlockStatement> readProgram();

    Statement::Ptr readStatement();
    Expression::Ptr readExpression();

    /** A scoped statement, from its leading point: `.lock(kind)`, `.set(target, value)` and
        the others, optionally with an `if (condition):` prefix. Blocks read them at their
        start; anywhere else readStatement() refuses them.
    */
    std::unique_ptr<ScopedBlockStatement> readScopedStatement();

    /** Reads the parameter list and the body of a function into it. */
    void readFunctionSignatureAndBody (FunctionObject&, bool skipName = false);

    /** The text of an included script, for the reference as the script wrote it.

        The resolved reference is the reference without quote characters and with every
        "{DEVICE}" turned into "Desktop". One that starts with `~` or `/` is a file on disk
        (refused with a script error unless the root allows absolute includes); any other names
        an embedded script, looked up by the reference as written. Unless duplicates are
        allowed, a file or embedded script that the root's included files already list yields
        an empty text, as does a file or script that does not exist.
    */
    juce::String fetchIncludedFile (const juce::String& reference, juce::String& resolvedReference, bool allowDuplicates);

    /** An include reference without quote characters and with "{DEVICE}" turned into
        "Desktop".
    */
    static juce::String resolveIncludeReference (const juce::String& reference);

    /** The text naming the code being read: "onInit" for the main script. */
    juce::String getLocationName() const;

    //==============================================================================
    /** The declaration pre-pass: registers the namespaces, constants, inline functions and
        registers that a text declares (and those of the files it includes) in the root's data,
        so that the parse that follows resolves names used before their declaration. Builds no
        nodes. Raises a script error for a nested, repeated or unclosed namespace, a repeated
        or misplaced constant and a register table that is full.
    */
    void preparse (const juce::String& text, const juce::String& externalFile);

    /** Parses against this root's data: names resolve to its namespaces, constants,
        registers, inline functions, API objects, globals and callbacks.
    */
    void setRoot (RootObject* newRoot);

    /** The root whose include records and embedded scripts includes use; may be null. */
    RootObject* root = nullptr;

    /** The root's data and the namespace whose block is being read; null without a root. */
    KobuSpecialData* rootNamespace = nullptr;
    JavascriptNamespace* currentNamespace = nullptr;

    /** The inline function whose body is being read; while a function literal inside such a
        body is read, that function is the enclosing one instead.
    */
    InlineFunction::Object* currentInlineFunction = nullptr;
    InlineFunction::Object* enclosingInlineFunction = nullptr;

    /** The callback whose body is being read, or empty. */
    juce::Identifier currentCallbackName;

    ScriptLocation location;
    TokenType currentType = ScriptTokens::eof;
    juce::var currentValue;

    /** The name of the current token when it is an identifier (its text is currentValue). */
    juce::Identifier currentIdentifier;
    juce::String lastComment;

private:
    /** Counts nesting levels and gives them back when it goes out of scope. */
    struct NestingGuard
    {
        explicit NestingGuard (Parser& p, int initialLevels = 1) : parser (p)
        {
            for (int i = 0; i < initialLevels; ++i)
                enter();
        }

        ~NestingGuard()                                 { parser.depth -= levels; }

        void enter();

        Parser& parser;
        int levels = 0;
    };

    void skipBlanksAndComments();
    TokenType readNextToken();

    /** Raises the script error for a byte that does not start well-formed UTF-8, at that
        byte. Source text outside comments must be well-formed UTF-8.
    */
    [[noreturn]] void raiseInvalidEncoding (const char* badByte);

    /** The current token's name, and the current value, when the reader takes names on
        demand: the last identifier read is looked up here, at the first question. Eager
        readers have them in currentIdentifier and currentValue at once.
    */
    const juce::Identifier& getCurrentIdentifier();
    const juce::var& getCurrentValue();

    /** The identifier of the name written with the bytes from start to end (well-formed
        UTF-8): looked up in the process-wide name cache once per name and compile, not once
        per use.
    */
    const juce::Identifier& getName (const char* start, const char* end);

    /** The character offset of the location's position in the text, as the text's character
        pointer counts it from the start. Consecutive calls for later positions go on from
        where the last one stopped, so that the declaration pre-pass does not count the text
        from its start for every declaration.
    */
    int getCharacterOffset();
    bool tryMatchText (const char* text, size_t length);
    bool readFloatLiteral();
    void readNumber();
    juce::Identifier readIdentifier();

    Expression::Ptr readLogicalChain();
    Expression::Ptr readComparison();
    Expression::Ptr readShiftAndAdditive();
    Expression::Ptr readMultiplicative();
    Expression::Ptr readUnary();
    Expression::Ptr readPrimary (JavascriptNamespace* prefixNamespace = nullptr);
    Expression::Ptr resolveName (JavascriptNamespace* prefixNamespace);

    /** A name of a registered API object: `Name.member` of an API class bound to its constant
        or method now, `Name[text]` of an API class its constant of that text when it runs;
        any other registered object as a value whose members are found when the expression
        runs.
    */
    Expression::Ptr parseApiReference (int apiIndex);

    /** `Name.member` or `Name.member (...)` of an API class, bound to the member now; for
        `Name[...]` the object as a value (the subscript follows).
    */
    Expression::Ptr readApiExpression();
    Expression::Ptr readPostfix (Expression::Ptr);
    Expression::Ptr readArrowFunction (Expression::Ptr parameters);
    Expression::Ptr readIncrement (bool isDecrement, Expression::Ptr target, bool isPost);
    Expression::Ptr readCompoundAssignment (TokenType op, Expression::Ptr lhs);
    Expression::Ptr readFunctionLiteral (juce::Identifier& name);
    Expression::Ptr makeBinaryOperator (TokenType op, Expression::Ptr a, Expression::Ptr b) const;
    void readCallArguments (std::vector<Expression::Ptr>& arguments);

    Statement::Ptr readVar();

    /** The lock kind of `.lock(kind)`: the expression's value, evaluated now in an empty
        scope, as an integer; a value outside the lock kinds is a script error.
    */
    static int evaluateLockKind (const Expression& kindExpression);

    Statement::Ptr readIf();
    Statement::Ptr readWhile (bool isDoLoop);
    Statement::Ptr readFor();
    Statement::Ptr readReturn();
    Statement::Ptr readSwitch();
    Statement::Ptr readFunctionStatement();
    Statement::Ptr readCallbackDefinition (Callback&);
    Statement::Ptr readConst();
    Statement::Ptr readRegisterVar();
    Statement::Ptr readGlobalVar();
    Statement::Ptr readLocalVar();
    Statement::Ptr readInlineFunction();
    Statement::Ptr readNamespace();
    Statement::Ptr readInclude();
    Statement::Ptr readCommaRest (Statement::Ptr first);

    enum class StorageKind { variable, registerVariable, constVariable, globalVariable, undeclared };
    void checkStorageConflict (StorageKind declared, const juce::Identifier& name);

    void preparseInlineFunction (Parser& reader, JavascriptNamespace& ns);
    void preparseRegister (Parser& reader, JavascriptNamespace& ns);
    void preparseInclude (Parser& reader);

    /** Checks that one more include may start here: the includes being read are not nested
        too deep already. (A file that is being read and is included again is no error: the
        include that meets it reads nothing, as for any file included before.)
    */
    void checkIncludeDepth() const;
    Statement::Ptr expectEndOfStatement (Statement::Ptr);

    const char* readPosition = nullptr;
    const char* textEnd = nullptr;
    int depth = 0;

    /** On demand, the bytes of the last identifier read, and whether currentIdentifier and
        currentValue are still to be made from them (a literal read since gives the value).
    */
    const bool namesOnDemand;
    const char* pendingNameStart = nullptr;
    const char* pendingNameEnd = nullptr;
    bool identifierPending = false, valuePending = false;

    /** The names of this compile by their text: the keys are views of the pooled texts they
        map to. The readers that a parser makes for the pre-pass and for included files use
        their maker's table.
    */
    using NameTable = std::unordered_map<std::string_view, juce::Identifier>;
    NameTable ownNames;
    NameTable* names = &ownNames;

    /** Where getCharacterOffset() stopped counting: the counted position, the count, and
        whether the count ended at a character that reads as 0.
    */
    const char* countedPosition = nullptr;
    int countedCharacters = 0;
    bool countStopped = false;

    FunctionObject* currentFunction = nullptr;

    /** The included files that the declaration pre-pass has read in this compile. */
    juce::StringArray preparsedIncludes;
    std::vector<std::pair<const LoopStatement*, juce::Identifier>> pendingIteratorNames;

    JUCE_DECLARE_NON_COPYABLE (Parser)
};

} // namespace kobu
