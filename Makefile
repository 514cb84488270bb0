# Wraps the CMake build. `make run` builds and starts the program in this
# folder; `make test` installs what the tests need, builds them under the
# sanitizers and runs every test and check; `make check` runs only the unit
# and end-to-end tests, the quick loop while changing the code; `make format`
# reformats every C++ file with the repository's .clang-format.
JOBS ?= $(shell nproc)
# Whether a compiler warning fails the build: off for `make run`, `make
# package` and `make windows`, on in the test build and in everything that
# `make test` builds.
WERROR ?= OFF

.PHONY: all run build build-deps test check test-deps test-build format format-check lint package screenshots bench clean windows windows-package windows-test

all: build

build: build-deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DHOTEL_WERROR=$(WERROR)
	cmake --build build -j $(JOBS)

# Q on the main menu ends the program with status 1, its normal end, which
# make would report as a failed step; any other status is passed on.
run: build
	@./build/hotel || { status=$$?; [ $$status -eq 1 ] || exit $$status; }

# The header-only libraries the program is built with (CLI11, nlohmann-json).
build-deps:
	./scripts/install-build-deps

test-deps:
	./scripts/install-test-deps

test-build: test-deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DHOTEL_TESTS=ON -DHOTEL_SANITIZE=ON -DHOTEL_BENCH=ON -DHOTEL_WERROR=ON
	cmake --build build-test -j $(JOBS)

# Each stage prints one line when it passes and its whole log when it fails;
# the logs stay in build-test/logs/ (scripts/stage).
STAGE = ./scripts/stage
CTEST_SUMMARY = -s 'tests passed'
SUB_MAKE = $(MAKE) --no-print-directory

test:
	@$(STAGE) test-deps ./scripts/install-test-deps
	@$(STAGE) test-build $(SUB_MAKE) test-build JOBS=$(JOBS)
	@$(STAGE) format-check ./scripts/check-format
	@$(STAGE) ctest $(CTEST_SUMMARY) sh -c 'cd build-test && ctest --output-on-failure -j $(JOBS)'
	@$(STAGE) fuzz -s '^fuzzing:' ./scripts/fuzz
	@$(STAGE) lint -s '^lint:' $(SUB_MAKE) lint JOBS=$(JOBS)
	@$(STAGE) package $(SUB_MAKE) package JOBS=$(JOBS) WERROR=ON
	@$(STAGE) windows-test $(SUB_MAKE) windows-test JOBS=$(JOBS) WERROR=ON

# The unit and end-to-end tests alone (no reliability, performance, fuzz,
# lint, package or Windows stages): the quick check while changing the code.
check:
	@$(STAGE) test-build $(SUB_MAKE) test-build JOBS=$(JOBS)
	@$(STAGE) check $(CTEST_SUMMARY) sh -c 'cd build-test && ctest --output-on-failure -j $(JOBS) -L "^(unit|e2e)$$"'

format-check: test-deps
	./scripts/check-format

format: test-deps
	find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format-14 -i

# clang-tidy over every file the test build and the fuzz build compile; the
# Windows files, which only the Windows build compiles, are in neither.
lint: test-build
	JOBS=$(JOBS) ./scripts/lint

# Builds the Debian package build/hotel_<version>_<arch>.deb and checks it.
package: build
	./scripts/check-package build

# The Windows program, cross-compiled with mingw-w64: build-windows/hotel.exe,
# statically linked, and the package build-windows/hotel-<version>-win64.zip.
WINDOWS_CONFIGURE = cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release -DHOTEL_WERROR=$(WERROR)

windows: build-deps
	$(WINDOWS_CONFIGURE)
	cmake --build build-windows -j $(JOBS) --target hotel

windows-package: windows
	cmake --build build-windows --target windows_package

# The Windows build's unit tests under wine, and whole runs of it compared
# with the Linux program's.
windows-test: test-deps build
	JOBS=$(JOBS) ./scripts/test-windows build/hotel

# Draws docs/screens/*.svg, the README's pictures, from the real program.
screenshots: test-deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DHOTEL_TESTS=ON -DHOTEL_SANITIZE=ON -DHOTEL_WERROR=ON
	cmake --build build-test -j $(JOBS) --target screenshots
	./build-test/tests/screenshots docs/screens

# Benchmarks against their I/O floors; rewrites docs/performance.md.
bench: test-deps
	./scripts/bench

clean:
	rm -rf build build-test build-bench build-windows build-windows-test
