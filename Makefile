# Quorvane: the two set-up commands, `make run` and `make test`, and their helpers.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: deps build test bench run install screenshot clean

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD_DIR)/bench/core_bench
	$(BUILD_DIR)/bench/window/window_bench

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# Starts Quorvane with the sample spell list next to it, where its open-file dialog opens.
run: build
	cp data/spells.txt $(BUILD_DIR)/app/spells.txt
	$(BUILD_DIR)/app/quorvane

screenshot: build
	scripts/screenshot $(BUILD_DIR) docs/main-window.png

clean:
	rm -rf $(BUILD_DIR)
