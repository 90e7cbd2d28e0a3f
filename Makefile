# The commands people type; the build itself is CMake (see CMakePresets.json).
MAP ?= examples/CASTLE.MAP
FUZZ_SECONDS ?= 5
JOBS ?= $(shell nproc)

DEPS := deps-run deps-test deps-bench deps-package

.PHONY: run test bench fuzz package $(DEPS) build-dev build-release build-bench build-fuzz \
	format format-check layers clean

# Each purpose installs only the Debian packages it needs (see scripts/install-deps).
$(DEPS): deps-%:
	@scripts/install-deps $*

build-release: deps-run
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

build-dev: deps-test
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

build-fuzz: deps-test
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

build-bench: deps-bench
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)

run: build-release
	./build/release/tarvo $(MAP)

# The package test packs the release build.
test: build-dev build-fuzz build-release
	@scripts/run-tests build/dev build/fuzz $(FUZZ_SECONDS) $(JOBS)

bench: build-bench
	scripts/run-benchmarks build/bench

fuzz: build-fuzz
	scripts/run-fuzzers build/fuzz $(FUZZ_SECONDS)

package: deps-package build-release
	cpack --preset release
	@echo "make package: $$(ls build/release/tarvo_*.deb)"

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

format-check: deps-test
	clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')

layers:
	@scripts/check-layers

clean:
	rm -rf build
