// The place in the system's own code where an error was raised, for the
// second line of error reports. Built on the compiler builtins so that it
// works with every compiler the project is built with (the fuzzing build uses
// a clang whose library lacks std::source_location).
#pragma once

#include <cstdint>
#include <string>

namespace vexmar {

class TSourceLocation {
public:
    static constexpr TSourceLocation current(const char* file = __builtin_FILE(),
                                             const char* function = __builtin_FUNCTION(),
                                             std::uint_least32_t line = __builtin_LINE()) noexcept {
        TSourceLocation where;
        where.file_ = file;
        where.function_ = function;
        where.line_ = line;
        return where;
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr const char* function_name() const noexcept { return function_; }
    constexpr std::uint_least32_t line() const noexcept { return line_; }

private:
    const char* file_ = "";
    const char* function_ = "";
    std::uint_least32_t line_ = 0;
};

// "Class::Routine" of the place, for the "raised in" line of error reports.
inline std::string RoutineName(const TSourceLocation& where, const char* className) {
    return std::string(className) + "::" + where.function_name();
}

}  // namespace vexmar
