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

// The pass from the word's start over head, the pattern up to and
// including its last '*' (or the whole pattern when it has none). '*'
// searches for the literal after it; a literal that then fails falls back
// to the last '*' taken, the word resuming one past the failed byte. At
// the end of head the word is accepted while searching, else only at its
// own end.
bool prefix_pass(const std::string& head, const std::string& word) {
    std::size_t at_head = 0;
    std::size_t at_word = 0;
    std::size_t star = std::string::npos;  // the last '*' taken
    bool searching = false;
    for (;;) {
        if (at_head == head.size()) {
            return searching || at_word == word.size();
        }
        const char c = head[at_head];
        if (c == '*') {
            star = at_head++;
            searching = true;
        } else if (c == '?') {
            if (at_word == word.size()) {
                return false;
            }
            ++at_word;
            ++at_head;
        } else if (searching) {
            const std::size_t found = word.find(c, at_word);
            if (found == std::string::npos) {
                return false;
            }
            at_word = found + 1;
            ++at_head;
            searching = false;
        } else if (at_word < word.size() && word[at_word] == c) {
            ++at_word;
            ++at_head;
        } else if (at_word == word.size() || star == std::string::npos) {
            return false;
        } else {
            ++at_word;
            at_head = star;
        }
    }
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
