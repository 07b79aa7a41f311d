// Test helper: a compiler that records its messages and compiles a text.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "compiler/comp.h"

namespace vexmar {

struct TTestCompile {
    TCompiler C;
    std::vector<std::string> Messages;

    explicit TTestCompile(bool haltOnError = true) {
        C.HaltOnError = haltOnError;
        C.OnMessage = [this](const std::string& m) { Messages.push_back(m); };
    }
    // Compiles the text; returns the error text raised, empty when none.
    std::string Run(const std::string& source) {
        C.SetSource(source);
        C.SetFileName("test.pas");
        try {
            C.Compile();
        } catch (const ECompiler& e) {
            return e.what();
        }
        return {};
    }
    std::string Finish() {
        try {
            C.Finish();
        } catch (const ECompiler& e) {
            return e.what();
        }
        return {};
    }
    bool HasMessage(const std::string& line) const {
        return std::find(Messages.begin(), Messages.end(), line) != Messages.end();
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const std::string& m : Messages)
            if (m.find("] ERROR: ") != std::string::npos) errors.push_back(m.substr(m.find("ERROR: ") + 7));
        return errors;
    }
};

}  // namespace vexmar
