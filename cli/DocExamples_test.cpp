// The code examples of the shipped pages compile as the pages say. Every <pre>
// block of docs/ carries data-example with what it holds:
//   unit          a complete unit, compiled as it stands
//   declarations  unit-level declarations: "mission example;" comes first
//   statements    the body of a function Example of such a mission
//   property      property lines of an object Thing(SHIP) of such a mission
//   listing       not source text: generated IFF text, command lines, output
// data-needs holds declarations the fragment needs (placed after the header),
// data-error the compiler error the page says the example shows, data-files
// the files it refers to (a unit "unit NAME;" for NAME.pas, a directory for a
// name ending in "/"). A line that is only "..." stands for text left out and
// is dropped. The game's directory $wcp$ is stored as the tutorial shows,
// with -apc.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

const std::string kDocs = VEXMAR_SOURCE_DIR "/docs/";
const std::string kCompilerPath = VEXMAR_BINARY_DIR "/cli/vexmarcc";

std::string Unescaped(std::string text) {
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, ch] : entities)
        for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos; at += 1)
            text.replace(at, std::string(entity).size(), ch);
    return text;
}

std::string Attribute(const std::string& tag, const std::string& name) {
    const std::regex re("\\b" + name + "=\"([^\"]*)\"");
    std::smatch m;
    return std::regex_search(tag, m, re) ? Unescaped(m[1].str()) : std::string();
}

struct TExample {
    std::string page;  // relative to docs/
    int index;         // 1-based on its page
    std::string kind, needs, error, files, text;
};

std::vector<TExample> Examples() {
    std::vector<std::string> pages;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kDocs))
        if (entry.path().extension() == ".html") pages.push_back(entry.path().string().substr(kDocs.size()));
    std::sort(pages.begin(), pages.end());
    const std::regex pre("<pre([^>]*)>([\\s\\S]*?)</pre>");
    const std::regex tag("<[^>]+>");
    std::vector<TExample> examples;
    for (const std::string& page : pages) {
        const std::string html = ReadFileBytes(kDocs + page);
        int index = 0;
        for (auto it = std::sregex_iterator(html.begin(), html.end(), pre); it != std::sregex_iterator(); ++it) {
            const std::string attributes = (*it)[1].str();
            std::string text = Unescaped(std::regex_replace((*it)[2].str(), tag, ""));
            if (text.starts_with('\n')) text.erase(0, 1);  // as a browser shows it
            std::string kept;
            for (std::size_t start = 0; start < text.size();) {
                std::size_t end = std::min(text.find('\n', start), text.size());
                const std::string line = text.substr(start, end - start);
                if (line.find_first_not_of(' ') == std::string::npos || line.substr(line.find_first_not_of(' ')) != "...")
                    kept += line + "\n";
                start = end + 1;
            }
            examples.push_back({page, ++index, Attribute(attributes, "data-example"), Attribute(attributes, "data-needs"),
                                Attribute(attributes, "data-error"), Attribute(attributes, "data-files"), kept});
        }
    }
    return examples;
}

// The unit to compile and the name of its file.
std::pair<std::string, std::string> Source(const TExample& e) {
    const std::string needs = e.needs.empty() ? "" : e.needs + "\n";
    if (e.kind == "declarations") return {"mission example;\n" + needs + e.text, "example.pas"};
    if (e.kind == "statements")
        return {"mission example;\n" + needs + "function Example;\nbegin\n" + e.text + "end;\n", "example.pas"};
    if (e.kind == "property")
        return {"mission example;\n" + needs + "object Thing(SHIP)\n  x: 0;\n  y: 0;\n  z: 0;\n" + e.text + "end;\n",
                "example.pas"};
    // A complete unit is saved under its own name, so that its output files
    // and any unit that includes it find it.
    std::istringstream words(e.text);
    std::string kind, name;
    words >> kind >> name;
    static const std::set<std::string> kinds = {"mission", "sector", "series", "unit", "project"};
    if (!kinds.count(LowerCase(kind))) return {e.text, "example.pas"};
    return {e.text, name.substr(0, name.find(';')) + ".pas"};
}

// A word of a shell command line, whatever characters the path holds.
std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string RunCommand(const std::string& commandLine, int& status) {
    std::string output;
    FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    status = WEXITSTATUS(::pclose(pipe));
    return output;
}

TEST(DocExamples, EveryBlockSaysWhatItHolds) {
    const std::vector<TExample> examples = Examples();
    ASSERT_GT(examples.size(), 100u);
    for (const TExample& e : examples) {
        static const std::vector<std::string> kinds = {"unit", "declarations", "statements", "property", "listing"};
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), e.kind), kinds.end())
            << e.page << " example " << e.index << ": data-example is \"" << e.kind << "\"\n" << e.text;
    }
}

TEST(DocExamples, CompileAsThePagesSay) {
    int compiled = 0;
    for (const TExample& e : Examples()) {
        if (e.kind == "listing" || e.kind.empty()) continue;
        SCOPED_TRACE(e.page + " example " + std::to_string(e.index) + ":\n" + e.text);
        TTestDir dir;
        // The shipped sample files (the string file names.eng, ...) lie beside the example.
        for (const auto& sample : std::filesystem::directory_iterator(VEXMAR_SOURCE_DIR "/examples"))
            std::filesystem::copy_file(sample.path(), dir.Path() + sample.path().filename().string());
        std::istringstream files(e.files);
        for (std::string f; files >> f;) {
            if (f.back() == '/') {
                std::filesystem::create_directories(dir.Path() + f);
            } else {
                dir.Write(f, "unit " + std::filesystem::path(f).stem().string() + ";\n");
            }
        }
        const std::string env = "VEXMAR_CONFIG_DIR=" + Quoted(dir.Path() + "config") + " ";
        std::filesystem::create_directories(dir.Path() + "wcp/mission");
        int status = -1;
        RunCommand(env + Quoted(kCompilerPath) + " " + Quoted("-apcwcp=" + dir.Path() + "wcp"), status);
        ASSERT_EQ(status, 0);
        const auto [source, name] = Source(e);
        const std::string file = dir.Write(name, source);
        const std::string output = RunCommand(env + Quoted(kCompilerPath) + " " + Quoted(file) + " " + Quoted("-o" + dir.Path()), status);
        if (e.error.empty()) {
            EXPECT_EQ(status, 0) << output;
            EXPECT_EQ(output.find("ERROR: "), std::string::npos) << output;
        } else {
            EXPECT_EQ(status, 1) << output;
            EXPECT_NE(output.find("ERROR: " + e.error + "\n"), std::string::npos) << output;
        }
        ++compiled;
    }
    EXPECT_GT(compiled, 80);
}

// The tutorial's compile command, run on its whole file, prints the lines the
// tutorial shows and writes the files it names.
TEST(DocExamples, TutorialBuildsWhatItShows) {
    std::string whole, shown;
    for (const TExample& e : Examples()) {
        if (e.page != "tutorial.html") continue;
        if (e.kind == "unit" && e.text.size() > whole.size()) whole = e.text;
        if (e.kind == "listing" && e.text.find("******* ") != std::string::npos) shown = e.text;
    }
    ASSERT_NE(whole, "");
    ASSERT_NE(shown, "");
    TTestDir dir;
    dir.Write("first.pas", whole);
    std::filesystem::create_directories(dir.Path() + "out");
    int status = -1;
    const std::string output = RunCommand("cd " + Quoted(dir.Path()) + " && " + Quoted(kCompilerPath) + " first.pas -oout", status);
    EXPECT_EQ(status, 0) << output;
    std::istringstream lines(shown);
    for (std::string line; std::getline(lines, line);) EXPECT_NE(output.find(line + "\n"), std::string::npos) << line << "\n" << output;
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "out/first.mis"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "out/first.iff"));
}

// The shipped string file is what its shipped IFF unit builds.
TEST(DocExamples, SampleStringFileIsBuiltFromItsSource) {
    TTestDir dir;
    int status = -1;
    const std::string output =
        RunCommand(Quoted(kCompilerPath) + " " + Quoted(VEXMAR_SOURCE_DIR "/examples/names.pas") + " " + Quoted("-o" + dir.Path()), status);
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(ReadFileBytes(dir.Path() + "names.eng"), ReadFileBytes(VEXMAR_SOURCE_DIR "/examples/names.eng"));
}

}  // namespace
}  // namespace vexmar
