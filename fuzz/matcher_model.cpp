#include "matcher_model.h"

#include <cstddef>

namespace wordfilter {

namespace {

// Whether text[0, length) matches pattern[0, length), '?' matching any
// byte.
bool fits(const char* pattern, const char* text, std::size_t length) {
    for (std::size_t k = 0; k < length; ++k) {
        if (pattern[k] != '?' && pattern[k] != text[k]) {
            return false;
        }
    }
    return true;
}

constexpr std::size_t NONE = std::string::npos;

// Where the word stands once piece, the bytes between a '*' and the next
// one, has matched in it from at on; NONE if the word is rejected.
// The '?'s that open the piece take a byte each; its first literal is
// then looked for; the bytes after it must follow at once. Where one of
// those literals meets another byte, the piece starts over one byte past
// that byte, as the '*' is taken again. Running out of word rejects.
std::size_t after_piece(const std::string& piece, const std::string& word, std::size_t at) {
    const std::size_t first_literal = piece.find_first_not_of('?');
    const std::size_t lead = first_literal == NONE ? piece.size() : first_literal;
    for (;;) {
        if (word.size() - at < lead) {
            return NONE;
        }
        at += lead;
        if (first_literal == NONE) {
            return at;
        }
        const std::size_t found = word.find(piece[first_literal], at);
        if (found == NONE) {
            return NONE;
        }
        std::size_t k = first_literal + 1;
        std::size_t w = found + 1;
        while (k < piece.size() && w < word.size() && (piece[k] == '?' || piece[k] == word[w])) {
            ++k;
            ++w;
        }
        if (k == piece.size()) {
            return w;
        }
        if (w == word.size()) {
            return NONE;
        }
        at = w + 1;
    }
}

// The pass from the word's start over head, the pattern up to and
// including its last '*' (or the whole pattern when it has none; head
// never goes on after its last '*'), taken a piece between stars at a
// time. The piece before the first '*' must
// match the word's first bytes; without a '*' it must be the whole word.
// After the last '*' nothing remains to match, so the word is accepted.
bool prefix_pass(const std::string& head, const std::string& word) {
    const std::size_t first_star = head.find('*');
    if (first_star == NONE) {
        return word.size() == head.size() && fits(head.data(), word.data(), word.size());
    }
    if (word.size() < first_star || !fits(head.data(), word.data(), first_star)) {
        return false;
    }
    const std::size_t last_star = head.rfind('*');
    std::size_t at = first_star;
    for (std::size_t star = first_star; star != last_star;) {
        const std::size_t next = head.find('*', star + 1);
        at = after_piece(head.substr(star + 1, next - star - 1), word, at);
        if (at == NONE) {
            return false;
        }
        star = next;
    }
    return true;
}

}  // namespace

bool simply_accepts(const std::string& pattern, const std::string& word) {
    const std::size_t star = pattern.find('*');
    if (star == std::string::npos) {
        return word.size() == pattern.size() && fits(pattern.data(), word.data(), word.size());
    }
    const std::string head = pattern.substr(0, star);
    const std::string tail = pattern.substr(star + 1);
    return word.size() >= head.size() && word.size() >= tail.size() &&
           fits(head.data(), word.data(), head.size()) &&
           fits(tail.data(), word.data() + word.size() - tail.size(), tail.size());
}

bool two_passes_accept(const std::string& pattern, const std::string& word) {
    const std::size_t last_star = pattern.rfind('*');
    const std::size_t head_size = last_star == std::string::npos ? pattern.size() : last_star + 1;
    const std::string tail = pattern.substr(head_size);
    if (word.size() < tail.size()) {
        return false;
    }
    for (std::size_t k = 1; k <= tail.size(); ++k) {
        const char c = tail[tail.size() - k];
        if (c != '?' && c != word[word.size() - k]) {
            return false;
        }
    }
    return prefix_pass(pattern.substr(0, head_size), word);
}

}  // namespace wordfilter
