# SPDX-License-Identifier: GPL-3.0-or-later
# Thin wrapper over CMake: `make run`, `make test`, `make bench`,
# `make package`, `make package-check`.
BUILD      ?= build
BUILD_ASAN ?= build-asan
# The package's own build tree; the .deb lands in $(BUILD).
BUILD_PKG  ?= $(BUILD)/package
CMAKE_GEN  := -G Ninja
# The package build fails on a compiler warning; OFF on a newer compiler
# than the reference system's.
PKG_WERROR ?= ON

.PHONY: deps deps-package build run test bench package package-check clean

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
	$(BUILD)/bench/norvik-gui-bench

deps-package:
	scripts/install-deps --package

# A binary .deb built as a distribution builds: no tests, the prefix /usr,
# dpkg-buildflags' hardened flags and nothing else.
package: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
package: deps-package
	cmake -S . -B $(BUILD_PKG) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_COMPILE_WARNING_AS_ERROR=$(PKG_WERROR) \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(BUILD_PKG)
	rm -f $(BUILD)/norvik_*.deb
	cd $(BUILD_PKG) && cpack -G DEB -B "$(abspath $(BUILD))"

# The package's files, lintian, the desktop entry, the MIME type, the
# AppStream metadata and the man pages; fails on an error.
package-check: package
	scripts/package-check $(BUILD) $(BUILD_PKG)

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_PKG)
