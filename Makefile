# The commands people type; the build itself is CMake (see CMakePresets.json).
MAP ?= examples/CASTLE.MAP
FUZZ_SECONDS ?= 5
JOBS ?= $(shell nproc)

.PHONY: run test bench fuzz deps build-dev build-release build-fuzz format format-check layers clean

deps:
	@scripts/install-deps

build-dev: deps
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

build-release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

build-fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

run: build-release
	./build/release/tarvo $(MAP)

test: build-dev format-check layers
	cd build/dev && ctest --output-on-failure -j $(JOBS) --timeout 300
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(FUZZ_SECONDS)

bench: build-release
	scripts/run-benchmarks build/release

fuzz: build-fuzz
	scripts/run-fuzzers build/fuzz $(FUZZ_SECONDS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

format-check: deps
	clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')

layers:
	@scripts/check-layers

clean:
	rm -rf build
