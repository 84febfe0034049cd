/*
 * Screens text before nlohmann's parser runs: the byte count is checked first, then the bracket
 * depth in one linear scan, and the parser's exceptions come back as error results. Both public
 * parse functions share one template and differ only in whether objects keep the document's key
 * order. The UTF-8 walker further down serves the validity test and also the escaping that makes
 * the parser's messages printable.
 */
#include "platform/engine/safe_json.h"

#include <cstdio>
#include <exception>

namespace engine {

Status CheckJsonNesting(std::string_view text, int maxDepth) {
    int depth = 0;
    size_t line = 1;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (c == '\n') ++line;
        if (inString) {
            // The character after a backslash is consumed unexamined, so in "a\"[" the escaped
            // quote does not end the string and the bracket stays uncounted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return Error{"line " + std::to_string(line) + ": nested more than " +
                             std::to_string(maxDepth) + " levels deep"};
        } else if (c == ']' || c == '}') {
            // Bracket kinds are not matched; "[}" passes here and is left to the parser. Stopping
            // at zero keeps stray closers from buying extra levels for later openers.
            if (depth > 0) --depth;
        }
    }
    return {};
}

namespace {
template <typename J>
Result<J> Parse(std::string_view text, size_t maxBytes) {
    if (text.size() > maxBytes)
        return Error{std::to_string(text.size()) + " bytes, more than the " +
                     std::to_string(maxBytes) + " allowed"};
    if (auto s = CheckJsonNesting(text); !s) return Error{s.error()};
    try {
        return J::parse(text);
    } catch (const std::exception& e) {
        // The parser's message quotes what it last read, bad bytes included.
        return Error{EscapeBytes(e.what())};
    }
}
}  // namespace

Result<nlohmann::json> ParseOutsideJson(std::string_view text, size_t maxBytes) {
    return Parse<nlohmann::json>(text, maxBytes);
}

Result<nlohmann::ordered_json> ParseOutsideOrderedJson(std::string_view text, size_t maxBytes) {
    return Parse<nlohmann::ordered_json>(text, maxBytes);
}

namespace {
// Length of the valid UTF-8 sequence at `i`, or 0.
size_t Utf8Length(std::string_view s, size_t i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) return 1;
    size_t n;
    // These bounds apply to the second byte only. E0 and F0 raise the lower one against overlong
    // forms, ED lowers the upper one against surrogates, and F4 lowers it to end at U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // Must come before the reads below: a sequence cut off by the end of the text counts as
    // invalid.
    if (i + n > s.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}
}  // namespace

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t n = Utf8Length(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string EscapeBytes(std::string_view text, bool controlsToo) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t n = Utf8Length(text, i);
        auto c = static_cast<unsigned char>(text[i]);
        // A NUL is always shown escaped: it would end the text for many a reader.
        if (n == 0 || c == 0 || (controlsToo && n == 1 && (c < 0x20 || c == 0x7F))) {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
            // Steps over one byte only, so what follows is judged afresh: E2 41 becomes \xE2 and
            // then a plain A.
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace engine
