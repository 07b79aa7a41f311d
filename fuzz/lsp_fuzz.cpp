// The language server's message handling on any bytes: the input is the
// stream a client writes after `initialize` (framing, JSON, every method with
// any parameters), and the documents it opens are checked. Every message must
// be answered or ignored without a crash, a hang or a sanitizer report; each
// response to a request carries its id and either a result or an error.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "lsp/Framing.h"
#include "lsp/Server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vexmar::lsp;
    static const std::string& scratch = vexmar::fuzz::ScratchDir();
    (void)scratch;
    TServer server([](const json& m) {
        if (m.contains("id") && !m.contains("result") && !m.contains("error"))
            vexmar::fuzz::Fail("a response without result or error: " + m.dump());
        (void)FrameMessage(m.dump(-1, ' ', false, json::error_handler_t::replace));
    });
    server.HandleBody(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})");
    TMessageReader reader;
    reader.Feed(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string error;
    while (auto body = reader.Next(&error)) {
        if (!error.empty()) server.ReportFramingError(std::exchange(error, {}));
        server.HandleBody(*body);
        server.CheckAllDue();
        if (server.ExitRequested()) break;
    }
    return 0;
}
