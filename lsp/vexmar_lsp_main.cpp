// vexmar-lsp: the language server, speaking the Language Server Protocol
// over standard input and output. A reader thread frames the incoming bytes
// into messages; the main thread handles them in order and checks changed
// documents whenever no message is waiting, so that a check made stale by a
// change that arrives meanwhile is dropped rather than published.
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "cli/CommonOptions.h"
#include "compiler/special_path.h"
#include "lsp/Framing.h"
#include "lsp/Server.h"

namespace {

constexpr const char* kUsage =
    "Usage: vexmar-lsp [--stdio]\n"
    "A language server for mission units: diagnostics, hover, completion, signature help,\n"
    "go to definition, document symbols and references, over standard input and output.\n"
    "       --stdio    talk over standard input and output (the default and only way)\n"
    "  -h, --help     show this help and exit\n"
    "       --version  show the program's name and version and exit\n";

// Messages read so far; framing errors travel as messages of their own.
class TInbox {
public:
    struct TItem {
        std::string Body;
        std::string FramingError;
    };
    void Push(TItem item) {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
        ready_.notify_one();
    }
    void Close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        ready_.notify_one();
    }
    // The next item; waits for one unless `wait` is false. Nothing at the end.
    bool Pop(TItem& item, bool wait) {
        std::unique_lock lock(mutex_);
        if (wait) ready_.wait(lock, [this] { return !items_.empty() || closed_; });
        if (items_.empty()) return false;
        item = std::move(items_.front());
        items_.pop_front();
        return true;
    }
    bool Closed() {
        std::lock_guard lock(mutex_);
        return closed_ && items_.empty();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<TItem> items_;
    bool closed_ = false;
};

void ReadInput(TInbox& inbox) {
    vexmar::lsp::TMessageReader reader;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n <= 0) break;
        reader.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        std::string error;
        while (auto body = reader.Next(&error)) {
            if (!error.empty()) inbox.Push({{}, std::exchange(error, {})});
            inbox.Push({std::move(*body), {}});
        }
        if (!error.empty()) inbox.Push({{}, error});
    }
    inbox.Close();
}

void Handle(vexmar::lsp::TServer& server, const TInbox::TItem& item) {
    if (!item.FramingError.empty()) server.ReportFramingError(item.FramingError);
    else server.HandleBody(item.Body);
}

int Serve() {
    vexmar::InitPathConstants();
    vexmar::lsp::TServer server([](const vexmar::lsp::json& message) {
        const std::string framed = vexmar::lsp::FrameMessage(message.dump(-1, ' ', false, vexmar::lsp::json::error_handler_t::replace));
        std::fwrite(framed.data(), 1, framed.size(), stdout);
        std::fflush(stdout);
    });
    TInbox inbox;
    std::thread reader(ReadInput, std::ref(inbox));
    reader.detach();
    TInbox::TItem item;
    while (!server.ExitRequested()) {
        if (inbox.Pop(item, false)) {
            Handle(server, item);
            continue;
        }
        if (auto check = server.BeginCheck()) {
            // Messages that arrived during the check come first: a change
            // among them makes the check stale.
            while (inbox.Pop(item, false) && !server.ExitRequested()) Handle(server, item);
            server.FinishCheck(std::move(*check));
            continue;
        }
        if (inbox.Closed()) break;
        if (inbox.Pop(item, true)) Handle(server, item);
    }
    return server.ExitCode();
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--version") {
            std::cout << vexmar::VersionText("vexmar-lsp") << '\n';
            return 0;
        }
        if (arg != "--stdio") {
            std::cerr << "vexmar-lsp: unknown option " << arg << '\n' << kUsage;
            return 2;
        }
    }
    int status = 1;
    try {
        status = Serve();
    } catch (const std::exception& e) {
        std::cerr << "vexmar-lsp: " << e.what() << '\n';
    }
    // The reader thread may still wait for input: end the process without
    // running destructors under its feet (every message is flushed already).
    std::fflush(stdout);
    std::_Exit(status);
}
