// The entry point of a benchmark built for WebAssembly (see benchmark/benchmark.h).
#include <benchmark/benchmark.h>

int main() {
    return benchmark::runAll();
}
