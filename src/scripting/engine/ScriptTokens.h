#pragma once

namespace kobu::ScriptTokens
{

/* The token types of the script language. A token type is the address of one of these texts,
   so two types are equal exactly when they are the same entry, and every test is a pointer
   comparison. "$identifier", "$literal" and "$eof" name the token kinds that are not fixed texts.

   Each text is an inline array: one object of the program, with the same address in every
   translation unit. (A pointer to a string literal would point at each translation unit's own
   copy of the literal, equal to the others only where the linker happens to merge identical
   constants.)
*/

using Type = const char*;

inline constexpr char identifier[]        = "$identifier";
inline constexpr char literal[]           = "$literal";
inline constexpr char eof[]               = "$eof";

// Keywords, recognised only when a whole identifier equals one.
inline constexpr char if_[]               = "if";
inline constexpr char do_[]               = "do";
inline constexpr char in[]                = "in";
inline constexpr char var[]               = "var";
inline constexpr char for_[]              = "for";
inline constexpr char new_[]              = "new";
inline constexpr char reg[]               = "reg";
inline constexpr char else_[]             = "else";
inline constexpr char null[]              = "null";
inline constexpr char true_[]             = "true";
inline constexpr char case_[]             = "case";
inline constexpr char while_[]            = "while";
inline constexpr char break_[]            = "break";
inline constexpr char false_[]            = "false";
inline constexpr char const_[]            = "const";
inline constexpr char local[]             = "local";
inline constexpr char return_[]           = "return";
inline constexpr char typeof_[]           = "typeof";
inline constexpr char switch_[]           = "switch";
inline constexpr char inline_[]           = "inline";
inline constexpr char global[]            = "global";
inline constexpr char extern_[]           = "extern";
inline constexpr char default_[]          = "default";
inline constexpr char include[]           = "include";
inline constexpr char continue_[]         = "continue";
inline constexpr char function[]          = "function";
inline constexpr char undefined[]         = "undefined";
inline constexpr char namespace_[]        = "namespace";
inline constexpr char isDefined[]         = "isDefined";

/** The keywords by length (2 to 9 letters), as the reader tests them. */
inline constexpr Type keywords[8][6] = {
    { if_, do_, in, nullptr, nullptr, nullptr },
    { var, for_, new_, reg, nullptr, nullptr },
    { else_, null, true_, case_, nullptr, nullptr },
    { while_, break_, false_, const_, local, nullptr },
    { return_, typeof_, switch_, inline_, global, extern_ },
    { default_, include, nullptr, nullptr, nullptr, nullptr },
    { continue_, function, nullptr, nullptr, nullptr, nullptr },
    { undefined, namespace_, isDefined, nullptr, nullptr, nullptr },
};

// Operators.
inline constexpr char semicolon[]         = ";";
inline constexpr char dot[]               = ".";
inline constexpr char comma[]             = ",";
inline constexpr char openParen[]         = "(";
inline constexpr char closeParen[]        = ")";
inline constexpr char openBrace[]         = "{";
inline constexpr char closeBrace[]        = "}";
inline constexpr char openBracket[]       = "[";
inline constexpr char closeBracket[]      = "]";
inline constexpr char colon[]             = ":";
inline constexpr char question[]          = "?";
inline constexpr char typeEquals[]        = "===";
inline constexpr char equals[]            = "==";
inline constexpr char arrow[]             = "=>";
inline constexpr char assign[]            = "=";
inline constexpr char typeNotEquals[]     = "!==";
inline constexpr char notEquals[]         = "!=";
inline constexpr char logicalNot[]        = "!";
inline constexpr char plusEquals[]        = "+=";
inline constexpr char plusplus[]          = "++";
inline constexpr char plus[]              = "+";
inline constexpr char minusEquals[]       = "-=";
inline constexpr char minusminus[]        = "--";
inline constexpr char minus[]             = "-";
inline constexpr char timesEquals[]       = "*=";
inline constexpr char times[]             = "*";
inline constexpr char divideEquals[]      = "/=";
inline constexpr char divide[]            = "/";
inline constexpr char moduloEquals[]      = "%=";
inline constexpr char modulo[]            = "%";
inline constexpr char xorEquals[]         = "^=";
inline constexpr char bitwiseXor[]        = "^";
inline constexpr char andEquals[]         = "&=";
inline constexpr char logicalAnd[]        = "&&";
inline constexpr char bitwiseAnd[]        = "&";
inline constexpr char orEquals[]          = "|=";
inline constexpr char logicalOr[]         = "||";
inline constexpr char bitwiseOr[]         = "|";
inline constexpr char leftShiftEquals[]   = "<<=";
inline constexpr char lessThanOrEqual[]   = "<=";
inline constexpr char leftShift[]         = "<<";
inline constexpr char lessThan[]          = "<";
inline constexpr char rightShiftUnsigned[]= ">>>";
inline constexpr char rightShiftEquals[]  = ">>=";
inline constexpr char rightShift[]        = ">>";
inline constexpr char greaterThanOrEqual[]= ">=";
inline constexpr char greaterThan[]       = ">";
inline constexpr char hash[]              = "#";

/** The operators in the order the reader tries them: the first whose text begins at the read
    position is taken, so longer texts come before their prefixes. */
inline constexpr Type operators[] = {
    semicolon, dot, comma, openParen, closeParen, openBrace, closeBrace, openBracket, closeBracket,
    colon, question, typeEquals, equals, arrow, assign, typeNotEquals, notEquals, logicalNot,
    plusEquals, plusplus, plus, minusEquals, minusminus, minus, timesEquals, times, divideEquals,
    divide, moduloEquals, modulo, xorEquals, bitwiseXor, andEquals, logicalAnd, bitwiseAnd,
    orEquals, logicalOr, bitwiseOr, leftShiftEquals, lessThanOrEqual, leftShift, lessThan,
    rightShiftUnsigned, rightShiftEquals, rightShift, greaterThanOrEqual, greaterThan, hash,
};

} // namespace kobu::ScriptTokens
