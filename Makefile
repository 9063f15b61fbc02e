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

# The database rows against a throw-away PostgreSQL server (pg_virtualenv),
# which syncs its writes as a shop's server does (pg_virtualenv turns fsync
# off by default); without PostgreSQL the bench says it skips them.
bench: build
	@if command -v pg_virtualenv >/dev/null 2>&1; then \
	  pg_virtualenv -t -o fsync=on sh -c 'createdb norvik_bench && NORVIK_BENCH_DB=postgresql:///norvik_bench "$$0"' \
	    $(BUILD)/bench/norvik-bench; \
	else \
	  $(BUILD)/bench/norvik-bench; \
	fi
	$(BUILD)/app/norvik-gui-bench

deps-package:
	scripts/install-deps --package

# The time a build of this tree stands for: its last commit's, else (a tree
# without its history) the top CMakeLists.txt's modification time. CPack
# stamps the package's files and members with it, so that two builds of one
# commit give the same .deb (the programs' resources carry no times at all:
# app/CMakeLists.txt).
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null || stat -c %Y CMakeLists.txt)

# A binary .deb built as a distribution builds: no tests, the prefix /usr,
# dpkg-buildflags' hardened flags (their -ffile-prefix-map keeps this
# folder's path out of the programs) and nothing else; the programs stripped
# as dh_strip strips them (packaging/strip). CPack gives the .deb's members
# the modes the umask leaves them, so the umask is set.
package: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
package: export SOURCE_DATE_EPOCH := $(SOURCE_DATE_EPOCH)
package: deps-package
	cmake -S . -B $(BUILD_PKG) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_COMPILE_WARNING_AS_ERROR=$(PKG_WERROR) \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  -DCMAKE_STRIP="$(CURDIR)/packaging/strip"
	cmake --build $(BUILD_PKG)
	rm -f $(BUILD)/norvik_*.deb
	cd $(BUILD_PKG) && umask 022 && cpack -G DEB -B "$(abspath $(BUILD))"

# The package's files, lintian, the desktop entry, the MIME type, the
# AppStream metadata and the man pages; fails on an error.
package-check: package
	scripts/package-check $(BUILD) $(BUILD_PKG)

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_PKG)
