# Quorvane: the two set-up commands, `make run` and `make test`, and their helpers.
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

# The sanitizer build: any report of AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer
# fails the test it comes from.
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
SANITIZE_OPTIONS := ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1 \
                    UBSAN_OPTIONS=print_stacktrace=1
FUZZ_TARGETS := fuzz_load fuzz_points fuzz_search

.PHONY: deps build asan-build fuzz-build test fuzz bench run install screenshot clean

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j $(JOBS)

asan-build: deps
	cmake -S . -B $(ASAN_DIR) -DQUORVANE_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)"
	cmake --build $(ASAN_DIR) -j $(JOBS)

fuzz-build: deps
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DQUORVANE_FUZZ=ON -DQUORVANE_WINDOW=OFF \
	  -DQUORVANE_BENCHMARKS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)

# The fuzz targets (their seeds replayed and a short run of each), every test under the
# sanitizers, then every test of the ordinary build, whose CTest summary comes last.
test: build asan-build fuzz-build
	cd $(FUZZ_DIR) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_DIR) && $(SANITIZE_OPTIONS) ctest --output-on-failure -j $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Runs each fuzz target for FUZZ_SECONDS; what it finds is kept in $(FUZZ_DIR)/fuzz/corpus, a
# failing input as $(FUZZ_DIR)/fuzz/crash-*.
fuzz: fuzz-build
	for target in $(FUZZ_TARGETS); do \
	  $(FUZZ_DIR)/fuzz/$$target -max_total_time=$(FUZZ_SECONDS) -timeout=10 -artifact_prefix=$(FUZZ_DIR)/fuzz/ \
	    $(FUZZ_DIR)/fuzz/corpus/$$target fuzz/corpus/$$target || exit 1; \
	done

bench: build
	$(BUILD_DIR)/bench/core_bench
	$(BUILD_DIR)/bench/window/window_bench
	$(BUILD_DIR)/bench/window/results_view_bench

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# Starts Quorvane with the sample spell list next to it, where its open-file dialog opens.
run: build
	cp data/spells.txt $(BUILD_DIR)/app/spells.txt
	$(BUILD_DIR)/app/quorvane

screenshot: build
	scripts/screenshot $(BUILD_DIR) docs/main-window.png

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR)
