// The code generator: statements and expressions of a function body become
// script assembly lines. Every expression leaves its value in v8; the left
// operand of a binary operator waits in a stack temporary while the right one
// is computed, then the two meet in v8 and v9.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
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
    std::string_view Token;  // symbols exactly, words in upper case
    TOperatorLevel Level;
    std::array<std::string_view, 4> Lines;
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

// Whether a token starting with this character may be an operator.
constexpr std::array<bool, 256> kOperatorStarts = [] {
    std::array<bool, 256> starts{};
    for (const TOperator& op : kOperators) {
        const auto first = static_cast<unsigned char>(op.Token[0]);
        starts[first] = true;
        if (first >= 'A' && first <= 'Z') starts[first - 'A' + 'a'] = true;
    }
    return starts;
}();

const TOperator* FindOperator(std::string_view token) {
    // Most tokens after an operand end it (")", ";", "then"): they are told
    // apart by their length and first character.
    if (token.empty() || token.size() > 4 || !kOperatorStarts[static_cast<unsigned char>(token[0])]) return nullptr;
    for (const TOperator& op : kOperators)
        if (IsUpperWord(token, op.Token)) return &op;
    return nullptr;
}

TOperatorLevel OperatorLevel(std::string_view token) {
    const TOperator* op = FindOperator(token);
    return op ? op->Level : olNone;
}

std::string Reg(std::int32_t n) {
    std::string text = "v";
    return text.append(std::to_string(n));
}

// A number as text, with an optional short prefix (a register's letter, a
// stack temporary's name), as a piece of an emitted line or a name to look up
// without a string of its own.
class TNumberText {
public:
    explicit TNumberText(std::int64_t n) { Put(n); }
    template <std::size_t N>
    TNumberText(const char (&prefix)[N], std::int64_t n) : size_(N - 1) {
        static_assert(N - 1 <= kMaxPrefix);
        std::memcpy(buffer_, prefix, N - 1);
        Put(n);
    }
    operator std::string_view() const { return {buffer_, size_}; }
    std::string String() const { return std::string(buffer_, size_); }

private:
    static constexpr std::size_t kMaxPrefix = 8;
    void Put(std::int64_t n) {
        // Registers and most constants have one or two digits.
        if (n >= 0 && n < 10) {
            buffer_[size_++] = static_cast<char>('0' + n);
        } else if (n >= 10 && n < 100) {
            buffer_[size_++] = static_cast<char>('0' + n / 10);
            buffer_[size_++] = static_cast<char>('0' + n % 10);
        } else {
            size_ = static_cast<std::size_t>(std::to_chars(buffer_ + size_, buffer_ + sizeof buffer_, n).ptr - buffer_);
        }
    }
    char buffer_[kMaxPrefix + 24];
    std::size_t size_ = 0;
};

TNumberText RegName(std::int32_t n) { return TNumberText("v", n); }

// The name of the stack temporary of a depth of expression evaluation.
TNumberText StackName(int depth) { return TNumberText("__ST", depth); }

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

void TCompiler::EmitAt(std::string_view line, int position) {
    TCodeList& code = Data.CodeLines;
    TLineOrigins& origins = Data.CodeOrigins;
    const bool traced = origins.size() == code.size();
    const auto at = std::min(static_cast<std::size_t>(position), code.size());
    code.insert(at, line);
    if (traced) origins.insert(origins.begin() + static_cast<std::ptrdiff_t>(at), CurrentOrigin());
}

// ---------------------------------------------------------------------------
// Expressions

// The expression routines pass the token after what they compiled on to
// their callers as its operator level, so that each token is looked at once
// at each place of the grammar, not once per level.

int TCompiler::PeekLevel() { return OperatorLevel(PeekToken()); }

TCompiler::TPeeked TCompiler::Peeked() {
    const std::string_view text = PeekToken();
    return {text, TokenKind()};
}

// expression = ["not"] simple-expression { ("=" | "<" | ">" | "<>" | "aint") simple-expression }
void TCompiler::ParseExpression() {
    TNesting nesting(*this);
    if (nesting.TooDeep()) return;
    TPeeked first = Peeked();
    const bool negate = IsUpperWord(first.Text, "NOT");
    if (negate) {
        NextView();
        first = Peeked();
    }
    int level = SimpleExpression(first);
    while (level == olRelational) level = BinaryOperator(olRelational);
    if (negate) {
        Emit("opc v8 0 0;");
        Emit("movv v8 v1;");
    }
}

// simple-expression = signed-term { ("+" | "-" | "or" | "xor") signed-term }
int TCompiler::SimpleExpression(TPeeked first) {
    int level = SignedTerm(first);
    while (level == olAdditive) level = BinaryOperator(olAdditive);
    return level;
}

// An optional sign before an operand; true for "-", which negates the operand
// once it is compiled. `first` becomes the operand's first token.
bool TCompiler::ReadSign(TPeeked& first) {
    const bool negate = first.Text == "-";
    if (!negate && first.Text != "+") return false;
    NextView();
    first = Peeked();
    return negate;
}

void TCompiler::EmitNegation() {
    Emit("movc v9 0;");
    Emit("subv v8 v9 v8;");
}

// signed-term = ["+" | "-"] term
int TCompiler::SignedTerm(TPeeked first) {
    const bool negate = ReadSign(first);
    const int level = Term(first);
    if (negate) EmitNegation();
    return level;
}

// term = signed-factor { ("*" | "/" | "and" | "mod") signed-factor }
int TCompiler::Term(TPeeked first) {
    SignedFactor(first);
    int level = PeekLevel();
    while (level == olMultiplicative) level = BinaryOperator(olMultiplicative);
    return level;
}

// signed-factor = ["+" | "-"] factor
void TCompiler::SignedFactor(TPeeked first) {
    const bool negate = ReadSign(first);
    Factor(first.Kind);
    if (negate) EmitNegation();
}

int TCompiler::BinaryOperator(int level) {
    const TOperator* op = FindOperator(NextView());
    Push();
    const TPeeked first = Peeked();
    int next = olNone;
    if (level == olRelational)
        next = SimpleExpression(first);
    else if (level == olAdditive)
        next = SignedTerm(first);
    else
        SignedFactor(first);
    // An error below skips to the next ";": the level is then read again.
    const std::int32_t at = scanner_->Position();
    Emit("movv v9 v8;");
    Pop();
    if (!op || op->Lines[0].empty()) {
        Error("mod not implemented!");
        return PeekLevel();
    }
    for (std::string_view line : op->Lines)
        if (!line.empty()) Emit(line);
    return level == olMultiplicative || scanner_->Position() != at ? PeekLevel() : next;
}

void TCompiler::Push() {
    const TNumberText name = StackName(StackDepth);
    const TSymbol* known = Symbols().Find(name);
    const std::int32_t reg = known ? known->Register : DeclareVariable(name, skStackTemporary).Register;
    if (WantsMessage(2)) Message(2, "push " + name.String());
    Emit("movv ", RegName(reg), " v8;");
    ++StackDepth;
}

void TCompiler::Pop() {
    --StackDepth;
    const TNumberText name = StackName(StackDepth);
    if (WantsMessage(2)) Message(2, "pop " + name.String());
    const TSymbol* temporary = Symbols().Find(name);
    if (!temporary)
        Error("stack over/under-flow (" + name.String() + ")");
    else
        Emit("movv v8 ", RegName(temporary->Register), ";");
}

// factor = "(" expression ")" | number | symbol-reference
void TCompiler::Factor(TTokenKind kind) {
    if (kind == tkOpenParen) {
        NextView();
        ParseExpression();
        Expect(")", true);
    } else if (kind == tkNumber) {
        Emit("movc v8 ", TNumberText(ToInteger(NextView())), ";");
    } else {
        SymbolReference();
    }
}

// symbol-reference = variable | constant | objective | object | wcp-call | user-call | string-file-reference
void TCompiler::SymbolReference() {
    const std::string_view name = NextView();
    // Read in place; a call may add symbols, so it gets a copy.
    const TSymbol* found = Symbols().Find(name);
    if (!found) {
        Mismatch("<symbol>", name);
        return;
    }
    switch (found->Kind) {
        case skGlobalVariable:
        case skExternalVariable:
        case skStaticVariable: Emit("movv v8 ", found->Text, ";"); break;
        case skLocalVariable:
        case skParameter: Emit("movv v8 ", RegName(found->Register), ";"); break;
        case skGlobalConstant:
        case skLocalConstant:
        case skObjective: Emit("movc v8 ", TNumberText(ToInteger(found->Text)), ";"); break;
        case skWcpFunction:
            WcpCall(TSymbol(*found));
            Emit("movv v8 v0;");
            break;
        case skUserFunction:
            UserCall(TSymbol(*found));
            Emit("movv v8 v0;");
            break;
        case skObject: Emit("movc v8 ", found->Text, ";"); break;
        case skStringFile: {
            const std::int32_t number = ParseStringReference(TSymbol(*found));
            Emit("movc v8 ", TNumberText(number), ";");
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
                NextView();
                const std::string_view name = NextView();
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
                Emit("movv ", RegName(reg), " v8;");
                placed.push_back(reg);
                line.append(" ").append(Reg(reg));
            }
            const int used = 15 - a + r;
            if (used <= 8 && WantsMessage(2)) Message(2, "warning: using v" + std::to_string(used) + " for wcp function call");
            ++a;
        }
        Expect(")", true);
    }
    Emit(line, ";");
}

// user-call = name ["(" expression { [","] expression } ")"]
void TCompiler::UserCall(const TSymbol& function) {
    if (WantsMessage(2)) Message(2, "doing USER function call...");
    if (function.ParamCount > 0) {
        Expect("(", true);
        for (int i = 0; i < function.ParamCount && !AtEnd(); ++i) {
            ParseExpression();
            Emit("push v8;");
            if (PeekKind() == tkComma) NextView();
        }
        Expect(")", true);
    }
    Emit("call ", function.Text, " ", TNumberText(function.ParamCount), ";");
}

// ---------------------------------------------------------------------------
// Statements

// statement = ";" | if | while | until | for | inc | dec | break | directive | assignment | wcp-call | user-call
void TCompiler::CompileStatement() { CompileStatement(Peeked()); }

void TCompiler::CompileStatement(TPeeked first) {
    const std::string_view token = first.Text;
    if (first.Kind == tkSemicolon) {
        NextView();
        if (WantsMessage(2)) Message(2, "NULL statement");
        return;
    }
    if (IsUpperWord(token, "IF")) return IfStatement();
    if (IsUpperWord(token, "WHILE")) return WhileStatement(false);
    if (IsUpperWord(token, "UNTIL")) return WhileStatement(true);
    if (IsUpperWord(token, "FOR")) return ForStatement();
    if (IsUpperWord(token, "INC")) return IncDecStatement(false);
    if (IsUpperWord(token, "DEC")) return IncDecStatement(true);
    if (IsUpperWord(token, "BREAK")) return BreakStatement();
    if (token == "#" && DirectivePoint()) return;
    if (IsUpperWord(token, "RESULT") && Symbols().IndexOf("RESULT") < 0) DeclareVariable(token, skLocalVariable);
    const TSymbol* s = Symbols().Find(token);
    if (!s) {
        NextView();
        Mismatch("<statement>", UpperCase(token));
        return;
    }
    switch (s->Kind) {
        case skGlobalVariable:
        case skLocalVariable:
        case skExternalVariable:
        case skStaticVariable:
        case skParameter: Assignment(); break;
        case skGlobalConstant:
        case skLocalConstant:
            NextView();
            Error("cannot assign to constant");
            break;
        case skWcpFunction:
            NextView();
            WcpCall(TSymbol(*s));
            break;
        case skUserFunction:
            NextView();
            UserCall(TSymbol(*s));
            break;
        default:
            NextView();
            Error("FATAL - symbol \"" + std::string(token) + "\" has unknown symbol type (" + std::to_string(s->Kind) +
                  "). Don't know what do do with it. - This should never happen!");
            break;
    }
}

// assignment = name ":=" expression
void TCompiler::Assignment() {
    if (WantsMessage(2)) Message(2, "doing assignment...");
    const std::string_view name = NextView();
    // Found again by its position once the expression is compiled: that may
    // add temporaries, which moves the records but never removes one.
    const int index = Symbols().IndexOfName(name);
    if (index < 0) Error("couln't find symbol \"" + UpperCase(name) + "\"");
    Expect(":=", true);
    ParseExpression();
    if (index < 0) return;
    const TSymbol& s = Symbols().RefAt(index);
    if (IsVariableKind(s.Kind))
        Emit("movv ", s.Text, " v8;");
    else if (IsRegisterKind(s.Kind) || s.Kind == skStackTemporary)
        Emit("movv ", RegName(s.Register), " v8;");
    else
        Error("FATAL - symbol \"" + std::string(name) + "\" has unknown symbol type (" + std::to_string(s.Kind) +
              "). Don't know how to store it. - This should never happen!");
}

// statement-or-block = block | statement
void TCompiler::CompileStatementOrBlock() {
    TNesting nesting(*this);
    if (nesting.TooDeep()) return;
    const TPeeked first = Peeked();
    if (first.Kind == tkBegin) {
        CompileBlock();
    } else {
        Emit("{");
        CompileStatement(first);
        Emit("}");
    }
}

// block = "begin" { statement [";"] | directive } "end"
void TCompiler::CompileBlock() {
    Emit("{");
    Expect("begin", false);
    for (;;) {
        const TPeeked first = Peeked();
        if (first.Kind == tkEnd || first.Kind == tkEndOfText) break;
        const std::int32_t before = scanner_->Position();
        if (first.Text == "#" && DirectivePoint()) continue;
        CompileStatement(first);
        if (PeekKind() != tkEnd) Expect(";", true);
        if (scanner_->Position() == before) NextView();  // never stand still
    }
    Expect("end", false);
    Emit("}");
}

// if = "if" "(" expression ")" "then" statement-or-block ["else" statement-or-block]
void TCompiler::IfStatement() {
    NextView();  // if
    Expect("(", true);
    ParseExpression();
    Expect(")", true);
    Expect("then", false);
    Emit("if v8");
    CompileStatementOrBlock();
    if (IsUpperWord(PeekToken(), "ELSE")) {
        NextView();
        Emit("else");
        CompileStatementOrBlock();
    }
}

std::pair<std::string, std::string> TCompiler::LoopLabels(char startLetter) {
    const std::int32_t line = CurrentLine();
    // Further loops made on the same line get "_k" so that labels stay unique.
    const int k = (*loopLabels_)[line]++;
    // The line with at least three digits.
    const TNumberText number(line);
    std::string base = number.String();
    if (base.size() < 3) base.insert(line < 0 ? 1 : 0, 3 - base.size(), '0');
    std::string suffix;
    if (k != 0) suffix.append("_").append(TNumberText(k));
    std::string start = "\"", end = "\"";
    start.append(base).append(1, startLetter).append(suffix).append("\"");
    end.append(base).append("e").append(suffix).append("\"");
    return {start, end};
}

// while = ("while" | "until") "(" expression ")" "do" statement-or-block
void TCompiler::WhileStatement(bool isUntil) {
    if (WantsMessage(2)) Message(2, "doing while/until loop...");
    NextView();  // while / until
    Expect("(", true);
    const auto [start, end] = LoopLabels('w');
    Emit("label ", start, ";");
    ParseExpression();
    Expect(")", true);
    Expect("do", false);
    Emit("if v8");
    if (isUntil) {
        Emit("{");
        Emit("goto ", end, ";");
        Emit("}");
        Emit("else");
    }
    BreakTargets.push_back(end);
    CompileStatementOrBlock();
    BreakTargets.pop_back();
    if (!isUntil) {
        Emit("else");
        Emit("{");
        Emit("goto ", end, ";");
        Emit("}");
    }
    Emit("goto ", start, ";");
    Emit("label ", end, ";");
}

// for = "for" assignment "to" expression "do" statement-or-block
void TCompiler::ForStatement() {
    if (WantsMessage(2)) Message(2, "doing for loop...");
    Expect("for", false);
    const std::string_view name = PeekToken();
    const TSymbol* counter = Symbols().Find(name);
    const std::int32_t counterRegister = counter ? counter->Register : 0;
    if (!counter)
        Mismatch("<symbol>", name);
    else if (!IsRegisterKind(counter->Kind))
        Error("for loop variable must be a local variable or parameter");
    Assignment();
    Expect("to", false);
    if (WantsMessage(2)) Message(2, "push final value for the loop counter onto the stack");
    ParseExpression();
    Push();
    const TSymbol* final = Symbols().Find(StackName(StackDepth - 1));
    const std::int32_t finalRegister = final ? final->Register : 0;
    Expect("do", false);
    const auto [start, end] = LoopLabels('f');
    const TNumberText r = RegName(counterRegister);
    Emit("label ", start, ";");
    Emit("opv ", r, " 4 ", RegName(finalRegister), ";");
    Emit("if v1");
    Emit("{");
    Emit("goto ", end, ";");
    Emit("}");
    Emit("else");
    BreakTargets.push_back(end);
    CompileStatementOrBlock();
    BreakTargets.pop_back();
    Emit("addc ", r, " ", r, " 1;");
    Emit("goto ", start, ";");
    Emit("label ", end, ";");
}

// inc = ("inc" | "dec") "(" name ["," expression] ")"
void TCompiler::IncDecStatement(bool isDec) {
    NextView();  // inc / dec
    Expect("(", true);
    const std::string_view name = NextView();
    // Found again by its position after the expression, like an assignment's target.
    const int index = Symbols().IndexOfName(name);
    bool valid = index >= 0;
    const std::int32_t kind = valid ? Symbols().RefAt(index).Kind : 0;
    if (!valid) {
        Mismatch("<Identifier>", name);
    } else if (kind == skGlobalConstant || kind == skLocalConstant) {
        Error("cannot modify a constant");
        valid = false;
    } else if (kind == skStackTemporary) {
        Error("FATAL: trying to access the stack (" + std::string(name) + ")");
        valid = false;
    } else if (kind == skUserFunction || kind == skWcpFunction) {
        Error("I don't think you want to assign a value to a function?");
        valid = false;
    } else if (!IsVariableKind(kind) && !IsRegisterKind(kind)) {
        Error("cannot modify a symbol of this type");
        valid = false;
    }
    if (PeekKind() == tkComma) {
        NextView();
        ParseExpression();
    } else {
        Emit("movc v8 1;");
    }
    if (valid) {
        const TSymbol& s = Symbols().RefAt(index);
        const std::string_view op = isDec ? "subv " : "addv ";
        if (IsVariableKind(s.Kind)) {
            Emit(op, s.Text, " ", s.Text, " v8;");
        } else {
            const TNumberText target = RegName(s.Register);
            Emit(op, target, " ", target, " v8;");
        }
    }
    Expect(")", true);
}

// break = "break" ";"
void TCompiler::BreakStatement() {
    NextView();  // break
    if (BreakTargets.empty())
        Error("break is not allowed here");
    else
        Emit("goto ", BreakTargets.back(), ";");
    Expect(";", true);
}

// ---------------------------------------------------------------------------
// Function bodies

// function-body = { var-section | const-section } block
void TCompiler::CompileFunctionBody() {
    if (WantsMessage(1)) Message(1, "doing user function..." + CurrentFunction);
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
    TCodeList& prologue = prologue_;
    prologue.clear();
    const int first = Symbols().FirstLocalIndex();
    for (int i = Symbols().Count() - 1; i >= first; --i) {
        const TSymbol& s = Symbols().RefAt(i);
        if (s.Kind == skLocalVariable || s.Kind == skParameter || s.Kind == skStackTemporary)
            prologue.Append("  //symbol: ", {s.Name, ", reg: ", TNumberText(s.Register)});
    }
    if (registers > 0) {
        prologue.Append("  alloc ", {TNumberText(registers), ";"});
        for (int i = Symbols().Count() - 1; i >= first; --i) {
            const TSymbol& s = Symbols().RefAt(i);
            if (s.Kind == skLocalVariable && s.Value != kUninitialized)
                prologue.Append("  movc ", {RegName(s.Register), " ", TNumberText(s.Value), ";"});
        }
    }
    const auto at = static_cast<std::ptrdiff_t>(std::min(bodyStart, code.size()));
    if (Data.CodeOrigins.size() == code.size())
        Data.CodeOrigins.insert(Data.CodeOrigins.begin() + at, prologue.size(), CurrentOrigin());
    code.insert(static_cast<std::size_t>(at), prologue);

    const TSymbol* result = Symbols().Find("RESULT");
    if (result && result->Kind == skLocalVariable && !code.empty()) {
        std::string line = "  return ";
        line.append(RegName(result->Register)).append(";");
        EmitAt(line, static_cast<int>(code.size() - 1));
    }
    if (bodyStart >= 1 && code.size() == bodyStart + 1) {
        Warning("Empty function body (" + CurrentFunction + ")");
        EmitAt("  movc v8 0;", static_cast<int>(code.size() - 1));
    }
    if (WantsMessage(1)) Message(1, "function used " + std::to_string(registers) + " registers");
}

}  // namespace vexmar
