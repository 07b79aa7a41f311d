// The code generator: statements and expressions of a function body become
// script assembly lines. Every expression leaves its value in v8; the left
// operand of a binary operator waits in a stack temporary while the right one
// is computed, then the two meet in v8 and v9.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <optional>

#include "compiler/comp.h"
#include "iffsource/Assembler.h"
#include "platform/Paths.h"

namespace vexmar {

namespace {

enum TOperatorLevel { olNone = -1, olRelational = 0, olAdditive = 1, olMultiplicative = 2 };

// The binary operators with the lines each emits once its operands are in v8
// and v9 (none for `mod`, which is reported as not implemented).
struct TOperator {
    const char* Token;  // symbols exactly, words in upper case
    TOperatorLevel Level;
    std::array<const char*, 4> Lines;
};

constexpr TOperator kOperators[] = {
    {"=", olRelational, {"opv v8 0 v9;", "movv v8 v1;"}},
    {"<", olRelational, {"opv v8 2 v9;", "movv v8 v1;"}},
    {">", olRelational, {"opv v8 4 v9;", "movv v8 v1;"}},
    {"<>", olRelational, {"opv v8 0 v9;", "movv v8 v1;", "opc v8 0 0;", "movv v8 v1;"}},
    {"AINT", olRelational, {"opv v8 0 v9;", "movv v8 v1;", "opc v8 0 0;", "movv v8 v1;"}},
    {"+", olAdditive, {"addv v8 v8 v9;"}},
    {"-", olAdditive, {"subv v8 v8 v9;"}},
    {"OR", olAdditive, {"orv v8 v8 v9;"}},
    {"XOR", olAdditive, {"xorv v8 v8 v9;"}},
    {"*", olMultiplicative, {"mulv v8 v8 v9;"}},
    {"/", olMultiplicative, {"divv v8 v8 v9;"}},
    {"AND", olMultiplicative, {"andv v8 v8 v9;"}},
    {"MOD", olMultiplicative, {}},
};

// Case-blind equality with an upper-case word, without making a copy: the
// token after every operand is looked up here.
bool IsUpperWord(std::string_view token, std::string_view upper) {
    if (token.size() != upper.size()) return false;
    for (std::size_t i = 0; i < token.size(); ++i) {
        const char ch = token[i] >= 'a' && token[i] <= 'z' ? static_cast<char>(token[i] - 'a' + 'A') : token[i];
        if (ch != upper[i]) return false;
    }
    return true;
}

const TOperator* FindOperator(const std::string& token) {
    for (const TOperator& op : kOperators)
        if (IsUpperWord(token, op.Token)) return &op;
    return nullptr;
}

TOperatorLevel OperatorLevel(const std::string& token) {
    const TOperator* op = FindOperator(token);
    return op ? op->Level : olNone;
}

std::string Reg(std::int32_t n) {
    std::string text = "v";
    return text.append(std::to_string(n));
}

// A number as text, with an optional letter before it (a register name), as
// a piece of an emitted line without a string of its own.
class TNumberText {
public:
    explicit TNumberText(std::int64_t n, char letter = 0) {
        if (letter) buffer_[size_++] = letter;
        size_ = static_cast<std::size_t>(std::to_chars(buffer_ + size_, buffer_ + sizeof buffer_, n).ptr - buffer_);
    }
    operator std::string_view() const { return {buffer_, size_}; }

private:
    char buffer_[24];
    std::size_t size_ = 0;
};

TNumberText RegName(std::int32_t n) { return TNumberText(n, 'v'); }

bool IsVariableKind(std::int32_t kind) {
    return kind == skGlobalVariable || kind == skExternalVariable || kind == skStaticVariable;
}

bool IsRegisterKind(std::int32_t kind) { return kind == skLocalVariable || kind == skParameter; }

// The register that a line of expression code writes, if any: the
// destination of a move or arithmetic line, v1 for a comparison, v0 for a
// call of a user or game function.
std::optional<int> WrittenRegister(std::string_view line) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    const std::size_t end = line.find_first_of(" ;", start);
    const std::string_view op = line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (op == "push" || op.rfind("//", 0) == 0) return std::nullopt;
    if (op == "opv" || op == "opc") return 1;
    static const char* const kWritesFirstOperand[] = {"movc", "movv", "addv", "subv", "mulv",
                                                      "divv", "andv", "orv",  "xorv", "addc"};
    if (std::find(std::begin(kWritesFirstOperand), std::end(kWritesFirstOperand), op) ==
        std::end(kWritesFirstOperand))
        return 0;  // call, or a game function
    if (end == std::string_view::npos || line[end] != ' ' || end + 1 >= line.size() || line[end + 1] != 'v')
        return std::nullopt;  // a flag
    int n = 0;
    std::size_t i = end + 2;
    if (i >= line.size() || line[i] < '0' || line[i] > '9') return std::nullopt;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && n < 1000; ++i) n = n * 10 + (line[i] - '0');
    return n;
}

}  // namespace

std::string& TCompiler::Indent() {
    static std::string indent;
    return indent;
}

TCompiler::TNesting::TNesting(TCompiler& c) : c_(c), tooDeep_(c.nesting_ >= kMaxNesting) {
    ++c_.nesting_;
    if (!tooDeep_) return;
    try {
        c_.Error("nesting too deep (at most " + std::to_string(kMaxNesting) +
                 " levels of parentheses and statements)");
    } catch (...) {
        --c_.nesting_;
        throw;
    }
}

void TCompiler::Emit(std::initializer_list<std::string_view> pieces) {
    TCodeList& code = Data.CodeLines;
    TLineOrigins& origins = Data.CodeOrigins;
    const bool traced = origins.size() == code.size();
    std::size_t size = 0;
    for (std::string_view piece : pieces) size += piece.size();
    // A brace alone on its line opens or closes a level of indentation.
    char brace = 0;
    if (size == 1)
        for (std::string_view piece : pieces)
            if (!piece.empty()) brace = piece[0];
    std::string& indent = Indent();
    if (brace == '}') indent.resize(indent.size() >= 2 ? indent.size() - 2 : 0);
    code.Append(indent, pieces);
    if (traced) origins.push_back(CurrentOrigin());
    if (brace == '{') indent += "  ";
}

void TCompiler::Emit(std::string_view line, int position) {
    if (position < 0) return Emit({line});
    TCodeList& code = Data.CodeLines;
    TLineOrigins& origins = Data.CodeOrigins;
    const bool traced = origins.size() == code.size();
    const auto at = std::min(static_cast<std::size_t>(position), code.size());
    code.insert(at, line);
    if (traced) origins.insert(origins.begin() + static_cast<std::ptrdiff_t>(at), CurrentOrigin());
}

// ---------------------------------------------------------------------------
// Expressions

// expression = ["not"] simple-expression { ("=" | "<" | ">" | "<>" | "aint") simple-expression }
void TCompiler::ParseExpression() {
    TNesting nesting(*this);
    if (nesting.TooDeep()) return;
    const bool negate = IsUpperWord(PeekToken(), "NOT");
    if (negate) NextToken();
    SimpleExpression();
    while (OperatorLevel(PeekToken()) == olRelational) BinaryOperator(olRelational);
    if (negate) {
        Emit("opc v8 0 0;");
        Emit("movv v8 v1;");
    }
}

// simple-expression = signed-term { ("+" | "-" | "or" | "xor") signed-term }
void TCompiler::SimpleExpression() {
    SignedTerm();
    while (OperatorLevel(PeekToken()) == olAdditive) BinaryOperator(olAdditive);
}

// An operand with an optional sign; "-" negates the operand once it is compiled.
void TCompiler::SignedOperand(void (TCompiler::*operand)()) {
    const std::string sign = PeekToken();
    const bool negate = sign == "-";
    if (negate || sign == "+") NextToken();
    (this->*operand)();
    if (negate) {
        Emit("movc v9 0;");
        Emit("subv v8 v9 v8;");
    }
}

// signed-term = ["+" | "-"] term
void TCompiler::SignedTerm() { SignedOperand(&TCompiler::Term); }

// term = signed-factor { ("*" | "/" | "and" | "mod") signed-factor }
void TCompiler::Term() {
    SignedFactor();
    while (OperatorLevel(PeekToken()) == olMultiplicative) BinaryOperator(olMultiplicative);
}

// signed-factor = ["+" | "-"] factor
void TCompiler::SignedFactor() { SignedOperand(&TCompiler::Factor); }

void TCompiler::BinaryOperator(int level) {
    const TOperator* op = FindOperator(NextToken());
    Push();
    if (level == olRelational)
        SimpleExpression();
    else if (level == olAdditive)
        SignedTerm();
    else
        SignedFactor();
    Emit("movv v9 v8;");
    Pop();
    if (!op || !op->Lines[0]) {
        Error("mod not implemented!");
        return;
    }
    for (const char* line : op->Lines)
        if (line) Emit(line);
}

void TCompiler::Push() {
    const std::string name = "__ST" + std::to_string(StackDepth);
    const TSymbol* known = Symbols().Find(name);
    const std::int32_t reg = known ? known->Register : DeclareVariable(name, skStackTemporary).Register;
    if (WantsMessage(2)) Message(2, "push " + name);
    Emit({"movv ", RegName(reg), " v8;"});
    ++StackDepth;
}

void TCompiler::Pop() {
    --StackDepth;
    const std::string name = "__ST" + std::to_string(StackDepth);
    if (WantsMessage(2)) Message(2, "pop " + name);
    const TSymbol* temporary = Symbols().Find(name);
    if (!temporary)
        Error("stack over/under-flow (" + name + ")");
    else
        Emit({"movv v8 ", RegName(temporary->Register), ";"});
}

// factor = "(" expression ")" | number | symbol-reference
void TCompiler::Factor() {
    const TTokenKind kind = PeekKind();
    if (kind == tkOpenParen) {
        NextToken();
        ParseExpression();
        Expect(")", true);
    } else if (kind == tkNumber) {
        Emit({"movc v8 ", TNumberText(ToInteger(NextToken())), ";"});
    } else {
        SymbolReference();
    }
}

// symbol-reference = variable | constant | objective | object | wcp-call | user-call | string-file-reference
void TCompiler::SymbolReference() {
    const std::string name = NextToken();
    // Read in place; a call may add symbols, so it gets a copy.
    const TSymbol* found = Symbols().Find(name);
    if (!found) {
        Mismatch("<symbol>", name);
        return;
    }
    switch (found->Kind) {
        case skGlobalVariable:
        case skExternalVariable:
        case skStaticVariable: Emit({"movv v8 ", found->Text, ";"}); break;
        case skLocalVariable:
        case skParameter: Emit({"movv v8 ", RegName(found->Register), ";"}); break;
        case skGlobalConstant:
        case skLocalConstant:
        case skObjective: Emit({"movc v8 ", TNumberText(ToInteger(found->Text)), ";"}); break;
        case skWcpFunction:
            WcpCall(TSymbol(*found));
            Emit("movv v8 v0;");
            break;
        case skUserFunction:
            UserCall(TSymbol(*found));
            Emit("movv v8 v0;");
            break;
        case skObject: Emit({"movc v8 ", found->Text, ";"}); break;
        case skStringFile: {
            const std::int32_t number = ParseStringReference(TSymbol(*found));
            Emit({"movc v8 ", TNumberText(number), ";"});
            break;
        }
        default: break;  // a stack temporary yields nothing
    }
}

// ---------------------------------------------------------------------------
// Calls

// A game function named like an assembler word (Call, Push, Return, ...) is
// written quoted, so that the assembler reads a call; the quotes do not change
// the name hash.
static std::string GameCallName(const std::string& name) {
    return FindInstruction(name) ? '"' + name + '"' : name;
}

// wcp-call = name ["(" argument { "," argument } ")"], argument = "@" name | expression
void TCompiler::WcpCall(const TSymbol& function) {
    if (WantsMessage(2)) Message(2, "doing WCP function call...");
    std::string line = GameCallName(function.Text);
    if (function.ParamCount > 0) {
        Expect("(", true);
        int a = 0, r = 0;
        std::vector<int> placed;  // registers that hold earlier arguments
        for (int i = 0; i < function.ParamCount && !AtEnd(); ++i) {
            if (i > 0) Expect(",", true);
            if (PeekToken() == "@") {
                NextToken();
                const std::string name = NextToken();
                TSymbol target;
                if (!Symbols().Lookup(name, target)) {
                    target = NewSymbol(name, skUserFunction);
                    AddSymbol(target);
                }
                line += " " + target.Text;
                ++r;
            } else {
                const std::size_t from = Data.CodeLines.size();
                ParseExpression();
                for (std::size_t k = from; k < Data.CodeLines.size(); ++k) {
                    const auto written = WrittenRegister(Data.CodeLines[k]);
                    if (written && std::find(placed.begin(), placed.end(), *written) != placed.end()) {
                        Error("argument " + std::to_string(a + 1) + " of the call of " + function.Text +
                              " overwrites " + Reg(*written) + ", which holds an earlier argument");
                        break;
                    }
                }
                const int reg = 15 - a + r;
                Emit({"movv ", RegName(reg), " v8;"});
                placed.push_back(reg);
                line.append(" ").append(Reg(reg));
            }
            const int used = 15 - a + r;
            if (used <= 8 && WantsMessage(2)) Message(2, "warning: using v" + std::to_string(used) + " for wcp function call");
            ++a;
        }
        Expect(")", true);
    }
    Emit(line + ";");
}

// user-call = name ["(" expression { [","] expression } ")"]
void TCompiler::UserCall(const TSymbol& function) {
    if (WantsMessage(2)) Message(2, "doing USER function call...");
    if (function.ParamCount > 0) {
        Expect("(", true);
        for (int i = 0; i < function.ParamCount && !AtEnd(); ++i) {
            ParseExpression();
            Emit("push v8;");
            if (PeekKind() == tkComma) NextToken();
        }
        Expect(")", true);
    }
    Emit("call " + function.Text + " " + std::to_string(function.ParamCount) + ";");
}

// ---------------------------------------------------------------------------
// Statements

// statement = ";" | if | while | until | for | inc | dec | break | directive | assignment | wcp-call | user-call
void TCompiler::CompileStatement() {
    const std::string token = PeekToken();
    if (PeekKind() == tkSemicolon) {
        NextToken();
        if (WantsMessage(2)) Message(2, "NULL statement");
        return;
    }
    const std::string word = UpperCase(token);
    if (word == "IF") return IfStatement();
    if (word == "WHILE") return WhileStatement(false);
    if (word == "UNTIL") return WhileStatement(true);
    if (word == "FOR") return ForStatement();
    if (word == "INC") return IncDecStatement(false);
    if (word == "DEC") return IncDecStatement(true);
    if (word == "BREAK") return BreakStatement();
    if (token == "#" && DirectivePoint()) return;
    if (word == "RESULT" && Symbols().IndexOf(word) < 0) DeclareVariable(token, skLocalVariable);
    TSymbol s;
    if (!Symbols().Lookup(word, s)) {
        NextToken();
        Mismatch("<statement>", word);
        return;
    }
    switch (s.Kind) {
        case skGlobalVariable:
        case skLocalVariable:
        case skExternalVariable:
        case skStaticVariable:
        case skParameter: Assignment(); break;
        case skGlobalConstant:
        case skLocalConstant:
            NextToken();
            Error("cannot assign to constant");
            break;
        case skWcpFunction:
            NextToken();
            WcpCall(s);
            break;
        case skUserFunction:
            NextToken();
            UserCall(s);
            break;
        default:
            NextToken();
            Error("FATAL - symbol \"" + token + "\" has unknown symbol type (" + std::to_string(s.Kind) +
                  "). Don't know what do do with it. - This should never happen!");
            break;
    }
}

// assignment = name ":=" expression
void TCompiler::Assignment() {
    if (WantsMessage(2)) Message(2, "doing assignment...");
    const std::string name = NextToken();
    TSymbol s;
    const bool known = Symbols().Lookup(name, s);
    if (!known) Error("couln't find symbol \"" + UpperCase(name) + "\"");
    Expect(":=", true);
    ParseExpression();
    if (!known) return;
    if (IsVariableKind(s.Kind))
        Emit({"movv ", s.Text, " v8;"});
    else if (IsRegisterKind(s.Kind) || s.Kind == skStackTemporary)
        Emit({"movv ", RegName(s.Register), " v8;"});
    else
        Error("FATAL - symbol \"" + name + "\" has unknown symbol type (" + std::to_string(s.Kind) +
              "). Don't know how to store it. - This should never happen!");
}

// statement-or-block = block | statement
void TCompiler::CompileStatementOrBlock() {
    TNesting nesting(*this);
    if (nesting.TooDeep()) return;
    if (PeekKind() == tkBegin) {
        CompileBlock();
    } else {
        Emit("{");
        CompileStatement();
        Emit("}");
    }
}

// block = "begin" { statement [";"] | directive } "end"
void TCompiler::CompileBlock() {
    Emit("{");
    Expect("begin", false);
    for (;;) {
        const TTokenKind kind = PeekKind();
        if (kind == tkEnd || kind == tkEndOfText) break;
        const std::int32_t before = scanner_->Position();
        if (PeekToken() == "#" && DirectivePoint()) continue;
        CompileStatement();
        if (PeekKind() != tkEnd) Expect(";", true);
        if (scanner_->Position() == before) NextToken();  // never stand still
    }
    Expect("end", false);
    Emit("}");
}

// if = "if" "(" expression ")" "then" statement-or-block ["else" statement-or-block]
void TCompiler::IfStatement() {
    NextToken();  // if
    Expect("(", true);
    ParseExpression();
    Expect(")", true);
    Expect("then", false);
    Emit("if v8");
    CompileStatementOrBlock();
    if (IsUpperWord(PeekToken(), "ELSE")) {
        NextToken();
        Emit("else");
        CompileStatementOrBlock();
    }
}

std::pair<std::string, std::string> TCompiler::LoopLabels(char startLetter) {
    const std::int32_t line = CurrentLine();
    // Further loops made on the same line get "_k" so that labels stay unique.
    const int k = (*loopLabels_)[line]++;
    char base[16];
    std::snprintf(base, sizeof base, "%03d", static_cast<int>(line));
    std::string suffix;
    if (k != 0) suffix.append("_").append(std::to_string(k));
    std::string start = "\"", end = "\"";
    start.append(base).append(1, startLetter).append(suffix).append("\"");
    end.append(base).append("e").append(suffix).append("\"");
    return {start, end};
}

// while = ("while" | "until") "(" expression ")" "do" statement-or-block
void TCompiler::WhileStatement(bool isUntil) {
    if (WantsMessage(2)) Message(2, "doing while/until loop...");
    NextToken();  // while / until
    Expect("(", true);
    const auto [start, end] = LoopLabels('w');
    Emit("label " + start + ";");
    ParseExpression();
    Expect(")", true);
    Expect("do", false);
    Emit("if v8");
    if (isUntil) {
        Emit("{");
        Emit("goto " + end + ";");
        Emit("}");
        Emit("else");
    }
    BreakTargets.push_back(end);
    CompileStatementOrBlock();
    BreakTargets.pop_back();
    if (!isUntil) {
        Emit("else");
        Emit("{");
        Emit("goto " + end + ";");
        Emit("}");
    }
    Emit("goto " + start + ";");
    Emit("label " + end + ";");
}

// for = "for" assignment "to" expression "do" statement-or-block
void TCompiler::ForStatement() {
    if (WantsMessage(2)) Message(2, "doing for loop...");
    Expect("for", false);
    const std::string name = PeekToken();
    TSymbol counter;
    if (!Symbols().Lookup(name, counter))
        Mismatch("<symbol>", name);
    else if (!IsRegisterKind(counter.Kind))
        Error("for loop variable must be a local variable or parameter");
    Assignment();
    Expect("to", false);
    if (WantsMessage(2)) Message(2, "push final value for the loop counter onto the stack");
    ParseExpression();
    Push();
    TSymbol final;
    Symbols().Lookup("__ST" + std::to_string(StackDepth - 1), final);
    Expect("do", false);
    const auto [start, end] = LoopLabels('f');
    const std::string r = Reg(counter.Register);
    Emit("label " + start + ";");
    Emit("opv " + r + " 4 " + Reg(final.Register) + ";");
    Emit("if v1");
    Emit("{");
    Emit("goto " + end + ";");
    Emit("}");
    Emit("else");
    BreakTargets.push_back(end);
    CompileStatementOrBlock();
    BreakTargets.pop_back();
    Emit("addc " + r + " " + r + " 1;");
    Emit("goto " + start + ";");
    Emit("label " + end + ";");
}

// inc = ("inc" | "dec") "(" name ["," expression] ")"
void TCompiler::IncDecStatement(bool isDec) {
    NextToken();  // inc / dec
    Expect("(", true);
    const std::string name = NextToken();
    TSymbol s;
    bool valid = Symbols().Lookup(name, s);
    if (!valid) {
        Mismatch("<Identifier>", name);
    } else if (s.Kind == skGlobalConstant || s.Kind == skLocalConstant) {
        Error("cannot modify a constant");
        valid = false;
    } else if (s.Kind == skStackTemporary) {
        Error("FATAL: trying to access the stack (" + name + ")");
        valid = false;
    } else if (s.Kind == skUserFunction || s.Kind == skWcpFunction) {
        Error("I don't think you want to assign a value to a function?");
        valid = false;
    } else if (!IsVariableKind(s.Kind) && !IsRegisterKind(s.Kind)) {
        Error("cannot modify a symbol of this type");
        valid = false;
    }
    if (PeekKind() == tkComma) {
        NextToken();
        ParseExpression();
    } else {
        Emit("movc v8 1;");
    }
    if (valid) {
        const std::string op = isDec ? "subv " : "addv ";
        const std::string target = IsVariableKind(s.Kind) ? s.Text : Reg(s.Register);
        Emit(op + target + " " + target + " v8;");
    }
    Expect(")", true);
}

// break = "break" ";"
void TCompiler::BreakStatement() {
    NextToken();  // break
    if (BreakTargets.empty())
        Error("break is not allowed here");
    else
        Emit("goto " + BreakTargets.back() + ";");
    Expect(";", true);
}

// ---------------------------------------------------------------------------
// Function bodies

// function-body = { var-section | const-section } block
void TCompiler::CompileFunctionBody() {
    Message(1, "doing user function..." + CurrentFunction);
    for (TTokenKind kind = PeekKind(); kind == tkVar || kind == tkConst; kind = PeekKind()) {
        if (kind == tkVar)
            CompileVariables(skLocalVariable);
        else
            CompileConstants(skLocalConstant);
    }
    const std::size_t bodyStart = Data.CodeLines.size() + 1;
    CompileBlock();
    InsertFunctionPrologue(bodyStart);
}

void TCompiler::InsertFunctionPrologue(std::size_t bodyStart) {
    TCodeList& code = Data.CodeLines;
    const int registers = Symbols().CountKind(skLocalVariable) + Symbols().CountKind(skStackTemporary);
    // Symbol comments first, then "alloc", then the initial values; each
    // group lists the last declared symbol first.
    TStringList comments, initials;
    for (int i = Symbols().FirstLocalIndex(); i < Symbols().Count(); ++i) {
        const TSymbol& s = Symbols().RefAt(i);
        if (s.Kind != skLocalVariable && s.Kind != skParameter && s.Kind != skStackTemporary) continue;
        comments.push_back("  //symbol: " + s.Name + ", reg: " + std::to_string(s.Register));
        if (s.Kind == skLocalVariable && s.Value != kUninitialized)
            initials.push_back("  movc " + Reg(s.Register) + " " + std::to_string(s.Value) + ";");
    }
    TStringList prologue(comments.rbegin(), comments.rend());
    if (registers > 0) {
        prologue.push_back("  alloc " + std::to_string(registers) + ";");
        prologue.insert(prologue.end(), initials.rbegin(), initials.rend());
    }
    const auto at = static_cast<std::ptrdiff_t>(std::min(bodyStart, code.size()));
    if (Data.CodeOrigins.size() == code.size())
        Data.CodeOrigins.insert(Data.CodeOrigins.begin() + at, prologue.size(), CurrentOrigin());
    code.insert(static_cast<std::size_t>(at), prologue);

    const TSymbol* result = Symbols().Find("RESULT");
    if (result && result->Kind == skLocalVariable && !code.empty())
        Emit("  return " + Reg(result->Register) + ";", static_cast<int>(code.size() - 1));
    if (bodyStart >= 1 && code.size() == bodyStart + 1) {
        Warning("Empty function body (" + CurrentFunction + ")");
        Emit("  movc v8 0;", static_cast<int>(code.size() - 1));
    }
    Message(1, "function used " + std::to_string(registers) + " registers");
}

}  // namespace vexmar
