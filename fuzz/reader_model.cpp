#include "reader_model.h"

#include <cstring>

namespace wordfilter {

namespace {

// The bytes of a job not read yet.
struct Input {
    const unsigned char* at;
    const unsigned char* end;
};

bool is_whitespace(unsigned char byte) {
    return byte == ' ' || (byte >= 0x09 && byte <= 0x0D);
}

bool is_digit(unsigned char byte) {
    return byte >= '0' && byte <= '9';
}

void skip_whitespace(Input& input) {
    while (input.at != input.end && is_whitespace(*input.at)) {
        ++input.at;
    }
}

// A token as it stands in the input: its first byte and its length in
// bytes, NUL bytes included. A length of 0 means the input had no more
// tokens.
struct Token {
    const unsigned char* bytes;
    std::size_t length;
};

Token next_token(Input& input) {
    skip_whitespace(input);
    const Token token{input.at, 0};
    while (input.at != input.end && !is_whitespace(*input.at)) {
        ++input.at;
    }
    return Token{token.bytes, static_cast<std::size_t>(input.at - token.bytes)};
}

// Stores token as the text of a zeroed slot: its bytes up to its first
// NUL. The token must fit with its terminator.
void store(const Token& token, char* slot) {
    const void* nul = std::memchr(token.bytes, '\0', token.length);
    const std::size_t stored =
        nul == nullptr
            ? token.length
            : static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - token.bytes);
    std::memcpy(slot, token.bytes, stored);
}

// Reads the count: an optional sign and the digits right after it. A
// sign without digits is used up and reads as 0, as does a count that is
// not a number. Reading goes on at the first byte that is not a digit.
// A magnitude past MAX_WORDS is held as MAX_WORDS + 1: beyond the limit,
// only the sign decides what the job does.
std::int32_t read_count(Input& input) {
    skip_whitespace(input);
    bool negative = false;
    if (input.at != input.end && (*input.at == '+' || *input.at == '-')) {
        negative = *input.at == '-';
        ++input.at;
    }
    std::int32_t magnitude = 0;
    for (; input.at != input.end && is_digit(*input.at); ++input.at) {
        magnitude = magnitude * 10 + (*input.at - '0');
        if (magnitude > MAX_WORDS) {
            magnitude = MAX_WORDS + 1;
        }
    }
    return negative ? -magnitude : magnitude;
}

// The job ends at its first 0x1A, or at its last byte.
Input job_bytes(const unsigned char* data, std::size_t size) {
    const void* eof = size == 0 ? nullptr : std::memchr(data, 0x1A, size);
    return Input{data, eof == nullptr ? data + size : static_cast<const unsigned char*>(eof)};
}

}  // namespace

void model_read_job(const unsigned char* data, std::size_t size, ModelLoad& load) {
    load.status = LoadStatus::ok;
    load.word = 0;
    load.state = FilterState{};
    FilterState& state = load.state;
    Input input = job_bytes(data, size);

    const Token pattern = next_token(input);
    if (pattern.length > PATTERN_SIZE - 1) {
        load.status = LoadStatus::pattern_too_long;
        return;
    }
    store(pattern, state.pattern);
    state.pattern_end = static_cast<std::int32_t>(std::strlen(state.pattern)) - 1;

    state.word_count = read_count(input);
    if (state.word_count > MAX_WORDS) {
        load.status = LoadStatus::count_too_large;
        return;
    }
    for (std::int32_t i = 0; i < state.word_count; ++i) {
        const Token word = next_token(input);
        if (word.length > WORD_SLOT_SIZE - 1) {
            load.status = LoadStatus::word_too_long;
            load.word = i + 1;
            return;
        }
        store(word, state.words[i]);
    }
}

}  // namespace wordfilter
