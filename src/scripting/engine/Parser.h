#pragma once

#include "scripting/engine/Expression.h"
#include "scripting/engine/ScriptTokens.h"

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

    Parser (const juce::String& program, const juce::String& externalFile);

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

    /** The text naming the code being read: "onInit" for the main script. */
    juce::String getLocationName() const;

    //==============================================================================
    /** The root whose include records and embedded scripts includes use; may be null. */
    RootObject* root = nullptr;

    ScriptLocation location;
    TokenType currentType = ScriptTokens::eof;
    juce::var currentValue;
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
    bool tryMatchText (const char* text, size_t length);
    bool readFloatLiteral();
    void readNumber();
    juce::Identifier readIdentifier();

    Expression::Ptr readLogicalChain();
    Expression::Ptr readComparison();
    Expression::Ptr readShiftAndAdditive();
    Expression::Ptr readMultiplicative();
    Expression::Ptr readUnary();
    Expression::Ptr readPrimary();
    Expression::Ptr readApiExpression();
    Expression::Ptr readPostfix (Expression::Ptr);
    Expression::Ptr readArrowFunction (Expression::Ptr parameters);
    Expression::Ptr readIncrement (bool isDecrement, Expression::Ptr target, bool isPost);
    Expression::Ptr readCompoundAssignment (TokenType op, Expression::Ptr lhs);
    Expression::Ptr readFunctionLiteral (juce::Identifier& name);
    Expression::Ptr makeBinaryOperator (TokenType op, Expression::Ptr a, Expression::Ptr b) const;
    void readCallArguments (std::vector<Expression::Ptr>& arguments);

    Statement::Ptr readVar();
    Statement::Ptr readIf();
    Statement::Ptr readWhile (bool isDoLoop);
    Statement::Ptr readFor();
    Statement::Ptr readReturn();
    Statement::Ptr readSwitch();
    Statement::Ptr readFunctionStatement();
    Statement::Ptr expectEndOfStatement (Statement::Ptr);

    const char* readPosition = nullptr;
    const char* textEnd = nullptr;
    int depth = 0;

    FunctionObject* currentFunction = nullptr;

    /** Where the name of the API object whose member is being read starts (null otherwise). */
    juce::String::CharPointerType apiCallStart { nullptr };
    std::vector<std::pair<const LoopStatement*, juce::Identifier>> pendingIteratorNames;

    JUCE_DECLARE_NON_COPYABLE (Parser)
};

} // namespace kobu
