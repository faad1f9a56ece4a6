#pragma once
// platform/core: a quick reader of JSON text into nlohmann::json, for the scene loader.
//
// The scenes and prefabs are read at every start, and nlohmann's own parser spends most of its
// time per character. This reader takes what RFC 8259 allows and
// builds the same tree nlohmann's parse does (non-negative integers unsigned, negative ones
// signed, the rest double; a repeated key keeps its last value). It refuses anything else (and
// text nested deeper than it reads), and the caller then hands the text to nlohmann's parser,
// which says what is wrong.
#include <string_view>

#include <nlohmann/json.hpp>

namespace pf {

// True with the document in `out`; false (out unspecified) when the text is not plain JSON.
bool ReadJsonQuickly(std::string_view text, nlohmann::json& out);

}  // namespace pf
