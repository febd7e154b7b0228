# Quorvane: the two set-up commands, `make run` and `make test`, and their helpers.
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
TSAN_DIR ?= build-tsan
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
# The race-detecting build: the core's tests only, since the toolkit is not built for
# ThreadSanitizer; any report fails the test it comes from.
TSAN_FLAGS := -fsanitize=thread -fno-omit-frame-pointer
TSAN_OPTIONS := TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

# Quiet builds: no "Entering directory" lines from the nested makes, cmake's notes only when they
# warn, and no line a compiled file or built target; warnings and errors still show.
MAKEFLAGS += --no-print-directory
CONFIGURE := cmake --log-level=WARNING -DCMAKE_RULE_MESSAGES=OFF -DCMAKE_TARGET_MESSAGES=OFF

.PHONY: deps configure build asan-build tsan-build fuzz-build test fuzz bench format run install deb screenshot clean

deps:
	@scripts/install-deps

configure: deps
	@$(CONFIGURE) -S . -B $(BUILD_DIR) >/dev/null

build: configure
	@echo "Building the program, its tests and benchmarks in $(BUILD_DIR)/"
	@cmake --build $(BUILD_DIR) -j $(JOBS)

asan-build: deps
	@echo "Building every test under the sanitizers in $(ASAN_DIR)/"
	@$(CONFIGURE) -S . -B $(ASAN_DIR) -DQUORVANE_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)

tsan-build: deps
	@echo "Building the core's tests under ThreadSanitizer in $(TSAN_DIR)/"
	@$(CONFIGURE) -S . -B $(TSAN_DIR) -DQUORVANE_WINDOW=OFF -DQUORVANE_BENCHMARKS=OFF \
	  -DCMAKE_CXX_FLAGS="$(TSAN_FLAGS)" >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS)

fuzz-build: deps
	@echo "Building the fuzz targets in $(FUZZ_DIR)/"
	@$(CONFIGURE) -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DQUORVANE_FUZZ=ON -DQUORVANE_WINDOW=OFF \
	  -DQUORVANE_BENCHMARKS=OFF >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)

# The fuzz targets (their seeds replayed and a short run of each), every test under the
# sanitizers, the core's tests under ThreadSanitizer, then every test of the ordinary build; each
# stage built and run under a heading of its own. A stage that fails, in its build or its tests,
# stops none of the others: the recap of all four comes at the end, then the failing stages are
# named and make fails.
test: deps
	@scripts/run-ctest forget $(FUZZ_DIR) $(ASAN_DIR) $(TSAN_DIR) $(BUILD_DIR)
	@failed=; \
	{ $(MAKE) fuzz-build && \
	  scripts/run-ctest run "Fuzz targets: the seeds, then 15 s of each ($(FUZZ_DIR)/)" $(FUZZ_DIR) $(JOBS); } || \
	  failed="$$failed $(FUZZ_DIR)/"; \
	{ $(MAKE) asan-build && \
	  $(SANITIZE_OPTIONS) scripts/run-ctest run "Every test under ASan and UBSan ($(ASAN_DIR)/)" $(ASAN_DIR) $(JOBS); } || \
	  failed="$$failed $(ASAN_DIR)/"; \
	{ $(MAKE) tsan-build && \
	  $(TSAN_OPTIONS) scripts/run-ctest run "The core's tests under ThreadSanitizer ($(TSAN_DIR)/)" $(TSAN_DIR) $(JOBS); } || \
	  failed="$$failed $(TSAN_DIR)/"; \
	{ $(MAKE) build && \
	  scripts/run-ctest run "Every test of the ordinary build ($(BUILD_DIR)/)" $(BUILD_DIR) $(JOBS); } || \
	  failed="$$failed $(BUILD_DIR)/"; \
	scripts/run-ctest recap $(FUZZ_DIR) $(ASAN_DIR) $(TSAN_DIR) $(BUILD_DIR); \
	if [ -n "$$failed" ]; then echo "Failed:$$failed"; exit 1; fi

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
	$(BUILD_DIR)/bench/window/long_line_bench
	$(BUILD_DIR)/bench/window/launch_bench

# Lays every source out as .clang-format says, which a test checks.
format: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Builds only what it installs: the program stripped, its desktop entry, icon and metainfo, its
# manual page, and the sample list in $(PREFIX)/share/quorvane/. Into a live prefix (no DESTDIR) it
# then updates the prefix's desktop database and icon cache.
install: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target quorvane_installed
	cmake --install $(BUILD_DIR) --prefix $(PREFIX) --strip

# Builds only what the package holds, then the package itself: $(BUILD_DIR)/quorvane_VERSION_ARCH.deb.
deb: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target quorvane_installed
	cd $(BUILD_DIR) && cpack -G DEB

# Builds only the program and starts it with the sample spell list next to it, in the folder where
# its open-file dialog opens.
# Without a display it stops at once, in one line, before anything is installed or built.
run:
	$(if $(DISPLAY)$(WAYLAND_DISPLAY)$(QT_QPA_PLATFORM),,$(error make run needs a display: start it in a desktop session, or set DISPLAY to an X server))
	@$(MAKE) configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target quorvane
	cp data/spells.txt $(BUILD_DIR)/app/spells.txt
	$(BUILD_DIR)/app/quorvane

screenshot: build
	scripts/screenshot $(BUILD_DIR) docs/main-window.png

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR) $(FUZZ_DIR)
