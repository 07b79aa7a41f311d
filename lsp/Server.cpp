/*
 * Serves the language server protocol over JSON messages. HandleBody parses a body, Handle checks
 * the envelope, and Dispatch routes requests to Request and notifications to Notification, with
 * initialized_ and shutdown_ gating both; every reply leaves through send_. Open documents live in
 * docs_ by URI. An edit marks the document, and the documents that include it, as due in
 * schedule_. A due document is checked either through BeginCheck and FinishCheck or on demand in
 * Fresh before a code-intelligence request. Store keeps the check's snapshot and spreads its
 * diagnostics, and Publish sends each document's merged list.
 */
#include "lsp/Server.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>

#include "compiler/comp.h"
#include "compiler/common.h"
#include "intel/CodeIntel.h"
#include "intel/LanguageWords.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace vexmar::lsp {
namespace {

// Diagnostic severities and symbol and completion kinds of the protocol.
constexpr int kSeverityError = 1, kSeverityWarning = 2, kSeverityInformation = 3;
constexpr int kSymbolFunction = 12, kSymbolVariable = 13, kSymbolConstant = 14, kSymbolObject = 19,
              kSymbolEvent = 24;
constexpr int kItemFunction = 3, kItemVariable = 6, kItemClass = 7, kItemProperty = 10, kItemKeyword = 14,
              kItemFile = 17, kItemConstant = 21, kItemEvent = 23;

json PositionJson(TPosition p) { return {{"line", p.Line}, {"character", p.Character}}; }
json RangeJson(const TRange& r) { return {{"start", PositionJson(r.Start)}, {"end", PositionJson(r.End)}}; }

// Parameters that are not what the method expects.
class EInvalidParams : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An integer parameter, clamped to the 32-bit range of positions; a number
// with a fraction or another type is refused.
std::int32_t Int32Of(const json& v) {
    if (!v.is_number_integer()) throw EInvalidParams("an integer was expected, not " + v.dump());
    // is_number_integer holds for signed and unsigned values alike; an unsigned one above the
    // range, such as 5000000000, becomes 2147483647, and a signed one is clamped at both ends.
    if (v.is_number_unsigned()) return static_cast<std::int32_t>(std::min<std::uint64_t>(v.get<std::uint64_t>(), INT32_MAX));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v.get<std::int64_t>(), INT32_MIN, INT32_MAX));
}

TPosition PositionOf(const json& p) { return {Int32Of(p.at("line")), Int32Of(p.at("character"))}; }

// A document version when the message has one.
std::int64_t VersionOf(const json& item, std::int64_t current) {
    // A missing or non-integer version, null for one, keeps current; an integer one passes through
    // Int32Of and so is clamped to 32 bits.
    auto it = item.find("version");
    return it != item.end() && it->is_number_integer() ? Int32Of(*it) : current;
}

// The value of one hexadecimal digit in either case, or -1 for any other character, which lets
// PathOfUri leave a malformed escape as it is.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int SeverityOf(TSeverity s) {
    switch (s) {
        case TSeverity::Error: return kSeverityError;
        case TSeverity::Warning: return kSeverityWarning;
        // Anything but an error or a warning is reported as information.
        default: return kSeverityInformation;
    }
}

json DiagnosticJson(const TRange& range, TSeverity severity, const std::string& message) {
    return {{"range", RangeJson(range)}, {"severity", SeverityOf(severity)}, {"source", "vexmar"},
            {"message", message}};
}

// The full name of a symbol's declaring file as it exists on disk.
std::string DeclaringPath(const TSymbol& s) {
    // FileNames is indexed by the symbol's FileIndex; when ResolveExisting finds nothing, the
    // stored name is returned unchanged.
    std::string name = FileNames().At(s.FileIndex);
    if (auto found = ResolveExisting(name)) return *found;
    return name;
}

// The parameter names between the parentheses of a declaration line, when
// the line holds all of them.
std::vector<std::string> ParameterNames(const std::string& hint, std::size_t* open = nullptr) {
    std::vector<std::string> names;
    // Splits the text between the first '(' and the first ')' after it at commas and trims each
    // piece: "f(a, b)" gives a and b, "f()" gives nothing, and an empty piece is left out. `open`
    // receives the position of '(' or npos.
    const std::size_t b = hint.find('(');
    const std::size_t e = hint.find(')', b == std::string::npos ? 0 : b);
    if (open) *open = b;
    if (b == std::string::npos || e == std::string::npos) return names;
    std::size_t start = b + 1;
    for (std::size_t i = start; i <= e; ++i) {
        if (i < e && hint[i] != ',') continue;
        std::string name = Trim(std::string_view(hint).substr(start, i - start));
        if (!name.empty()) names.push_back(name);
        start = i + 1;
    }
    return names;
}

// The parameter hints of many symbols, reading each declaring file once.
class THintLines {
public:
    // s.Line counts from 1 while the line index counts from 0; each file is read and indexed for
    // the first symbol that needs it and kept for the life of this object.
    std::string Of(const TSymbol& s) {
        auto it = files_.find(s.FileIndex);
        if (it == files_.end()) it = files_.emplace(s.FileIndex, Read(s)).first;
        const auto& [text, index] = it->second;
        return ParamHintFromLine(std::string(index.Line(text, s.Line - 1)));
    }

private:
    static std::pair<std::string, TLineIndex> Read(const TSymbol& s) {
        std::string text;
        // A file that cannot be found or read is cached as empty text, so later symbols of the
        // same file do not try to read it again.
        try {
            if (auto file = ResolveExisting(FileNames().At(s.FileIndex))) text = ReadFileBytes(*file);
        } catch (const std::exception&) {
            text.clear();
        }
        TLineIndex index(text);
        return {std::move(text), std::move(index)};
    }
    std::map<std::int32_t, std::pair<std::string, TLineIndex>> files_;
};

// "Name(${1:a}, ${2:b})": the call with a placeholder per parameter.
std::string CallSnippet(const TSymbol& s, const std::string& hint) {
    // ParamCount decides how many placeholders there are; names from the hint fill them in order
    // and the rest become p plus their number, so three parameters with the hint "f(a, b)" give
    // "f(${1:a}, ${2:b}, ${3:p3})".
    std::vector<std::string> names = ParameterNames(hint);
    std::string out = s.Text + "(";
    for (int i = 0; i < s.ParamCount; ++i) {
        const bool named = i < static_cast<int>(names.size());
        std::string name = named ? names[i] : "p";
        if (!named) name += std::to_string(i + 1);
        out += i ? ", ${" : "${";
        out += std::to_string(i + 1);
        out += ':';
        out += name;
        out += '}';
    }
    return out + ")";
}

// The completion kind of a symbol; every kind not listed is offered as a variable.
int ItemKindOf(const TSymbol& s) {
    switch (s.Kind) {
        case skWcpFunction:
        case skUserFunction: return kItemFunction;
        case skGlobalConstant:
        case skLocalConstant: return kItemConstant;
        case skObject: return kItemClass;
        case skObjective: return kItemEvent;
        case skStringFile: return kItemFile;
        default: return kItemVariable;
    }
}

// Keywords and directives are both offered as keywords.
int ItemKindOf(TWordKind k) {
    switch (k) {
        case TWordKind::ObjectType: return kItemClass;
        case TWordKind::Property: return kItemProperty;
        default: return kItemKeyword;
    }
}

// Maps the type text of a procedure-list row; any other type is a variable.
int SymbolKindOf(const std::string& type) {
    if (type == "Function") return kSymbolFunction;
    if (type == "Object") return kSymbolObject;
    if (type == "Objective") return kSymbolEvent;
    if (type == "Constant") return kSymbolConstant;
    return kSymbolVariable;
}

// Identifier tokens of a text outside comments and strings, with their byte
// offsets.
template <typename F>
void ForEachIdentifier(std::string_view text, F f) {
    // A line comment ends before its line break. An unclosed block comment or string runs to the
    // end of the text, and a string ends at the next double quote, with no escapes. Every other
    // character outside an identifier is stepped over one at a time.
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            std::size_t e = text.find("*/", i + 2);
            i = e == std::string_view::npos ? text.size() : e + 2;
        } else if (c == '"') {
            std::size_t e = text.find('"', i + 1);
            i = e == std::string_view::npos ? text.size() : e + 1;
        } else if (IsIdentifierChar(static_cast<unsigned char>(c))) {
            std::size_t b = i;
            while (i < text.size() && IsIdentifierChar(static_cast<unsigned char>(text[i]))) ++i;
            f(text.substr(b, i - b), b);
        } else {
            ++i;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Addresses

std::string PathOfUri(const std::string& uri) {
    std::string rest = uri.starts_with("file://") ? uri.substr(7) : uri;
    std::string out;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
            i += 2;
        } else {
            out += rest[i];
        }
    }
    return out;
}

std::string UriOfPath(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : path) {
        if (IsIdentifierChar(c) || c == '/' || c == '.' || c == '-' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// The schedule of checks

void TCheckSchedule::Changed(const std::string& uri) {
    // Every change counts up the generation, but Since is taken only when the document becomes
    // due, so a document edited again and again keeps its place behind those that became due
    // earlier.
    TState& s = states_[uri];
    ++s.Generation;
    if (!s.Due) s.Since = ++clock_;
    s.Due = true;
}

// The generation goes on counting, so that a check begun before a document
// was closed never counts as current for the document opened again.
void TCheckSchedule::Forget(const std::string& uri) {
    auto it = states_.find(uri);
    if (it == states_.end()) return;
    it->second.Due = false;
    ++it->second.Generation;
}

bool TCheckSchedule::Due(const std::string& uri) const {
    auto it = states_.find(uri);
    return it != states_.end() && it->second.Due;
}

std::optional<std::string> TCheckSchedule::NextDue() const {
    const std::string* best = nullptr;
    std::uint64_t since = 0;
    // Picks the due document with the smallest Since by scanning all states: with A due since 3
    // and B since 5, A comes first.
    for (const auto& [uri, s] : states_) {
        if (s.Due && (!best || s.Since < since)) {
            best = &uri;
            since = s.Since;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

TCheckSchedule::TTicket TCheckSchedule::Begin(const std::string& uri) {
    // Takes the document off the due list and records its generation. A change during the check
    // counts the generation up and makes the document due again, so IsCurrent then fails for this
    // ticket. An unknown URI gets a fresh state.
    TState& s = states_[uri];
    s.Due = false;
    return {uri, s.Generation};
}

bool TCheckSchedule::IsCurrent(const TTicket& ticket) const {
    auto it = states_.find(ticket.Uri);
    return it != states_.end() && it->second.Generation == ticket.Generation;
}

// ---------------------------------------------------------------------------
// Messages

void TServer::Respond(const json& id, json result) {
    send_({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void TServer::RespondError(const json& id, int code, const std::string& message) {
    send_({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void TServer::Notify(const std::string& method, json params) {
    send_({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

// A framing error belongs to no message whose id could be named, so the reply carries a null id.
void TServer::ReportFramingError(const std::string& what) { RespondError(nullptr, ecParseError, what); }

void TServer::HandleBody(const std::string& body) {
    // With exceptions turned off, bad input is marked as discarded instead of thrown.
    json message = json::parse(body, nullptr, false);
    if (message.is_discarded()) {
        RespondError(nullptr, ecParseError, "the message is not valid JSON");
        return;
    }
    Handle(message);
}

void TServer::Handle(const json& message) {
    if (!message.is_object()) {
        RespondError(nullptr, ecInvalidRequest, "a message must be a JSON object");
        return;
    }
    const bool hasId = message.contains("id");
    const json id = hasId ? message["id"] : json(nullptr);
    // An "id" of null counts as present but is neither an integer nor a string, so it is refused.
    if (hasId && !id.is_number_integer() && !id.is_string()) {
        RespondError(nullptr, ecInvalidRequest, "invalid id");
        return;
    }
    auto method = message.find("method");
    if (method == message.end() || !method->is_string()) {
        // A response to a request of ours (none is sent) or nonsense.
        if (hasId && !message.contains("result") && !message.contains("error"))
            RespondError(id, ecInvalidRequest, "missing method");
        return;
    }
    // Absent params become an empty object, so a handler's at() on a missing member throws a json
    // exception and the request gets an invalid-params reply.
    const json params = message.contains("params") ? message["params"] : json::object();
    Dispatch(method->get<std::string>(), id, params, hasId);
}

void TServer::Dispatch(const std::string& method, const json& id, const json& params, bool isRequest) {
    try {
        // Notifications are handled first and never answered, not even when they throw; every
        // catch below replies only to a request.
        if (!isRequest) {
            Notification(method, params);
            return;
        }
        // The initialization check comes first, so before initialize every request, shutdown
        // included, is refused as not initialized; after shutdown every request, a second shutdown
        // included, is refused.
        if (!initialized_ && method != "initialize") {
            RespondError(id, ecServerNotInitialized, "the server is not initialized");
            return;
        }
        if (shutdown_) {
            RespondError(id, ecInvalidRequest, "the server is shutting down");
            return;
        }
        bool known = true;
        json result = Request(method, params, known);
        if (!known) {
            RespondError(id, ecMethodNotFound, "unknown method " + method);
            return;
        }
        Respond(id, std::move(result));
    } catch (const json::exception& e) {
        if (isRequest) RespondError(id, ecInvalidParams, std::string("invalid params: ") + e.what());
    } catch (const EInvalidParams& e) {
        if (isRequest) RespondError(id, ecInvalidParams, std::string("invalid params: ") + e.what());
    } catch (const std::exception& e) {
        if (isRequest) RespondError(id, ecInternalError, e.what());
    }
}

json TServer::Request(const std::string& method, const json& params, bool& known) {
    // `known` arrives true and is cleared only for a method not listed here.
    if (method == "initialize") return Initialize(params);
    if (method == "shutdown") {
        shutdown_ = true;
        return nullptr;
    }
    if (method == "textDocument/hover") return Hover(params);
    if (method == "textDocument/completion") return Completion(params);
    if (method == "textDocument/signatureHelp") return SignatureHelp(params);
    if (method == "textDocument/definition") return Definition(params);
    if (method == "textDocument/documentSymbol") return DocumentSymbols(params);
    if (method == "textDocument/references") return References(params);
    known = false;
    return nullptr;
}

void TServer::Notification(const std::string& method, const json& params) {
    // exit is honoured in any state, even before initialize; every other notification is dropped
    // before initialize or after shutdown.
    if (method == "exit") {
        exit_ = true;
        return;
    }
    if (!initialized_ || shutdown_) return;
    if (method == "textDocument/didOpen") DidOpen(params);
    else if (method == "textDocument/didChange") DidChange(params);
    else if (method == "textDocument/didClose") DidClose(params);
    else if (method == "textDocument/didSave") {
        // A saved unit may be included by any open document.
        for (auto& [uri, doc] : docs_) schedule_.Changed(uri);
    } else if (method == "workspace/didChangeConfiguration") {
        if (params.contains("settings")) ReadSettings(params["settings"]);
        for (auto& [uri, doc] : docs_) schedule_.Changed(uri);
    }
}

// ---------------------------------------------------------------------------
// Life cycle and documents

json TServer::Initialize(const json& params) {
    // A second initialize throws a runtime_error, which Dispatch answers as an internal error.
    if (initialized_) throw std::runtime_error("initialize was sent twice");
    initialized_ = true;
    if (params.contains("initializationOptions")) ReadSettings(params["initializationOptions"]);
    // Change kind 2 asks for incremental edits, which DidChange applies; saves come without text,
    // since didSave only marks documents due.
    json sync = {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}};
    json capabilities = {
        {"textDocumentSync", sync},
        {"hoverProvider", true},
        {"completionProvider", {{"triggerCharacters", {"#"}}}},
        {"signatureHelpProvider", {{"triggerCharacters", {"(", ","}}}},
        {"definitionProvider", true},
        {"documentSymbolProvider", true},
        {"referencesProvider", true},
    };
    return {{"capabilities", capabilities},
            {"serverInfo", {{"name", "vexmar-lsp"}, {"version", TCompiler::GetVersion()}}}};
}

// {"searchPaths": [...], "defines": [...]}, also nested in "vexmar".
void TServer::ReadSettings(const json& settings) {
    // Settings that are not an object leave the options as they were. Otherwise both lists are
    // replaced, a missing key or non-array value giving an empty list and non-string entries being
    // skipped: {"vexmar": {"defines": ["X"]}} sets Defines to X and empties ExtraSearchPaths.
    if (!settings.is_object()) return;
    const json& s = settings.contains("vexmar") && settings["vexmar"].is_object() ? settings["vexmar"] : settings;
    auto strings = [&s](const char* key) {
        std::vector<std::string> out;
        if (s.contains(key) && s[key].is_array())
            for (const json& v : s[key])
                if (v.is_string()) out.push_back(v.get<std::string>());
        return out;
    };
    options_.ExtraSearchPaths = strings("searchPaths");
    options_.Defines = strings("defines");
}

void TServer::DidOpen(const json& params) {
    const json& item = params.at("textDocument");
    const std::string uri = item.at("uri").get<std::string>();
    // Opening a URI again replaces its text and version but keeps the rest of its entry; a missing
    // version is 0.
    TDocument& doc = docs_[uri];
    doc.Uri = uri;
    doc.Path = PathOfUri(uri);
    doc.Text = item.at("text").get<std::string>();
    doc.Version = VersionOf(item, 0);
    Changed(uri);
}

void TServer::DidChange(const json& params) {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    // An edit of a document that is not open is ignored.
    auto it = docs_.find(uri);
    if (it == docs_.end()) return;
    TDocument& doc = it->second;
    // Changes are applied in order, each range on the text left by the ones before it, and a
    // change without a range replaces the whole text; the version is read once, after all of them.
    for (const json& change : params.at("contentChanges")) {
        const std::string text = change.at("text").get<std::string>();
        if (change.contains("range")) {
            const json& r = change["range"];
            ApplyEdit(doc.Text, {PositionOf(r.at("start")), PositionOf(r.at("end"))}, text);
        } else {
            doc.Text = text;
        }
    }
    doc.Version = VersionOf(params["textDocument"], doc.Version);
    Changed(uri);
}

void TServer::DidClose(const json& params) {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    // An empty list clears the closed document's diagnostics in the editor. Then each open
    // document that held diagnostics from the closed one's check drops them and is published
    // again.
    if (docs_.erase(uri) == 0) return;
    schedule_.Forget(uri);
    Notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
    for (auto& [other, doc] : docs_)
        if (doc.Foreign.erase(uri)) Publish(doc);
}

// A change of a document also makes due every document that includes it.
void TServer::Changed(const std::string& uri) {
    schedule_.Changed(uri);
    auto it = docs_.find(uri);
    if (it == docs_.end()) return;
    // Reads holds the full names of the units a document's last check read, so a document that has
    // never been checked makes no other one due.
    for (const auto& [other, doc] : docs_)
        if (other != uri && doc.Reads.count(it->second.Path)) schedule_.Changed(other);
}

TCheckResult TServer::Check(const TDocument& doc) {
    std::map<std::string, std::string_view> texts;
    // Every other open document's text by path, so an open included unit is compiled from its
    // unsaved text; the views point into docs_ and are used only during this call.
    for (const auto& [uri, other] : docs_)
        if (&other != &doc) texts.emplace(other.Path, other.Text);
    TCheckOptions options = options_;
    options.OpenTexts = &texts;
    return CheckUnit(doc.Text, doc.Path, options);
}

// ---------------------------------------------------------------------------
// Checks and diagnostics

std::optional<TServer::TPendingCheck> TServer::BeginCheck() {
    std::optional<std::string> uri = schedule_.NextDue();
    if (!uri) return std::nullopt;
    TDocument& doc = docs_.at(*uri);
    // The ticket is taken before the check runs, since a braced list is evaluated in order, so a
    // change that arrives before FinishCheck leaves the result stale.
    TPendingCheck check{schedule_.Begin(*uri), Check(doc)};
    return check;
}

bool TServer::FinishCheck(TPendingCheck check) {
    auto it = docs_.find(check.Ticket.Uri);
    // A result for a closed document, or for one changed since Begin, is dropped and false
    // returned; the change has already made the document due again.
    if (it == docs_.end() || !schedule_.IsCurrent(check.Ticket)) return false;
    Store(it->second, std::move(check.Result));
    return true;
}

void TServer::CheckAllDue() {
    while (auto check = BeginCheck()) FinishCheck(std::move(*check));
}

// Keeps the snapshot and spreads the diagnostics: those of the document on
// their ranges, those of an included unit on the include's place and, when
// that unit is open too, on their own ranges there.
void TServer::Store(TDocument& doc, TCheckResult result) {
    doc.Symbols = std::move(result.Symbols);
    doc.Reads = std::set<std::string>(result.Units.begin(), result.Units.end());
    doc.SearchPath = std::move(result.SearchPath);
    doc.Checked = true;
    doc.Own = json::array();
    const TLineIndex index(doc.Text);
    std::map<std::string, json> foreign;
    for (const TCheckDiagnostic& cd : result.Diagnostics) {
        const TDiagnostic& d = cd.Diagnostic;
        if (d.File == doc.Path) {
            doc.Own.push_back(DiagnosticJson(RangeOfPlace(doc.Text, index, d.Line, d.Column), d.Severity, d.Message));
            continue;
        }
        // A diagnostic of another file goes on the include's place, with the file name and, when
        // known, its line in front, as in "inc.pas(12): message".
        std::string where = ExtractFileName(d.File);
        if (d.Line > 0) {
            where += '(';
            where += std::to_string(d.Line);
            where += ')';
        }
        doc.Own.push_back(DiagnosticJson(RangeOfPlace(doc.Text, index, cd.IncludeLine, cd.IncludeColumn),
                                         d.Severity, where + ": " + d.Message));
        // The same diagnostic also goes on its own range in every other open document whose path
        // is that file, gathered per URI.
        for (auto& [uri, other] : docs_) {
            if (other.Path != d.File || &other == &doc) continue;
            json& list = foreign[uri];
            // operator[] makes a null entry for a new URI, which becomes an empty array before the
            // first push.
            if (list.is_null()) list = json::array();
            list.push_back(DiagnosticJson(RangeOfPlace(other.Text, TLineIndex(other.Text), d.Line, d.Column),
                                          d.Severity, d.Message));
        }
    }
    // Each other document drops what this document's previous check gave it and takes the new
    // list; it is published again only when it had or now has such diagnostics.
    for (auto& [uri, other] : docs_) {
        if (&other == &doc) continue;
        auto f = foreign.find(uri);
        const bool had = other.Foreign.erase(doc.Uri) > 0;
        if (f != foreign.end()) other.Foreign[doc.Uri] = std::move(f->second);
        if (had || f != foreign.end()) Publish(other);
    }
    Publish(doc);
}

void TServer::Publish(TDocument& doc) {
    json all = json::array();
    std::set<std::string> seen;
    // Duplicates are found by their serialized JSON. An error of an open unit reported by its own
    // check and by the checks of two documents including it is therefore shown once.
    auto add = [&](const json& list) {
        for (const json& d : list)
            if (seen.insert(d.dump()).second) all.push_back(d);
    };
    add(doc.Own);
    for (const auto& [uri, list] : doc.Foreign) add(list);
    Notify("textDocument/publishDiagnostics", {{"uri", doc.Uri}, {"version", doc.Version}, {"diagnostics", all}});
}

TServer::TDocument& TServer::Fresh(const json& params) {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    auto it = docs_.find(uri);
    if (it == docs_.end()) throw EInvalidParams("the document is not open: " + uri);
    // A document that is due or was never checked is checked now, before the request is answered.
    // Begin clears the due mark so that no later loop repeats this check; its ticket is not used.
    // A document that is not open gives an invalid-params reply.
    if (schedule_.Due(uri) || !it->second.Checked) {
        schedule_.Begin(uri);
        Store(it->second, Check(it->second));
    }
    return it->second;
}

// ---------------------------------------------------------------------------
// Requests of code intelligence

json TServer::Hover(const json& params) {
    TDocument& doc = Fresh(params);
    const TPosition pos = PositionOf(params.at("position"));
    const TLineIndex index(doc.Text);
    const std::string_view line = index.Line(doc.Text, pos.Line);
    // The client's column counts UTF-16 units and is turned into a byte offset for WordAt; the
    // word's byte bounds are turned back into UTF-16 for the range.
    const TWordAt word = WordAt(line, ByteOffsetOfUtf16(line, pos.Character));
    // Only a word the symbol table knows gets a hover; anything else returns null.
    if (!SymbolAt(doc.Symbols.get(), word.Word)) return nullptr;
    std::string text = HoverHint(doc.Symbols.get(), word.Word).Text;
    // A CR LF pair thus becomes two line feeds.
    std::replace(text.begin(), text.end(), '\r', '\n');
    TRange range{{pos.Line, Utf16Length(line, word.Begin)}, {pos.Line, Utf16Length(line, word.End)}};
    return {{"contents", {{"kind", "plaintext"}, {"value", text}}}, {"range", RangeJson(range)}};
}

json TServer::Completion(const json& params) {
    TDocument& doc = Fresh(params);
    const TPosition pos = PositionOf(params.at("position"));
    const TLineIndex index(doc.Text);
    const std::string_view line = index.Line(doc.Text, pos.Line);
    const std::size_t at = ByteOffsetOfUtf16(line, pos.Character);
    std::size_t b = at;
    while (b > 0 && IsIdentifierChar(static_cast<unsigned char>(line[b - 1]))) --b;
    // The start of the word being typed is found by stepping back over identifier characters, and
    // a '#' right before it means only directives are offered: on "#DEF" with the cursor after F,
    // b is 1 and line[0] is '#'.
    const bool afterHash = b > 0 && line[b - 1] == '#';
    json items = json::array();
    // Every symbol but stack temporaries is listed, whatever prefix was typed; isIncomplete false
    // tells the client that the list is whole.
    if (!afterHash && doc.Symbols) {
        const TSymbolTable& symbols = *doc.Symbols;
        // One THintLines serves the whole loop, so each declaring file is read once however many
        // of its functions are listed.
        THintLines hints;
        for (int i = 0; i < symbols.Count(); ++i) {
            const TSymbol& s = symbols.RefAt(i);
            if (s.Kind == skStackTemporary) continue;
            json item = {{"label", InsertTextOf(s)}, {"kind", ItemKindOf(s)},
                         {"detail", HoverHint(&symbols, s.Name).Text}};
            if (TakesParameters(s)) {
                item["insertText"] = CallSnippet(s, hints.Of(s));
                // Format 2 marks insertText as a snippet with placeholders.
                item["insertTextFormat"] = 2;
            }
            items.push_back(std::move(item));
        }
    }
    for (const TLanguageWord& w : LanguageWords()) {
        // After '#' only directives are offered; elsewhere every other kind of word.
        if (afterHash != (w.Kind == TWordKind::Directive)) continue;
        items.push_back({{"label", w.Text}, {"kind", ItemKindOf(w.Kind)}});
    }
    return {{"isIncomplete", false}, {"items", items}};
}

// The function call around the position: the name before the innermost open
// parenthesis and the number of commas after it.
json TServer::SignatureHelp(const json& params) {
    TDocument& doc = Fresh(params);
    const TPosition pos = PositionOf(params.at("position"));
    const TLineIndex index(doc.Text);
    const std::size_t end = index.Offset(doc.Text, pos);
    // The scan goes back at most 4096 bytes before the cursor.
    const std::size_t limit = end > 4096 ? end - 4096 : 0;
    int depth = 0, commas = 0;
    std::size_t i = end;
    // Going back, each ')' opens a nested call that its '(' closes. The first unmatched '(' ends
    // the scan, commas at depth 0 count the active parameter, and a ';' at depth 0 means the
    // cursor is in no call. For "f(a, g(b), " the commas before and after g(b) give 2.
    for (; i > limit; --i) {
        const char c = doc.Text[i - 1];
        if (c == ')') ++depth;
        else if (c == '(' && depth > 0) --depth;
        else if (c == '(') break;
        else if (c == ',' && depth == 0) ++commas;
        else if (c == ';' && depth == 0) return nullptr;
    }
    // The loop reached the limit without an open parenthesis.
    if (i == limit) return nullptr;
    // Blanks between the name and '(' are skipped, then the name is taken back to its first
    // identifier character.
    std::size_t e = i - 1;
    while (e > 0 && (doc.Text[e - 1] == ' ' || doc.Text[e - 1] == '\t')) --e;
    std::size_t b = e;
    while (b > 0 && IsIdentifierChar(static_cast<unsigned char>(doc.Text[b - 1]))) --b;
    const TSymbol* s = SymbolAt(doc.Symbols.get(), doc.Text.substr(b, e - b));
    if (!s) return nullptr;
    const std::string label = ParamHintText(*s);
    if (label.empty()) return nullptr;
    json signature = {{"label", label}};
    std::size_t open = 0;
    const std::vector<std::string> names = ParameterNames(label, &open);
    json parameters = json::array();
    std::size_t from = open == std::string::npos ? 0 : open;
    // Each parameter's range in the label is found by searching for its name after the previous
    // one, starting at '(', and is given in UTF-16 offsets; the search stops at the first name not
    // found.
    for (const std::string& name : names) {
        const std::size_t at = label.find(name, from);
        if (at == std::string::npos) break;
        parameters.push_back({{"label", {Utf16Length(label, at), Utf16Length(label, at + name.size())}}});
        from = at + name.size();
    }
    signature["parameters"] = parameters;
    return {{"signatures", json::array({signature})}, {"activeSignature", 0}, {"activeParameter", commas}};
}

json TServer::Definition(const json& params) {
    TDocument& doc = Fresh(params);
    const TPosition pos = PositionOf(params.at("position"));
    const TLineIndex index(doc.Text);
    const std::string_view line = index.Line(doc.Text, pos.Line);
    const TWordAt word = WordAt(line, ByteOffsetOfUtf16(line, pos.Character));
    if (const TSymbol* s = SymbolAt(doc.Symbols.get(), word.Word)) {
        const TDeclarationTarget target = DeclarationTarget(*s);
        const std::string path = DeclaringPath(*s);
        // The target line counts from 1 and the protocol's from 0; the location points at column 0
        // of that line.
        const TPosition at{target.Line - 1, 0};
        return {{"uri", UriOfPath(path)}, {"range", RangeJson({at, at})}};
    }
    // A unit's name, as in an include: its file on the search path.
    std::string file = word.Word + ".pas";
    // ".pas" is appended and the name looked up on the search path of the last check;
    // ResolveExisting's result replaces the name when there is one.
    if (word.Word.empty() || !ResolveFile(file, doc.SearchPath, false)) return nullptr;
    if (auto found = ResolveExisting(file)) file = *found;
    return {{"uri", UriOfPath(file)}, {"range", RangeJson({})}};
}

json TServer::DocumentSymbols(const json& params) {
    TDocument& doc = Fresh(params);
    json out = json::array();
    if (!doc.Symbols) return out;
    const TLineIndex index(doc.Text);
    for (const TProcListRow& row : ProcListRows(*doc.Symbols, kFilterAll, "", false)) {
        const TSymbol& s = doc.Symbols->RefAt(row.SymbolIndex);
        // Only rows declared in this document are kept, its path compared with both the resolved
        // and the stored file name.
        if (DeclaringPath(s) != doc.Path && FileNames().At(s.FileIndex) != doc.Path) continue;
        // A symbol line of 0 or less is clamped to the first line.
        const std::int32_t l = std::max<std::int32_t>(0, s.Line - 1);
        const std::string_view line = index.Line(doc.Text, l);
        const TRange whole = RangeOfPlace(doc.Text, index, l + 1, 0);
        TRange name = whole;
        const std::string upper = UpperCase(line);
        // The selection is narrowed to the caption's first match on the line, ignoring case, and
        // stays the full range when there is none.
        const std::size_t at = upper.find(UpperCase(row.Caption));
        if (at != std::string::npos)
            name = {{l, Utf16Length(line, at)}, {l, Utf16Length(line, at + row.Caption.size())}};
        out.push_back({{"name", row.Caption}, {"detail", row.Type}, {"kind", SymbolKindOf(row.Type)},
                       {"range", RangeJson(whole)}, {"selectionRange", RangeJson(name)}});
    }
    return out;
}

json TServer::References(const json& params) {
    TDocument& doc = Fresh(params);
    const TPosition pos = PositionOf(params.at("position"));
    const TLineIndex index(doc.Text);
    const std::string_view line = index.Line(doc.Text, pos.Line);
    const TWordAt word = WordAt(line, ByteOffsetOfUtf16(line, pos.Character));
    json out = json::array();
    // Only a word the symbol table knows is searched for. The search itself is by text: every
    // identifier equal to it regardless of case, outside comments and strings, in every open
    // document, this one included, so a same-named symbol of another scope is listed too.
    if (!SymbolAt(doc.Symbols.get(), word.Word)) return out;
    for (const auto& [uri, other] : docs_) {
        const TLineIndex lines(other.Text);
        // u copies the URI, and t refers to the document's text, against which the offsets are
        // turned into positions.
        ForEachIdentifier(other.Text, [&, u = uri, &t = other.Text](std::string_view id, std::size_t at) {
            if (SameText(id, word.Word))
                out.push_back({{"uri", u}, {"range", RangeJson({lines.PositionOf(t, at), lines.PositionOf(t, at + id.size())})}});
        });
    }
    return out;
}

}  // namespace vexmar::lsp
