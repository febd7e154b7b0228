# Quorvane: the two set-up commands, `make run` and `make test`, and their helpers.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build test bench run clean

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target core_bench
	$(BUILD_DIR)/bench/core_bench

clean:
	rm -rf $(BUILD_DIR)
