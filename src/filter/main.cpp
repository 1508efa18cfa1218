// The process entry: arguments are ignored; the run's result is the exit
// status.
#include "filter/filter_state.h"
#include "filter/platform.h"

namespace {
wordfilter::FilterState state;
}

int main() {
    wordfilter::prepare_process();
    return wordfilter::run_filter(state);
}
