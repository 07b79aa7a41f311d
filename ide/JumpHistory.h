// The places the caret jumped from (Find Declaration, Go to Line, error
// lines), walked back and forward like a browser's history.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace vexmar {

struct TJumpPlace {
    std::string FileName;
    int Line = 1;
    int Column = 1;
    bool operator==(const TJumpPlace&) const = default;
};

class TJumpHistory {
public:
    explicit TJumpHistory(std::size_t limit = 100) : limit_(limit) {}

    // Before a jump: the place left behind. The forward places are dropped;
    // the same place twice in a row is kept once; the oldest gives way at the limit.
    void Record(const TJumpPlace& from);
    // The place to return to; `current` becomes the first forward place.
    std::optional<TJumpPlace> Back(const TJumpPlace& current);
    // The place gone back from; `current` goes onto the back places.
    std::optional<TJumpPlace> Forward(const TJumpPlace& current);
    bool CanGoBack() const { return !back_.empty(); }
    bool CanGoForward() const { return !forward_.empty(); }

private:
    void Push(std::deque<TJumpPlace>& stack, const TJumpPlace& place);

    std::size_t limit_;
    std::deque<TJumpPlace> back_, forward_;
};

}  // namespace vexmar
