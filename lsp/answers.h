// The answers to the client's questions about a program: its diagnostics,
// definitions, references, hovers, document symbols and completions, as the
// protocol's JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "workspace.h"

namespace lsp {

using json = nlohmann::json;

// The publishDiagnostics parameters of every file of the program, in the
// order the run opened them, and then of each file that had diagnostics
// before and is not among them now.
std::vector<json> diagnostics_of(workspace &w, program &p);

// Each takes the request's parameters with a textDocument and a position.
json definition_of(workspace &w, program &p, const json &params);
json references_of(workspace &w, program &p, const json &params);
json hover_of(workspace &w, program &p, const json &params);
json completion_of(workspace &w, program &p, const json &params);
// The parameters hold a textDocument alone.
json document_symbols_of(workspace &w, program &p, const json &params);

} // namespace lsp
