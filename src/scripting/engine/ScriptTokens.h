#pragma once

namespace kobu::ScriptTokens
{

/* The token types of the script language. A token type is the address of one of these texts,
   so two types are equal exactly when they are the same entry, and every test is a pointer
   comparison. "$identifier", "$literal" and "$eof" name the token kinds that are not fixed texts.
*/

using Type = const char*;

inline constexpr Type identifier = "$identifier";
inline constexpr Type literal     = "$literal";
inline constexpr Type eof        = "$eof";

// Keywords, recognised only when a whole identifier equals one.
inline constexpr Type if_                 = "if";
inline constexpr Type do_                 = "do";
inline constexpr Type in                  = "in";
inline constexpr Type var                 = "var";
inline constexpr Type for_                = "for";
inline constexpr Type new_                = "new";
inline constexpr Type reg                 = "reg";
inline constexpr Type else_               = "else";
inline constexpr Type null                = "null";
inline constexpr Type true_               = "true";
inline constexpr Type case_               = "case";
inline constexpr Type while_              = "while";
inline constexpr Type break_              = "break";
inline constexpr Type false_              = "false";
inline constexpr Type const_              = "const";
inline constexpr Type local               = "local";
inline constexpr Type return_             = "return";
inline constexpr Type typeof_             = "typeof";
inline constexpr Type switch_             = "switch";
inline constexpr Type inline_             = "inline";
inline constexpr Type global              = "global";
inline constexpr Type extern_             = "extern";
inline constexpr Type default_            = "default";
inline constexpr Type include             = "include";
inline constexpr Type continue_           = "continue";
inline constexpr Type function            = "function";
inline constexpr Type undefined           = "undefined";
inline constexpr Type namespace_          = "namespace";
inline constexpr Type isDefined           = "isDefined";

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
inline constexpr Type semicolon           = ";";
inline constexpr Type dot                 = ".";
inline constexpr Type comma               = ",";
inline constexpr Type openParen           = "(";
inline constexpr Type closeParen          = ")";
inline constexpr Type openBrace           = "{";
inline constexpr Type closeBrace          = "}";
inline constexpr Type openBracket         = "[";
inline constexpr Type closeBracket        = "]";
inline constexpr Type colon               = ":";
inline constexpr Type question            = "?";
inline constexpr Type typeEquals          = "===";
inline constexpr Type equals              = "==";
inline constexpr Type arrow               = "=>";
inline constexpr Type assign              = "=";
inline constexpr Type typeNotEquals       = "!==";
inline constexpr Type notEquals           = "!=";
inline constexpr Type logicalNot          = "!";
inline constexpr Type plusEquals          = "+=";
inline constexpr Type plusplus            = "++";
inline constexpr Type plus                = "+";
inline constexpr Type minusEquals         = "-=";
inline constexpr Type minusminus          = "--";
inline constexpr Type minus               = "-";
inline constexpr Type timesEquals         = "*=";
inline constexpr Type times               = "*";
inline constexpr Type divideEquals        = "/=";
inline constexpr Type divide              = "/";
inline constexpr Type moduloEquals        = "%=";
inline constexpr Type modulo              = "%";
inline constexpr Type xorEquals           = "^=";
inline constexpr Type bitwiseXor          = "^";
inline constexpr Type andEquals           = "&=";
inline constexpr Type logicalAnd          = "&&";
inline constexpr Type bitwiseAnd          = "&";
inline constexpr Type orEquals            = "|=";
inline constexpr Type logicalOr           = "||";
inline constexpr Type bitwiseOr           = "|";
inline constexpr Type leftShiftEquals     = "<<=";
inline constexpr Type lessThanOrEqual     = "<=";
inline constexpr Type leftShift           = "<<";
inline constexpr Type lessThan            = "<";
inline constexpr Type rightShiftUnsigned  = ">>>";
inline constexpr Type rightShiftEquals    = ">>=";
inline constexpr Type rightShift          = ">>";
inline constexpr Type greaterThanOrEqual  = ">=";
inline constexpr Type greaterThan         = ">";
inline constexpr Type hash                = "#";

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
