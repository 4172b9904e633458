# The two commands of the README: `make run` plays the game, `make test` builds and runs every test.
JOBS ?= $(shell nproc)

.PHONY: run test deps build bench asan asan-build tsan fuzz soak monkey clean

run: build
	./build/release/holdout

test: build
	ctest --preset release --output-on-failure -j $(JOBS)

deps:
	@./scripts/install-deps.sh

build: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

bench: build
	./build/release/holdout_bench

# ASAN_SKIP: a ctest regular expression of tests to leave out of the sanitizer run (CI leaves out the
# whole-game runs, which the release run has played and which take minutes each under the sanitizers).
ASAN_SKIP ?=
asan: asan-build
	ctest --preset asan --output-on-failure -j $(JOBS) $(if $(ASAN_SKIP),-E '$(ASAN_SKIP)')

asan-build: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

# Two hours of game time with the autoplayer on a loop, and an hour of random input (scripts/).
soak: build
	./scripts/soak.sh

monkey: deps
	./scripts/monkey.sh

# The frame builder and the UI share work between threads, and other threads hand actions to the frame
# loop: their tests, and the windowed game's, under
# ThreadSanitizer.
tsan: deps
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS) --target test_window test_core holdout
	TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp" ./build/tsan/test_window
	TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp" ./build/tsan/test_core

# libFuzzer over every content format, the settings, the input script and recordings, FUZZ_SECONDS each
# (default 30); see scripts/fuzz.sh.
fuzz: build
	@./scripts/install-deps.sh fuzz
	./scripts/fuzz.sh

clean:
	rm -rf build
