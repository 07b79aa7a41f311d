#include "cli/DocLink.h"

#include <optional>

#include "platform/Paths.h"
#include "platform/Files.h"

namespace vexmar {

namespace {

// The value of the first id="..." of the page that equals name, letter case ignored.
std::optional<std::string> FindAnchor(const std::string& page, const std::string& name) {
    const std::string wanted = LowerCase(name);
    const std::string marker = "id=\"";
    // Each new search starts one past the last marker. An id whose closing quote is missing ends
    // the search with no match.
    for (std::size_t at = page.find(marker); at != std::string::npos; at = page.find(marker, at + 1)) {
        const std::size_t start = at + marker.size();
        const std::size_t end = page.find('"', start);
        if (end == std::string::npos) break;
        const std::string id = page.substr(start, end - start);
        if (LowerCase(id) == wanted) return id;
    }
    return std::nullopt;
}

}  // namespace

std::string FunctionDocAddress(const std::string& docsDir, const std::string& name) {
    const std::string page = docsDir + "func.html";
    std::string text;
    try {
        text = ReadFileBytes(page);
    } catch (const std::exception&) {
        // An unreadable page still gives an address, just without an anchor.
        return "file://" + page;
    }
    // An empty name never searches, so it cannot match an empty id="".
    const auto anchor = name.empty() ? std::nullopt : FindAnchor(text, name);
    return "file://" + page + (anchor ? "#" + *anchor : "");
}

}  // namespace vexmar
