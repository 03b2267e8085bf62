# The front door: make, make run, make test, make sanitize, make bench.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
BENCH_BUILD ?= build-bench
CMAKE_FLAGS ?=

.PHONY: all deps configure run test unit e2e sanitize bench clean

all: $(BUILD)/build.ninja
	cmake --build $(BUILD)

deps:
	@bash tools/ensure-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

# The program runs in ./databases, which the first run fills with the examples.
run: all
	@if [ ! -d databases ]; then mkdir databases && cp -n examples/*.VRT examples/*.@#@ databases/ 2>/dev/null || true; fi
	cd databases && ../$(BUILD)/vrt

test: all
	cd $(BUILD) && ctest --output-on-failure --timeout 300

unit: all
	cd $(BUILD) && ctest --output-on-failure -L unit

e2e: all
	cd $(BUILD) && ctest --output-on-failure -L e2e

sanitize: $(SANITIZE_BUILD)/build.ninja
	cmake --build $(SANITIZE_BUILD)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -L unit

$(SANITIZE_BUILD)/build.ninja: | deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVRT_SANITIZE=ON

bench: $(BENCH_BUILD)/build.ninja
	cmake --build $(BENCH_BUILD)
	bash bench/run.sh $(BENCH_BUILD)

$(BENCH_BUILD)/build.ninja: | deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVRT_BENCH=ON

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(BENCH_BUILD)
