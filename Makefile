# Wraps the CMake build. `make run` builds and starts the program in this
# folder; `make test` installs what the tests need, builds them under the
# sanitizers and runs every test and check.
JOBS ?= $(shell nproc)

.PHONY: all run build test test-deps test-build lint clean

all: build

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS)

run: build
	./build/hotel

test-deps:
	./scripts/install-test-deps

test-build: test-deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DHOTEL_TESTS=ON -DHOTEL_SANITIZE=ON
	cmake --build build-test -j $(JOBS)

test: test-build
	cd build-test && ctest --output-on-failure -j $(JOBS)
	$(MAKE) lint

lint: test-build
	clang-tidy -p build-test --quiet $(shell find src -name '*.cpp' | sort)

clean:
	rm -rf build build-test
