# The two commands of the README: `make run` plays the game, `make test` builds and runs every test.
JOBS ?= $(shell nproc)

.PHONY: run test deps build bench asan asan-build tsan fuzz soak monkey clean web serve-web test-web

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

# The frame builder and the UI share work between threads, other threads hand actions to the frame loop,
# and the navigation rebuilds obstacles' tiles on a worker: their tests, and the windowed game's, under
# ThreadSanitizer.
tsan: deps
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS) --target test_window test_core test_nav holdout
	TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp" ./build/tsan/test_window
	TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp" ./build/tsan/test_core
	TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp" ./build/tsan/test_nav

# libFuzzer over every content format, the settings, the input script and recordings, FUZZ_SECONDS each
# (default 30); see scripts/fuzz.sh.
fuzz: build
	@./scripts/install-deps.sh fuzz
	./scripts/fuzz.sh

# The game in a browser (WebAssembly through Debian's emscripten): build/web/ holds the page, the .js, the
# .wasm, the preloaded content/ and the font. `make serve-web` serves that folder on WEB_PORT (8080) of every
# network interface, to open from a phone on the same network; `make test-web` plays it in headless Chromium.
WEB_PORT ?= 8080
web:
	@./scripts/install-deps.sh web
	NODE_PATH=/usr/share/nodejs cmake --preset web >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build --preset web -j $(JOBS)

serve-web: web
	python3 scripts/serve-web.py --root build/web --host 0.0.0.0 --port $(WEB_PORT)

test-web: web
	@./scripts/install-deps.sh web-test
	python3 tests/browser/run.py --site build/web

clean:
	rm -rf build
