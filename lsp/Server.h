// The language server's logic without a process: messages in (JSON bodies),
// messages out through a sink, open documents with incremental sync, a check
// per change, and the requests of code intelligence answered from the
// latest check's symbol snapshot.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/Check.h"
#include "lsp/Text.h"

namespace vexmar::lsp {

using json = nlohmann::json;

// Error codes of the protocol.
enum TErrorCode : int {
    ecParseError = -32700,
    ecInvalidRequest = -32600,
    ecMethodNotFound = -32601,
    ecInvalidParams = -32602,
    ecInternalError = -32603,
    ecServerNotInitialized = -32002,
};

// Which changes make a check stale: every change of a document counts up its
// generation, and a check's result is published only when the generation it
// started from is still the latest once the messages that arrived meanwhile
// have been handled. A stale result is dropped; the document stays due.
class TCheckSchedule {
public:
    struct TTicket {
        std::string Uri;
        std::uint64_t Generation = 0;
    };
    void Changed(const std::string& uri);
    void Forget(const std::string& uri);
    bool Due(const std::string& uri) const;
    // A document due for a check, the one changed longest ago first.
    std::optional<std::string> NextDue() const;
    // Starts a check: the document is no longer due.
    TTicket Begin(const std::string& uri);
    bool IsCurrent(const TTicket& ticket) const;

private:
    struct TState {
        std::uint64_t Generation = 0;
        bool Due = false;
        std::uint64_t Since = 0;
    };
    std::map<std::string, TState> states_;
    std::uint64_t clock_ = 0;
};

class TServer {
public:
    using TSink = std::function<void(const json&)>;
    explicit TServer(TSink send) : send_(std::move(send)) {}

    // One message body as read from the stream.
    void HandleBody(const std::string& body);
    void Handle(const json& message);
    // The protocol error for a message whose header could not be read.
    void ReportFramingError(const std::string& what);

    // Checks of changed documents: Begin takes the next due one and checks
    // it; Finish publishes its diagnostics unless a change made it stale.
    struct TPendingCheck {
        TCheckSchedule::TTicket Ticket;
        TCheckResult Result;
    };
    std::optional<TPendingCheck> BeginCheck();
    bool FinishCheck(TPendingCheck check);
    // Begin and Finish with nothing in between.
    void CheckAllDue();

    bool ExitRequested() const { return exit_; }
    // 0 after a shutdown request, 1 otherwise, as the protocol asks.
    int ExitCode() const { return shutdown_ ? 0 : 1; }

private:
    struct TDocument {
        std::string Uri;
        std::string Path;
        std::string Text;
        std::int64_t Version = 0;
        std::unique_ptr<TSymbolTable> Symbols;
        std::vector<std::string> SearchPath;
        bool Checked = false;
        // Diagnostics of its own check, and those that checks of other open
        // documents found in this file (by the checked document's uri).
        json Own = json::array();
        std::map<std::string, json> Foreign;
        // The units its last check included, whose changes make it due again.
        std::set<std::string> Reads;
    };

    // Checks a document, reading the units it includes from the open
    // documents where they are open.
    TCheckResult Check(const TDocument& doc);

    void Respond(const json& id, json result);
    void RespondError(const json& id, int code, const std::string& message);
    void Notify(const std::string& method, json params);
    void Dispatch(const std::string& method, const json& id, const json& params, bool isRequest);
    json Request(const std::string& method, const json& params, bool& known);
    void Notification(const std::string& method, const json& params);

    json Initialize(const json& params);
    void ReadSettings(const json& settings);
    void DidOpen(const json& params);
    void DidChange(const json& params);
    void DidClose(const json& params);
    void Changed(const std::string& uri);

    // The document a request names, checked when a change made it due.
    TDocument& Fresh(const json& params);
    void Publish(TDocument& doc);
    void Store(TDocument& doc, TCheckResult result);

    json Hover(const json& params);
    json Completion(const json& params);
    json SignatureHelp(const json& params);
    json Definition(const json& params);
    json DocumentSymbols(const json& params);
    json References(const json& params);

    TSink send_;
    std::map<std::string, TDocument> docs_;
    TCheckSchedule schedule_;
    TCheckOptions options_;
    bool initialized_ = false;
    bool shutdown_ = false;
    bool exit_ = false;
};

// file:// addresses and file names.
std::string PathOfUri(const std::string& uri);
std::string UriOfPath(const std::string& path);

}  // namespace vexmar::lsp
