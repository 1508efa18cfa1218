// The cost of deciding one word, by the word's length, for pattern shapes
// that include the ones that make backtracking matchers slow. Each shape
// is fitted to a line over the length: the cost must grow at most
// linearly. The C library's fnmatch runs on the same words for contrast.
#include <benchmark/benchmark.h>
#include <fnmatch.h>

#include <cstring>
#include <string>

#include "filter/filter_state.h"
#include "matching/wildcard_matcher.h"

namespace {

using wordfilter::FilterState;

// A pattern and the word of each length that it is tested on.
struct Shape {
    const char* pattern;
    std::string (*word)(int length);
};

// Runs of 'a': the classic slow case of a backtracking matcher for
// 'a*a*a*a*a*b', whose tail never comes.
std::string run_of_a(int length) {
    return std::string(length, 'a');
}

// A run of 'a' that ends in the pattern's tail byte, so that both passes
// run over the whole word.
std::string run_then_b(int length) {
    return std::string(length - 1, 'a') + 'b';
}

std::string run_then_x(int length) {
    return std::string(length - 1, 'a') + 'x';
}

// 'a', then 'b' up to the end and a final 'c'.
std::string a_bs_c(int length) {
    return length == 1 ? "c" : 'a' + std::string(length - 2, 'b') + 'c';
}

// Almost 'ab' over and over, so that '*abab*' keeps falling back.
std::string near_misses(int length) {
    std::string word;
    while (static_cast<int>(word.size()) < length) {
        word += "aba";
    }
    return word.substr(0, length);
}

const Shape kShapes[] = {
    {"a*a*a*a*a*b", run_of_a}, {"a*a*a*a*a*b", run_then_b},
    {"*?*?*?*?x", run_of_a},   {"*?*?*?*?x", run_then_x},
    {"a*c", a_bs_c},           {"*abab*", near_misses},
    {"*a*a*a*a*a*", run_of_a},
};

// A job of the one word: the pattern split once, as a run does.
void prepare(FilterState& state, const Shape& shape, int length) {
    state = FilterState{};
    std::strcpy(state.pattern, shape.pattern);
    state.pattern_end = static_cast<std::int32_t>(std::strlen(shape.pattern)) - 1;
    const std::string word = shape.word(length);
    std::memcpy(state.words[0], word.data(), word.size());
    state.word_count = 1;
    wordfilter::split_pattern(state);
}

void BM_Matcher(benchmark::State& bench, const Shape& shape) {
    const int length = static_cast<int>(bench.range(0));
    static FilterState state;
    prepare(state, shape, length);
    for (auto _ : bench) {
        // What the run does for each word.
        state.suffix_pos = 0;
        state.word_end = length - 1;
        bool accepted = wordfilter::check_suffix(state, 0) && wordfilter::match_prefix(state, 0);
        benchmark::DoNotOptimize(accepted);
    }
    bench.SetComplexityN(length);
}

void BM_Fnmatch(benchmark::State& bench, const Shape& shape) {
    const int length = static_cast<int>(bench.range(0));
    const std::string word = shape.word(length);
    for (auto _ : bench) {
        int result = fnmatch(shape.pattern, word.c_str(), 0);
        benchmark::DoNotOptimize(result);
    }
    bench.SetComplexityN(length);
}

// Names a shape's benchmark after its pattern and its words.
std::string name(const char* matcher, const Shape& shape) {
    const std::string sample = shape.word(6);
    return std::string(matcher) + "/'" + shape.pattern + "'/'" + sample + "...'";
}

int register_all() {
    for (const Shape& shape : kShapes) {
        benchmark::RegisterBenchmark(name("wordfilter", shape).c_str(), BM_Matcher, shape)
            ->DenseRange(1, 29)
            ->Complexity(benchmark::oN);
    }
    for (const Shape& shape : kShapes) {
        benchmark::RegisterBenchmark(name("fnmatch", shape).c_str(), BM_Fnmatch, shape)
            ->DenseRange(1, 29)
            ->Complexity(benchmark::oN);
    }
    return 0;
}

const int registered = register_all();

}  // namespace

BENCHMARK_MAIN();
