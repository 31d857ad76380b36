# Two entry points on a fresh Debian 12 machine:
#   make run   installs what is missing, builds Release, starts the application
#   make test  installs what is missing, builds with ASan+UBSan, runs every test through ctest
JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/test

.PHONY: deps run build test fuzz clean

deps:
	bash scripts/install-deps

build: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build
	bash scripts/start-app $(RELEASE_DIR)/src/app/quorvantile

test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	bash scripts/run-tests $(TEST_DIR)

fuzz: deps
	bash scripts/run-fuzzers

clean:
	rm -rf build
