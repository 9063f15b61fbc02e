# Thin wrapper over CMake: `make run`, `make test`, `make bench`.
BUILD      ?= build
BUILD_ASAN ?= build-asan
CMAKE_GEN  := -G Ninja

.PHONY: deps build run test bench clean

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)

# The window on the simulated programmer in real time, its chip kept under
# the user's state directory, with the sample image open; without a display
# it says so and fails.
SIM_STATE = $${XDG_STATE_HOME:-$$HOME/.local/state}/norvik

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display (DISPLAY and WAYLAND_DISPLAY unset); use 'xvfb-run make run', or $(BUILD)/cli/norvik-cli dump examples/blink.hex" >&2; \
	  exit 1; \
	else \
	  mkdir -p "$(SIM_STATE)" && \
	  NORVIK_PORT="sim:chip=$(SIM_STATE)/sim-chip.hex" $(BUILD)/app/norvik examples/blink.hex; \
	fi

test: build
	ctest --test-dir $(BUILD) --output-on-failure
	cmake -S . -B $(BUILD_ASAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DNORVIK_SANITIZE=ON
	cmake --build $(BUILD_ASAN)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(BUILD_ASAN) --output-on-failure

bench: build
	$(BUILD)/bench/norvik-bench

clean:
	rm -rf $(BUILD) $(BUILD_ASAN)
