# The two set-up commands of the README: `make test` and `make demo`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
CTEST_ARGS ?=
# When make began: `make test` reports how long the whole command took.
QV_T0 := $(shell date +%s)

.PHONY: deps configure build test demo asan clean

deps:
	@bash .ci/deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# CTEST_ARGS: more arguments of ctest (a selection, say -LE e2e).
test: build
	@bash tools/run_tests.sh $(BUILD) $(JOBS) $(QV_T0) $(CTEST_ARGS)

demo: deps
	@bash tools/demo.sh $(BUILD)

asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DQV_SANITIZE=ON -DQV_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1"

clean:
	rm -rf $(BUILD) build-asan build-release
