# The two commands of the README. Everything else is CMake's.
BUILD_RELEASE := build/release
BUILD_TEST := build/test
SAMPLE_DIR ?= build/demo

.PHONY: run test deps

deps:
	@scripts/install-deps.sh

run: deps
	@cmake -S . -B $(BUILD_RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD_RELEASE)
	@scripts/play-sample.sh $(BUILD_RELEASE)/vexmont $(BUILD_RELEASE)/tools/demogen/demogen $(SAMPLE_DIR)

test: deps
	@cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXMONT_TESTS=ON -DVEXMONT_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD_TEST)
	@cd $(BUILD_TEST) && ctest --output-on-failure -j2
	@scripts/run-test-binaries.sh $(BUILD_TEST)
	@scripts/tsan-test.sh
