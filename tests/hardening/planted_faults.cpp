// Faults planted on purpose, which the hardened build must stop with the
// C or C++ library's own message instead of running on:
//
//   planted_faults overrun N    writes N bytes into an 8-byte stack array
//   planted_faults copy N       copies N bytes into an 8-byte array
//   planted_faults index N      reads element N of a 3-element vector
//   planted_faults stale N      reads byte N of a 64-byte stack array that
//                               nothing wrote, where an earlier call left
//                               its bytes
//
// N comes from the command line, so the compiler cannot see the fault.
// With N inside the object, each exits with status 0. stale exits with 0
// if the byte is zero, as -ftrivial-auto-var-init=zero makes it; else it
// says what it read and exits with 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes size bytes of 'x' from at, one at a time: the compiler knows
// neither the size of what at points to nor the size, and no fortified
// call is made.
[[gnu::noinline]] void fill(char* at, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        at[i] = 'x';
    }
}

// Fills size bytes of an array of 8 on the stack: only the frame's
// canary can notice an overrun.
[[gnu::noinline]] int overrun(std::size_t size) {
    char buffer[8] = {};
    fill(buffer, size);
    return buffer[0];
}

// Copies size bytes into an array of 8 with memcpy, which the fortified
// C library checks against the array's size.
[[gnu::noinline]] int copy(std::size_t size) {
    static const char source[64] = "a source longer than the array it is copied to";
    char target[8];
    std::memcpy(target, source, size);
    return std::puts(std::string(target, size < sizeof target ? size : sizeof target).c_str());
}

// Reads element at of a vector of 3, which the C++ library's assertions
// check.
[[gnu::noinline]] int index(std::size_t at) {
    const std::vector<int> numbers{1, 2, 3};
    return numbers[at] == 0 ? 1 : 0;
}

// Returns at[offset]: the compiler cannot tell what at points to. The
// analysers rightly see stale's unwritten array read here: the planted
// fault. at is not const: GCC warns of an unwritten array passed as one.
// cppcheck-suppress constParameter
// NOLINTNEXTLINE(readability-non-const-parameter)
[[gnu::noinline]] int peek(char* at, std::size_t offset) {
    // cppcheck-suppress uninitvar
    const unsigned char byte = at[offset];  // NOLINT(clang-analyzer-core.uninitialized.Assign)
    return byte;
}

// Leaves 64 bytes of 'x' in a frame on the stack, as any earlier call
// leaves what it held there, and returns the last ('x'): read back, the
// bytes cannot be left unwritten.
[[gnu::noinline]] int scribble() {
    char buffer[64];
    fill(buffer, sizeof buffer);
    return peek(buffer, sizeof buffer - 1);
}

// Byte at of an array of 64 on the stack, read before any write, in a
// frame where scribble's was.
[[gnu::noinline]] int stale(std::size_t at) {
    char buffer[64];
    return peek(buffer, at < sizeof buffer ? at : sizeof buffer - 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        // Nothing is left to do if standard error fails.
        (void)std::fputs("usage: planted_faults overrun|copy|index|stale N\n", stderr);
        return 2;
    }
    const std::string fault = argv[1];
    const std::size_t size = std::strtoul(argv[2], nullptr, 10);
    if (fault == "overrun") {
        return overrun(size) == 'x' ? 0 : 1;
    }
    if (fault == "copy") {
        return copy(size) < 0 ? 1 : 0;
    }
    if (fault == "index") {
        return index(size);
    }
    if (fault == "stale") {
        if (scribble() != 'x') {
            return 1;
        }
        const int byte = stale(size);
        if (byte == 0) {
            return 0;
        }
        (void)std::fprintf(stderr, "planted_faults: byte %zu of the unwritten array is 0x%02x\n",
                           size, static_cast<unsigned>(byte));
        return 1;
    }
    (void)std::fputs("planted_faults: unknown fault\n", stderr);
    return 2;
}
