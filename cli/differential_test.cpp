// Differential cases: a fixed set of generated programs (objects, objectives,
// directives, includes, string files, every statement and operator) is
// compiled by the console compiler with the optimizer on and off. The
// messages, the linked IFF source text and every written file must match the
// record checked in under cli/golden/differential/: the full linked text for
// units up to a size, and the size and a 64-bit FNV-1a hash of everything. A
// changed representation inside the compiler must not change one byte.
// VEXMAR_UPDATE_GOLDEN=1 rewrites the record; a mismatch leaves the actual
// texts in the working directory for diffing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "cli/Vexmarcc.h"
#include "compiler/build.h"
#include "compiler/special_path.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

// The record lives in the source tree: one "<label>.txt" per build whose linked text is kept
// whole, plus a single sums.txt for all builds.
const std::string kRecordDir = std::string(VEXMAR_SOURCE_DIR) + "/cli/golden/differential/";
// Linked texts over this size appear only as size and hash in sums.txt, so no text file is read or
// written for them.
const std::size_t kFullTextLimit = 32000;  // linked texts up to this size are kept whole

// Each byte is XORed into h and then h is multiplied, with unsigned arithmetic wrapping modulo
// 2^64, so the hash is the same on every platform; an empty string returns the starting constant.
std::uint64_t Fnv1a(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Gives "size hash", with the hash as 16 zero-padded hex digits; for example, a 5-byte text gives
// "5 " and then 16 hex digits. At most 20 size digits, a space, 16 hex digits and the terminator
// fit in the 40-byte buffer.
std::string Digest(const std::string& bytes) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%zu %016llx", bytes.size(), static_cast<unsigned long long>(Fnv1a(bytes)));
    return buf;
}

// A small deterministic generator (the same sequence on every platform).
class TRandom {
public:
    // Any seed, 0 included, is mixed into a 32-bit start; seed 0 starts at 1. All arithmetic wraps
    // modulo 2^32.
    explicit TRandom(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
    // One linear congruential step per call, so the draws depend on the exact order of calls. The
    // low 8 bits, whose period is short in such a step, are dropped before reducing modulo n; n
    // must be positive, and Below(1) is always 0.
    int Below(int n) {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int>((state_ >> 8) % static_cast<std::uint32_t>(n));
    }
    // True for draws 0 to percent-1; for example, Chance(30) accepts 30 of the 100 values.
    bool Chance(int percent) { return Below(100) < percent; }
    // N is taken from the array type, and each pick uses exactly one draw.
    template <class T, std::size_t N> const T& Pick(const T (&items)[N]) { return items[Below(N)]; }

private:
    std::uint32_t state_;
};

// Writes function bodies at random from the whole statement and expression
// grammar, with names that exist where they are used.
class TProgramWriter {
public:
    // A plain writer refers to no object and no string file.
    TProgramWriter(std::uint32_t seed, std::string prefix, bool plain = false)
        : rnd_(seed), prefix_(std::move(prefix)), plain_(plain) {}

    // The names are kept in globals_ so that Variable can use them later, and odd indices get an
    // initial value of i*7. With count 4 and prefix "m" this writes "mg0, mg1 = 7, mg2, mg3 =
    // 21;". The LIMIT and MASK constants are what Factor's case 2 refers to. Main in Mission and
    // in the series case assigns the global with index 0, so count must be at least 1.
    std::string Globals(int count) {
        std::string text = "var\n";
        for (int i = 0; i < count; ++i) {
            globals_.push_back(prefix_ + "g" + std::to_string(i));
            text += "  " + globals_.back() + (i % 2 ? " = " + std::to_string(i * 7) : "") + (i + 1 < count ? ",\n" : ";\n");
        }
        return text + "const\n  " + prefix_ + "LIMIT = 12,\n  " + prefix_ + "MASK = $F0;\n\n";
    }

    // Draws 0 to 3 parameters, resets scope_ to those parameters plus the three locals, and resets
    // the loop counters. It then writes 1 to 4 statements at depth 2 and, 60% of the time, a
    // result assignment. The function joins functions_ only after its body is written, so user
    // calls inside it reach only earlier functions.
    std::string Function(int index) {
        const std::string name = prefix_ + "F" + std::to_string(index);
        const int params = rnd_.Below(4);
        std::string text = "function " + name;
        scope_.clear();
        if (params > 0) {
            text += "(";
            for (int p = 0; p < params; ++p) {
                text += (p ? ", p" : "p") + std::to_string(p);
                scope_.push_back("p" + std::to_string(p));
            }
            text += ")";
        }
        // These declarations must match the names pushed into scope_ on the next line.
        text += ";\nvar\n  i, acc = 3, static keep;\nconst\n  STEP = 2;\n";
        scope_.insert(scope_.end(), {"i", "acc", "keep"});
        loops_ = 0;
        forLoops_ = 0;
        current_ = name;
        std::string body = "begin\n";
        for (int s = 1 + rnd_.Below(4); s > 0; --s) body += Statement(2, "") + ";\n";
        if (rnd_.Chance(60)) body += "  result := " + Expression(2) + ";\n";
        // Recording params lets Call pass exactly as many arguments as the function declares.
        functions_.push_back({name, params});
        return text + body + "end;\n\n";
    }

private:
    struct TFunction {
        std::string name;
        int params;
    };

    // A global is chosen 35% of the time when any exist. Otherwise a name comes from scope_, which
    // holds at least i, acc and keep while a body is written.
    std::string Variable() {
        if (!globals_.empty() && rnd_.Chance(35)) return globals_[rnd_.Below(static_cast<int>(globals_.size()))];
        return scope_[rnd_.Below(static_cast<int>(scope_.size()))];
    }

    // Half the time this calls an already written function, by bare name when it takes no
    // parameters. Otherwise it calls one of the three game functions declared in kHeader.
    // Arguments are built one level shallower.
    std::string Call(int depth) {
        if (!functions_.empty() && rnd_.Chance(50)) {
            const TFunction& f = functions_[rnd_.Below(static_cast<int>(functions_.size()))];
            if (f.params == 0) return f.name;
            std::string args;
            // The comma between a user call's arguments may be left out; a
            // sign would then join two arguments, so such one is bracketed.
            for (int a = 0; a < f.params; ++a)
                args += a == 0 || rnd_.Chance(80) ? (a ? ", " : "") + Expression(depth - 1) : " (" + Expression(depth - 1) + ")";
            return f.name + "(" + args + ")";
        }
        switch (rnd_.Below(3)) {
        case 0: return "GetTime";
        case 1: return "PlaySound(" + Expression(depth - 1) + ", $10)";
        // The @ operand names the first written function, or the one being written when none
        // exists yet, so the name is always declared.
        default: return "SetFlag(" + Expression(depth - 1) + ", @" + (functions_.empty() ? current_ : functions_[0].name) + ")";
        }
    }

    // At depth 0 or below, only cases 0 to 2 are drawn (numbers, variables, constants), which ends
    // the recursion. A plain writer draws from 5 and so never reaches case 5 (the string file) or
    // case 6 (the Nav1 object).
    std::string Factor(int depth) {
        // The numbers use decimal, "$" hex and "%" binary notation.
        static const char* const numbers[] = {"0", "1", "7", "255", "$1F", "%101", "100000", "2147483647"};
        const int choice = depth <= 0 ? rnd_.Below(3) : rnd_.Below(plain_ ? 5 : 7);
        switch (choice) {
        case 0: return rnd_.Pick(numbers);
        case 1: return Variable();
        // STEP is the function-local constant; LIMIT and MASK come from Globals.
        case 2: return rnd_.Chance(50) ? "STEP" : prefix_ + (rnd_.Chance(50) ? "LIMIT" : "MASK");
        case 3: return "(" + Expression(depth - 1) + ")";
        case 4: return Call(depth);
        // "names" is the string file that every non-plain mission declares with #STRINGS names.
        case 5: return "names[\"" + std::string(rnd_.Chance(50) ? "hello" : "welc*") + "\"]";
        default: return "Nav1";
        }
    }

    // Further factors are added only while depth > 0, each with 30% chance and at depth-1; 20% of
    // them get a unary minus.
    std::string Term(int depth) {
        static const char* const ops[] = {" * ", " / ", " and "};
        std::string text = Factor(depth);
        while (depth > 0 && rnd_.Chance(30)) text += rnd_.Pick(ops) + std::string(rnd_.Chance(20) ? "-" : "") + Factor(depth - 1);
        return text;
    }

    std::string Simple(int depth) {
        static const char* const ops[] = {" + ", " - ", " or ", " xor "};
        // A leading sign is added 15% of the time, split evenly between minus and plus.
        std::string text = std::string(rnd_.Chance(15) ? (rnd_.Chance(50) ? "-" : "+") : "") + Term(depth);
        while (depth > 0 && rnd_.Chance(35)) text += rnd_.Pick(ops) + Term(depth - 1);
        return text;
    }

    std::string Expression(int depth) {
        static const char* const ops[] = {" = ", " < ", " > ", " <> ", " aint "};
        // Allows at most one relational operator, so no two comparisons are chained.
        std::string text = (depth > 0 && rnd_.Chance(10) ? "not " : "") + Simple(depth);
        if (depth > 0 && rnd_.Chance(30)) text += rnd_.Pick(ops) + Simple(depth - 1);
        return text;
    }

    std::string Statement(int depth, const std::string& indent) {
        const std::string in = indent + "  ";
        // Depth 0 allows only assignment, inc/dec and call. The default case covers draws 9 and
        // 10, which makes the depth-3 assignment twice as likely as any other case.
        const int choice = depth <= 0 ? rnd_.Below(3) : rnd_.Below(11);
        switch (choice) {
        case 0: return in + Variable() + " := " + Expression(2);
        case 1: return in + (rnd_.Chance(50) ? "inc(" : "dec(") + Variable() + (rnd_.Chance(50) ? ", " + Expression(1) : "") + ")";
        case 2: return in + Call(1);
        case 3: {
            std::string text = in + "if (" + Expression(2) + ") then\n" + Branch(depth - 1, in);
            if (rnd_.Chance(50)) text += "\n" + in + "else\n" + Branch(depth - 1, in);
            return text;
        }
        case 4:
        case 5: {
            // loops_ is nonzero only while a loop body is written, so case 7 emits break only
            // inside a loop and an empty statement elsewhere.
            ++loops_;
            std::string text = in + (choice == 4 ? "while (" : "until (") + Expression(1) + ") do\n" + Branch(depth - 1, in);
            --loops_;
            return text;
        }
        case 6: {
            // After two for loops in one function, any further one becomes an empty statement.
            // forLoops_ is never decremented here; it is reset only when the next Function starts.
            if (forLoops_ == 2) return in + ";";
            ++forLoops_;
            ++loops_;
            // The counter is i 70% of the time, otherwise scope_[0], which is p0 or, without
            // parameters, i.
            std::string text = in + "for " + (rnd_.Chance(70) ? "i" : scope_[0]) + " := " + Expression(1) + " to " +
                               Expression(1) + " do\n" + Branch(depth - 1, in);
            --loops_;
            return text;
        }
        case 7: return loops_ > 0 ? in + "break;" : in + ";";
        // Each directive is written at the start of its own line.
        case 8: return in + "#IFDEF VER122\n" + in + "  acc := 1;\n" + in + "#ELSE\n" + in + "  acc := 2;\n" + in + "#ENDIF\n" + in + "keep := acc";
        default: return in + Variable() + " := " + Expression(3);
        }
    }

    // A directive stands only where a block's statement may begin.
    std::string Branch(int depth, const std::string& indent) {
        // Half the time the branch is a block. A single statement that contains a directive, even
        // one nested deep inside, is wrapped in begin/end.
        if (rnd_.Chance(50)) return Block(depth, indent);
        const std::string text = Statement(depth, indent);
        return text.find('#') == std::string::npos ? text : indent + "begin\n" + text + "\n" + indent + "end";
    }

    std::string Block(int depth, const std::string& indent) {
        std::string text = indent + "begin\n";
        const int count = 1 + rnd_.Below(4);
        // The last statement's semicolon is written only half the time, so both forms are
        // compiled.
        for (int s = 0; s < count; ++s) text += Statement(depth, indent) + ((s + 1 < count || rnd_.Chance(50)) ? ";\n" : "\n");
        return text + indent + "end";
    }

    // The record depends on the whole draw sequence: changing the order or number of draws
    // anywhere in the writer changes every generated source and its recorded bytes.
    TRandom rnd_;
    std::string prefix_;
    std::vector<std::string> globals_;
    std::vector<std::string> scope_;
    std::vector<TFunction> functions_;
    bool plain_;
    // The name of the function being written, used by SetFlag when functions_ is still empty.
    std::string current_;
    int loops_ = 0;
    int forLoops_ = 0;  // each for loop keeps a register to the function's end
};

const char* const kHeader =
    "function PlaySound(id, volume); wcp;\n"
    "function GetTime; wcp;\n"
    "function SetFlag(value, proc); wcp;\n\n";

// The sector case keeps only the text from "object Nav1" onward, that is, Nav1 and Sun.
const char* const kObjects =
    "objective Reach hidden: 0; type: 1; text: 100; status: 0; counter: 0; end;\n"
    "objective Kill hidden: 1; type: 2; text: 101; status: 0; counter: 3; end;\n\n"
    "object Player(PLAYER)\n  OBJ: \"tcsbomb\";\n  x: 0;\n  y: 0;\n  z: 0;\n  MAIN: Main;\nend;\n\n"
    "object Nav1(NAVPOINT) as \"Nav 1\"\n  x: 15000;\n  y: -200.5;\n  z: 40000;\n  NAVDATA: 1, 5000;\nend;\n\n"
    "object Sun(LIGHT)\n  x: -30000;\n  y: 20000;\n  z: 20000;\n  LIGHTCOLOR: 1.0, 0.85, 0.6;\n  LIGHTTYPE: 1;\nend;\n\n";

// EXTRA is defined before #IFNDEF EXTRA is tested and undefined after it. #GFPROC names Main,
// which Mission always writes; #STRINGS names refers to the names.eng file that the test copies
// beside the source.
const char* const kDirectives =
    "#NAME: 42;\n#SECTOR: \"Tamayo\";\n#BACKGROUND: %11;\n#SETKILLBOARD(1, 2, 3);\n#SETROOMS(\"bar\", \"deck\");\n"
    "#DEFINE EXTRA\n#IFNDEF EXTRA\nvar never;\n#ELSE\nvar extra = 5;\n#ENDIF\n#UNDEF EXTRA\n"
    "#GFPROC: \"Main\";\n#HINT(\"generated\");\n#STRINGS names;\n\n";

// One mission unit built from `functions` random functions, with or without
// the directives, objects and an included unit of its own functions.
std::string Mission(std::uint32_t seed, int functions, bool full) {
    // The prefix "m" gives globals mg0 and onward, so Main's "mg0 := GetTime" refers to a declared
    // global.
    TProgramWriter writer(seed, "m");
    std::string text = "mission gen" + std::to_string(seed) + ";\n\n" + kHeader;
    // A unit that is not full still declares the string file and Nav1, because its non-plain
    // writer may refer to both.
    if (full) text += "#INCLUDE helpers;\n" + std::string(kDirectives) + kObjects;
    else text += "#STRINGS names;\nobject Nav1(NAVPOINT)\n  x: 1;\n  y: 2;\n  z: 3;\nend;\n\n";
    text += writer.Globals(4);
    for (int f = 0; f < functions; ++f) text += writer.Function(f);
    return text + "function Main;\nbegin\n  mg0 := GetTime;\nend;\n";
}

// Uses a fixed seed and the prefix "h", so its names differ from the mission's "m" names. The test
// writes this text as helpers.pas for every case.
std::string Helpers() {
    TProgramWriter writer(99, "h", true);
    std::string text = "unit helpers;\n\n" + writer.Globals(3);
    // The includer declares the game functions first; the unit uses no string file.
    for (int f = 0; f < 3; ++f) text += writer.Function(f);
    return text;
}

// Plain because the series source declares no string file or object; the prefix "s" makes Main's
// sg0 a declared global.
std::string SeriesBody() {
    TProgramWriter writer(9, "s", true);
    return writer.Globals(2) + writer.Function(0);
}

struct TCase {
    std::string name;
    std::string source;
    std::vector<std::string> outputs;
};

// Each case lists the output files it must produce, named after the unit. "full" alone expects an
// IFF file besides its mission.
std::vector<TCase> Cases() {
    std::vector<TCase> cases;
    for (std::uint32_t seed = 1; seed <= 6; ++seed)
        cases.push_back({"small" + std::to_string(seed), Mission(seed, 3, false), {"gen" + std::to_string(seed) + ".mis"}});
    cases.push_back({"full", Mission(7, 8, true), {"gen7.mis", "gen7.iff"}});
    cases.push_back({"large", Mission(8, 120, false), {"gen8.mis"}});
    cases.push_back({"sector", "sector far;\n\n" + std::string(kObjects).substr(std::string(kObjects).find("object Nav1")), {"far.sec"}});
    cases.push_back({"series", "series run;\n\n" + std::string(kHeader) + SeriesBody() + "function Main;\nbegin\n  sg0 := GetTime;\nend;\n",
                     {"run.srs"}});
    return cases;
}

// Searching resumes after the inserted text, so a replacement that contains `what` is not replaced
// again; for example, ("a/x/a/", "a/", "%dir%/") gives "%dir%/x/%dir%/".
std::string ReplaceAll(std::string text, const std::string& what, const std::string& by) {
    for (std::size_t pos = 0; (pos = text.find(what, pos)) != std::string::npos; pos += by.size())
        text.replace(pos, what.size(), by);
    return text;
}

// The record of one build: full or digested linked text, then every output.
std::string Record(const std::string& linked, const std::map<std::string, std::string>& outputs, std::string& full) {
    full.clear();
    std::string record = "linked " + Digest(linked) + "\n";
    if (linked.size() <= kFullTextLimit) full = linked;
    for (const auto& [name, bytes] : outputs) record += name + " " + Digest(bytes) + "\n";
    return record;
}

TEST(Differential, GeneratedProgramsBuildTheRecordedBytes) {
    // Only the variable's presence is checked, so any value, even an empty one, turns on update
    // mode.
    const bool update = std::getenv("VEXMAR_UPDATE_GOLDEN") != nullptr;
    std::string sums;
    for (const TCase& c : Cases()) {
        for (const bool optimize : {true, false}) {
            // Builds with the optimizer off get the suffix "-p", for example "small3-p".
            const std::string label = c.name + (optimize ? "" : "-p");
            SCOPED_TRACE(label);
            // Each build gets a fresh directory, TMPDIR and config directory. InitPathConstants
            // runs after they are set, and again after the loop once they are restored.
            TTestDir dir;
            TScopedEnv tmp("TMPDIR", dir.Path());
            TScopedEnv config("VEXMAR_CONFIG_DIR", dir.Path() + "config");
            InitPathConstants();
            WriteFileAtomic(dir.Path() + "names.eng", ReadFileBytes(std::string(VEXMAR_SOURCE_DIR) + "/examples/names.eng"));
            WriteFileAtomic(dir.Path() + "helpers.pas", Helpers());
            WriteFileAtomic(dir.Path() + c.name + ".pas", c.source);
            std::ostringstream out;
            // Without -s: every message, the optimizer's rewrites included, is recorded too.
            std::vector<std::string> params = {dir.Path() + c.name + ".pas", "-o" + dir.Path()};
            if (!optimize) params.push_back("-p-");
            ASSERT_EQ(RunVexmarcc(params, out), esDone) << out.str();
            // The temporary directory differs on every run, so its path is replaced by "%dir%/"
            // before hashing.
            const std::string linked = ReplaceAll(ReadFileBytes(TempIffSourceName()), dir.Path(), "%dir%/");
            std::map<std::string, std::string> outputs;
            for (const std::string& name : c.outputs) {
                ASSERT_TRUE(FileExists(dir.Path() + name)) << name << "\n" << out.str();
                outputs[name] = ReadFileBytes(dir.Path() + name);
            }
            std::string full;
            const std::string messages = ReplaceAll(ReplaceAll(out.str(), dir.Path(), "%dir%/"), ProgramDir(), "%program%/");
            // Per build this appends the label, then the digests of the messages, the linked text
            // and each output.
            sums += "[" + label + "]\nmessages " + Digest(messages) + "\n" + Record(linked, outputs, full);
            const std::string textFile = kRecordDir + label + ".txt";
            if (update) {
                // Update mode writes text files only for builds under the limit and never removes
                // older ones.
                if (!full.empty()) WriteFileAtomic(textFile, full);
            } else if (!full.empty()) {
                ASSERT_TRUE(FileExists(textFile)) << "missing " << textFile;
                const bool same = ReadFileBytes(textFile) == full;
                // The actual text is written under a relative name, in the working directory.
                if (!same) WriteFileAtomic("differential-actual-" + label + ".txt", full);
                EXPECT_TRUE(same) << "linked text differs from " << textFile;
            }
        }
    }
    InitPathConstants();
    const std::string sumsFile = kRecordDir + "sums.txt";
    if (update) {
        WriteFileAtomic(sumsFile, sums);
        return;
    }
    // A missing sums.txt compares as empty, so the test fails and leaves the actual sums for
    // diffing.
    const std::string expected = FileExists(sumsFile) ? ReadFileBytes(sumsFile) : "";
    if (expected != sums) WriteFileAtomic("differential-actual-sums.txt", sums);
    EXPECT_EQ(expected, sums);
}

}  // namespace
}  // namespace vexmar
