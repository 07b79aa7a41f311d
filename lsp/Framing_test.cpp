/*
 * Checks the reader on streams cut at arbitrary points, on bad headers and on bodies that arrive
 * late.
 */
#include "lsp/Framing.h"

#include <gtest/gtest.h>

namespace vexmar::lsp {
namespace {

TEST(TMessageReader, SplitsAStreamFedInAnyPieces) {
    // The middle message has a lower-case header name, two spaces before the value and an extra
    // header; the last body holds a two-byte character, so its length counts bytes.
    const std::string stream = FrameMessage("{\"a\":1}") + "content-length:  3\r\nContent-Type: x\r\n\r\n[2]" +
                               FrameMessage("\"é\"");
    for (std::size_t piece : {1u, 2u, 7u, 1000u}) {
        TMessageReader reader;
        std::vector<std::string> bodies;
        for (std::size_t i = 0; i < stream.size(); i += piece) {
            reader.Feed(std::string_view(stream).substr(i, piece));
            while (auto body = reader.Next()) bodies.push_back(*body);
        }
        EXPECT_EQ(bodies, (std::vector<std::string>{"{\"a\":1}", "[2]", "\"é\""})) << piece;
        EXPECT_EQ(reader.Pending(), 0u);
    }
}

TEST(TMessageReader, ABadHeaderIsReportedAndTheStreamGoesOn) {
    const struct {
        const char* Header;
    } cases[] = {{"Content-Type: x\r\n\r\n"}, {"Content-Length: -4\r\n\r\n"}, {"Content-Length: 99999999999\r\n\r\n"},
                 {"Content-Length: 12x\r\n\r\n"}};
    for (const auto& c : cases) {
        TMessageReader reader;
        reader.Feed(std::string(c.Header) + FrameMessage("{}"));
        std::string error;
        auto body = reader.Next(&error);
        EXPECT_FALSE(error.empty()) << c.Header;
        ASSERT_TRUE(body) << c.Header;
        EXPECT_EQ(*body, "{}");
    }
}

TEST(TMessageReader, AnIncompleteBodyWaitsForMoreBytes) {
    TMessageReader reader;
    reader.Feed("Content-Length: 10\r\n\r\n12345");
    EXPECT_FALSE(reader.Next());
    reader.Feed("67890");
    EXPECT_EQ(reader.Next().value_or(""), "1234567890");
}

}  // namespace
}  // namespace vexmar::lsp
