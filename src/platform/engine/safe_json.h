#pragma once
// Reading JSON and text that comes from outside the game (the save file, the
// settings files, the designers' files, script lines): bounded in size and
// nesting before the parser sees it, and quoted escaped in messages.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/engine/result.h"

namespace engine {

// No outside document nests deeper than this (the save file needs 3).
inline constexpr int kJsonMaxDepth = 64;
// Nor is any larger than this (a save file is about 6 KiB).
inline constexpr size_t kJsonMaxBytes = size_t{4} << 20;

// Whether the text nests arrays and objects at most `maxDepth` deep (strings
// are skipped, so brackets inside them do not count). The error names the line.
Status CheckJsonNesting(std::string_view text, int maxDepth = kJsonMaxDepth);

// Parses outside JSON: too large, too deep or malformed is an error (never an
// exception); the message quotes the text's bytes escaped.
Result<nlohmann::json> ParseOutsideJson(std::string_view text, size_t maxBytes = kJsonMaxBytes);
Result<nlohmann::ordered_json> ParseOutsideOrderedJson(std::string_view text,
                                                       size_t maxBytes = kJsonMaxBytes);

bool IsValidUtf8(std::string_view text);
// The text with valid UTF-8 kept and every other byte (and every control
// character, unless `controlsToo` is false; a NUL byte always) written as
// \xNN, so it can go into a log line or a JSON dump.
std::string EscapeBytes(std::string_view text, bool controlsToo = true);

}  // namespace engine
