# Front door: `make run`, `make test`, `make build`, `make bench`, `make fuzz`.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30
# .ci/run sets ON; passed to every configure so that a build folder follows the latest setting.
QUILLO_WERROR ?= OFF

.PHONY: deps test test-tsan debug build run bench bench-binaries bench-peers fuzz clean

deps:
	@scripts/install-deps

# Debug build with AddressSanitizer and UndefinedBehaviorSanitizer; CTest's summary ends the output.
test: deps
	@cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
		-DQUILLO_SANITIZE=ON -DQUILLO_TESTS=ON -DQUILLO_WERROR=$(QUILLO_WERROR) >/dev/null
	@cmake --build build/test -j $(JOBS)
	@cd build/test && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS)

# The tests labelled tsan, with ThreadSanitizer in a build of their own (it cannot share one
# with AddressSanitizer); only what those tests link is built.
test-tsan: deps
	@cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
		-DQUILLO_SANITIZE_THREAD=ON -DQUILLO_TESTS=ON -DQUILLO_WERROR=$(QUILLO_WERROR) >/dev/null
	@cmake --build build/tsan -j $(JOBS) --target tsan_tests
	@cd build/tsan && ctest --output-on-failure -L tsan

# A debugging build: no optimisation and full debug information, in build/debug; run it as
# build/debug/quillo, or under gdb or valgrind.
debug: deps
	@cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLO_TESTS=OFF \
		-DQUILLO_WERROR=$(QUILLO_WERROR) >/dev/null
	@cmake --build build/debug -j $(JOBS)

build: deps
	@cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLO_TESTS=OFF \
		-DQUILLO_WERROR=$(QUILLO_WERROR) >/dev/null
	@cmake --build build/release -j $(JOBS)

# Opens the window on the workbook in the user's data folder.
run: build
	@build/release/quillo

bench: bench-binaries
	@for b in build/bench/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done
	@bench/startup-first-frame build/bench/quillo

bench-binaries: deps
	@cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLO_TESTS=OFF -DQUILLO_BENCH=ON \
		-DQUILLO_WERROR=$(QUILLO_WERROR) >/dev/null
	@cmake --build build/bench -j $(JOBS)

# The same workloads side by side with peer programs (npm peers installed into a temporary
# folder); runs the benchmarks it compares itself.
bench-peers: bench-binaries
	@bench/peers/run-all

# libFuzzer targets: clang 16 with libc++, each run briefly from a generated seed corpus.
fuzz: deps
	@CC=clang-16 CXX=clang++-16 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DQUILLO_FUZZ=ON -DQUILLO_TESTS=OFF -DQUILLO_WERROR=OFF \
		-DCMAKE_CXX_FLAGS="-stdlib=libc++ -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
		-DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
	@cmake --build build/fuzz -j $(JOBS) --target fuzzers
	@fuzz/run-all build/fuzz/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
