/*
 * Keeps two bounded stacks of jump places: Record pushes onto back_ and clears forward_, while
 * Back and Forward each pop one stack and push the current place onto the other, always through
 * Push.
 */
#include "ide/JumpHistory.h"

namespace vexmar {

void TJumpHistory::Push(std::deque<TJumpPlace>& stack, const TJumpPlace& place) {
    if (!stack.empty() && stack.back() == place) return;
    stack.push_back(place);
    // Drops the front, the oldest place, once the size passes the limit.
    if (stack.size() > limit_) stack.pop_front();
}

void TJumpHistory::Record(const TJumpPlace& from) {
    forward_.clear();
    Push(back_, from);
}

std::optional<TJumpPlace> TJumpHistory::Back(const TJumpPlace& current) {
    if (back_.empty()) return std::nullopt;
    TJumpPlace to = back_.back();
    back_.pop_back();
    Push(forward_, current);
    return to;
}

std::optional<TJumpPlace> TJumpHistory::Forward(const TJumpPlace& current) {
    if (forward_.empty()) return std::nullopt;
    TJumpPlace to = forward_.back();
    forward_.pop_back();
    Push(back_, current);
    return to;
}

}  // namespace vexmar
